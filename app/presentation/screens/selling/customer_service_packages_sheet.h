#pragma once

#include "app/data/models/pos/customer_model.h"
#include "app/data/models/pos/service_package_models.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QLabel;
class QListView;
class WriteAction;
class QStackedWidget;

// The rows of the customer's service packages: per package a title row (label, sale reference
// and date), then one row per service line (name, uses left / total, "Consommer").
class CustomerServicePackagesModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Row {
        int package;
        int service; // -1: the package's title row
    };
    using QAbstractListModel::QAbstractListModel;

    void setPackages(std::vector<CustomerServicePackageModel> packages);
    const std::vector<CustomerServicePackageModel>& packages() const { return m_packages; }
    const Row& rowAt(int row) const { return m_rows[size_t(row)]; }
    // The service line of a row, nullptr for a title row.
    const CustomerServicePackageContentModel* serviceAt(int row) const;
    const CustomerServicePackageModel& packageAt(int row) const { return m_packages[size_t(m_rows[size_t(row)].package)]; }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<CustomerServicePackageModel> m_packages;
    std::vector<Row> m_rows;
};

// The selected customer's prepaid service packages, as a bottom sheet over the selling screen:
// loaded when the sheet opens ("Erreur lors du chargement" when they cannot be), each service
// line with a "Consommer" button that takes one use and loads the list again. While a use is
// being taken every button is disabled, so that a second tap sends nothing. A use whose reply was
// lost is looked up by the line's uses left; when that tells nothing the use is "not confirmed"
// and the line's button stays disabled in this sheet.
class CustomerServicePackagesSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kLoadError = "Erreur lors du chargement";
    static constexpr const char* kEmptyText = "Ce client ne possède aucun package de service.";

    // messageContext: where the results of a consumption are told (the selling screen); nothing
    // is told once it is gone.
    CustomerServicePackagesSheet(const CustomerModel& customer, QWidget* messageContext, QWidget* parent = nullptr);

    QListView* list() const { return m_list; }
    CustomerServicePackagesModel& model() const { return *m_model; }
    bool isLoading() const { return m_loading; }
    bool isConsuming() const { return m_consuming; }
    // Where the "Consommer" button of a service row is drawn, in the list's viewport.
    QRect consumeButtonRect(int row) const;
    // The button of a service row: takes one use unless it is disabled.
    void consume(int row);
    // Whether the button of that line is enabled: uses left, no use under way, and no use of that
    // line being checked (the record of unsettled writes holds none on it).
    bool canConsume(const CustomerServicePackageContentModel& service) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QCoro::Task<> load(QPointer<CustomerServicePackagesSheet> self);
    static QCoro::Task<> consumeService(QPointer<CustomerServicePackagesSheet> self, QString contentId);
    // Every line's use as a write: one held per line while it is checked; a use settled elsewhere
    // (the background look-ups) is told and the list read again.
    void followUses();
    void refreshBody();

    QString m_customerId;
    QPointer<QWidget> m_messageContext;
    bool m_loading = true;
    bool m_consuming = false;
    std::optional<QString> m_error;
    QStackedWidget* m_body;
    QLabel* m_message;
    QListView* m_list;
    CustomerServicePackagesModel* m_model;
    WriteAction* m_write = nullptr;
};
