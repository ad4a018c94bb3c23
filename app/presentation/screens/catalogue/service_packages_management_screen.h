#pragma once

#include "app/data/models/pos/service_package_models.h"
#include "app/presentation/components/rich_keyboard_aware_mixin.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <vector>

class QLineEdit;
class QListView;
class QStackedWidget;
template <typename Record>
class RecordListModel;

// The merchant's service packages as a grid of tiles, in the order the backend sends them,
// searchable by label or reference. Its title bar leads to the creation page; a tile leads to
// the package's detail page. The list reloads when either page closes with true (a package was
// created or deleted), and on demand; a failed load keeps what was shown.
class ServicePackagesManagementScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowGap = 15;
    static constexpr int kColumnGap = 7;

    explicit ServicePackagesManagementScreen(QWidget* parent = nullptr);
    ~ServicePackagesManagementScreen() override;

    const std::vector<ServicePackageSummary>& packages() const { return m_packages; }
    // The packages that pass the search, in list order.
    const std::vector<ServicePackageSummary>& shownPackages() const;
    bool isLoading() const { return m_loading; }
    QListView* grid() const { return m_grid; }
    QLineEdit* searchInput() const { return m_search; }

    QCoro::Task<> _getAllServicePackages();
    QCoro::Task<> _goToCreate();
    QCoro::Task<> _openPackage(ServicePackageSummary summary);

    // Whether a package passes a search text already lower-cased.
    static bool matches(const ServicePackageSummary& summary, const QString& searchQuery);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showState();
    void applySearch();
    void retranslate();

    std::vector<ServicePackageSummary> m_packages;
    bool m_loading = false;
    QString m_searchQuery;
    QLineEdit* m_search;
    QStackedWidget* m_body;
    QListView* m_grid;
    RecordListModel<ServicePackageSummary>* m_model;
    // Follows the scanner's keyboard mode: each change it announces redraws the screen.
    RichKeyboardAwareMixin m_keyboardAware{this, [this] { update(); }};
};
