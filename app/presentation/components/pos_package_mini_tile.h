#pragma once

#include "app/data/models/pos/package_models.h"
#include "app/data/models/pos/service_package_models.h"
#include "app/data/offline_data_manager.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class Clock;

// The tile of one package on the selling screen (a few per screen, so widgets): an accent square
// with a symbol, the label, the price ("—" until the lines are loaded, the wave loader while
// loading) and "x" + the item count. A tap loads the lines once (at most 10 s on the clock) and
// opens a dialog of them whose "Ajouter au panier" hands the package to onAddToCart. Taps while
// a load runs are ignored (one load, one dialog).
class PackageMiniTileBase : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kLoadLimit{10000};
    static inline const QColor kAccent = QColor::fromRgba(0xFFDC5D2A);

    bool isLoading() const { return _loading; }
    // The price as plain digits, "—" while the lines are not loaded.
    virtual QString priceText() const = 0;
    virtual QString countText() const = 0;
    // Runs a tap: loads when needed, then opens the dialog.
    virtual QCoro::Task<> tap() = 0;
    // The price of lines: the plain sum of their selling prices, rounded half away from zero.
    static QString priceOf(double sum);

protected:
    PackageMiniTileBase(QString label, bool servicePackage, double width, Clock& clock, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void setLoading(bool loading);

    QString m_label;
    bool m_service;
    Clock& m_clock;
    bool _loading = false;
    QWidget* m_loader = nullptr;
};

class PosPackageMiniTile : public PackageMiniTileBase {
    Q_OBJECT
public:
    using OnProductTap = std::function<void(const PackageProductView&)>;
    using OnAddToCart = std::function<void(const PackageSummary&, const PackageDetails&)>;

    PosPackageMiniTile(PackageSummary summary, OnProductTap onProductTap, OnAddToCart onAddToCart, double width, Clock& clock,
                       QWidget* parent = nullptr);

    QString priceText() const override;
    QString countText() const override;
    QCoro::Task<> tap() override { return _handlePackageTap(); }
    const std::optional<std::vector<PackageProductView>>& contents() const { return _contents; }
    // The record of the summary and the loaded lines.
    PackageDetails detailsFromContents() const;

    QCoro::Task<> _handlePackageTap();
    QCoro::Task<std::optional<PackageDetails>> _loadPackageDetails();
    void _showPackageDialog(const PackageDetails& details);

private:
    QCoro::Task<> refreshFromBackend();

    PackageSummary m_summary;
    OnProductTap m_onProductTap;
    OnAddToCart m_onAddToCart;
    std::optional<std::vector<PackageProductView>> _contents;
    OfflineDataManager _offlineData;
};

class PosServicePackageMiniTile : public PackageMiniTileBase {
    Q_OBJECT
public:
    using OnAddToCart = std::function<void(const ServicePackageSummary&, const ServicePackageDetails&)>;

    PosServicePackageMiniTile(ServicePackageSummary summary, OnAddToCart onAddToCart, double width, Clock& clock,
                              QWidget* parent = nullptr);

    QString priceText() const override;
    QString countText() const override;
    QCoro::Task<> tap() override { return _handleTap(); }
    const std::optional<std::vector<ServicePackageProductView>>& contents() const { return _contents; }
    ServicePackageDetails detailsFromContents() const;

    QCoro::Task<> _handleTap();
    QCoro::Task<std::optional<ServicePackageDetails>> _loadDetails();
    void _showServicePackageDialog(const ServicePackageDetails& details);

private:
    ServicePackageSummary m_summary;
    OnAddToCart m_onAddToCart;
    std::optional<std::vector<ServicePackageProductView>> _contents;
};
