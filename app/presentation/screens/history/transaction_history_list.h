#pragma once

#include "app/data/models/pos/subscription_models.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class PullToRefresh;
class QLabel;
class QListView;
class QStackedWidget;
class TransactionListModel;

// The list pattern of the history's cash-in and subscription tabs: loads when made and when its
// rows are pulled down (or F5), shows the loader while loading, then the rows in the order
// received or the empty text. A failed load shows the error message and keeps the rows it had.
// A tap on a row opens its details page. One load runs at a time; a load that ends after the
// list was closed changes nothing.
class TransactionHistoryList : public QWidget {
    Q_OBJECT
public:
    using Records = std::vector<SubscriptionHistoryModel>;
    struct Variant {
        QString objectName;
        std::function<QCoro::Task<std::optional<Records>>()> load;
        QString (*empty)(); // the empty list's text, in the language in force
        std::function<QWidget*(const SubscriptionHistoryModel&)> details;
    };

    explicit TransactionHistoryList(Variant variant, QWidget* parent = nullptr);

    const Records& records() const { return m_records; }
    bool isLoading() const { return _isLoading; }
    QListView* listView() const { return m_list; }
    TransactionListModel* model() const { return m_model; }

    QCoro::Task<> load();

signals:
    // A load ended (tests wait for it).
    void loadFinished();

protected:
    void changeEvent(QEvent* event) override;

private:
    void present();
    QCoro::Task<> open(int row);

    Variant m_variant;
    Records m_records;
    bool _isLoading = false;
    QStackedWidget* m_body = nullptr;
    QListView* m_list = nullptr;
    QLabel* m_empty = nullptr;
    TransactionListModel* m_model = nullptr;
};

// The four lists of the cash-in ("Encaissements") and subscription ("Souscriptions") tabs.
class TodayCashIn : public TransactionHistoryList {
    Q_OBJECT
public:
    explicit TodayCashIn(QWidget* parent = nullptr);
};
class AllCashIn : public TransactionHistoryList {
    Q_OBJECT
public:
    explicit AllCashIn(QWidget* parent = nullptr);
};
class TodaySubscriptions : public TransactionHistoryList {
    Q_OBJECT
public:
    explicit TodaySubscriptions(QWidget* parent = nullptr);
};
class AllSubscriptions : public TransactionHistoryList {
    Q_OBJECT
public:
    explicit AllSubscriptions(QWidget* parent = nullptr);
};
