/*
 * Loads sale records and shows them in a stacked widget that holds a loader, a list and an empty
 * text. A Variant carries what differs between the lists: the request, the empty text and the
 * details page. Control runs from load() to m_records, then to the model and present(); a tap goes
 * from the row number back to m_records. The base constructor starts the first load, so the
 * variant is passed in as data: a virtual call made there would not reach the derived class.
 */
#include "app/presentation/screens/history/transaction_history_list.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/report_requests.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/pull_to_refresh.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/history/history_texts.h"
#include "app/presentation/screens/history/transaction_list_model.h"
#include "app/presentation/screens/history/transaction_row_delegate.h"
#include "app/presentation/screens/history/cash_in_details_screen.h"
#include "app/presentation/screens/history/subscription_details_screen.h"
#include "app/utils/unawaited.h"

#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using Records = TransactionHistoryList::Records;
using CashInLoad = QCoro::Task<std::optional<std::vector<TransactionModel>>> (*)();

// A cash-in list reads payment transactions: each becomes a sale without subscription lines.
std::function<QCoro::Task<std::optional<Records>>()> cashIns(CashInLoad request)
{
    return [request]() -> QCoro::Task<std::optional<Records>> {
        // The captured request lives in the lambda object, not in the coroutine's frame, and that
        // object belongs to the list's variant. It is read before the wait; code after the wait
        // must not use it, since the list may be gone by then.
        const std::optional<std::vector<TransactionModel>> reply = co_await request();
        if (!reply)
            co_return std::nullopt;
        Records records;
        records.reserve(reply->size());
        for (const TransactionModel& transaction : *reply)
            records.push_back(SubscriptionHistoryModel{transaction, {}});
        co_return records;
    };
}

// The details page takes just the transaction, as the records made by cashIns have no subscription
// lines.
TransactionHistoryList::Variant cashInVariant(const QString& objectName, CashInLoad request)
{
    return {objectName, cashIns(request),
            [] { return Texts::noCashInFound(); },
            [](const SubscriptionHistoryModel& record) -> QWidget* { return new CashInDetailsScreen(record.transaction); }};
}

// The request already gives sale records, so it is stored without conversion.
TransactionHistoryList::Variant subscriptionVariant(const QString& objectName,
                                                   std::function<QCoro::Task<std::optional<Records>>()> request)
{
    return {objectName, std::move(request),
            [] { return Texts::noSubscriptionFound(); },
            [](const SubscriptionHistoryModel& record) -> QWidget* { return new SubscriptionDetailsScreen(record); }};
}

} // namespace

TransactionHistoryList::TransactionHistoryList(Variant variant, QWidget* parent) : QWidget(parent), m_variant(std::move(variant))
{
    setObjectName(m_variant.objectName);
    m_model = new TransactionListModel(this);
    m_list = new QListView;
    m_list->setObjectName(m_variant.objectName + QStringLiteral("List"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new TransactionRowDelegate(m_list));
    // This holds because the delegate gives the same height for all rows.
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { unawaited(open(index.row())); });
    // The loading check stands here because load() starts a request whenever it is called.
    new PullToRefresh({m_list}, [this] {
        if (!_isLoading)
            unawaited(load());
    }, this);

    m_empty = styledLabel(m_variant.objectName + QStringLiteral("Empty"), 20, QFont::Bold);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    auto* loaderPage = new QWidget;
    auto* loaderBox = new QVBoxLayout(loaderPage);
    loaderBox->addWidget(loader(), 0, Qt::AlignCenter);
    m_body = new QStackedWidget;
    // The order of these three pages fixes the indexes used in present(): 0 loader, 1 list, 2
    // empty text.
    m_body->addWidget(loaderPage);
    m_body->addWidget(m_list);
    m_body->addWidget(m_empty);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 0);
    column->addWidget(m_body);
    _isLoading = true; // the first load starts below
    present();
    // This stays last: load() runs at once up to its first wait and uses the widgets made above.
    unawaited(load());
}

// Call this after _isLoading, m_records or the language changes. Loading wins over content: a
// refresh with 3 rows shows page 0, then page 1 when it ends, while an empty result shows page 2.
void TransactionHistoryList::present()
{
    m_empty->setText(m_variant.empty());
    m_body->setCurrentIndex(_isLoading ? 0 : (m_records.empty() ? 2 : 1));
}

void TransactionHistoryList::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        present();
        // Giving the model the same records resets it, so the view asks again for texts that
        // depend on the language.
        m_model->setRecords(m_records);
    }
    QWidget::changeEvent(event);
}

QCoro::Task<> TransactionHistoryList::load()
{
    // The widget can be destroyed during the wait, so no member may be touched afterwards until
    // self has been checked.
    QPointer<TransactionHistoryList> self(this);
    _isLoading = true;
    present();
    std::optional<Records> reply = co_await m_variant.load();
    if (!self)
        co_return;
    if (!reply) {
        snackBar(this, HistoryTexts::loadError());
    } else {
        m_records = std::move(*reply);
        // The model gets a copy in the same order, which lets open() use a model row as an index
        // into m_records. Change both together.
        m_model->setRecords(m_records);
    }
    // The flag is cleared before present() so that the loader gives way, and the signal comes last
    // so that listeners find the final state.
    _isLoading = false;
    present();
    emit loadFinished();
}

QCoro::Task<> TransactionHistoryList::open(int row)
{
    // The row is checked against the current records, as it comes from a view index.
    if (row < 0 || row >= int(m_records.size()))
        co_return;
    // The page is created only once a navigator is found, so no page is left without an owner.
    if (Navigator* navigator = Navigator::of(this))
        co_await navigator->push(m_variant.details(m_records[size_t(row)]));
}

TodayCashIn::TodayCashIn(QWidget* parent)
    : TransactionHistoryList(cashInVariant(QStringLiteral("todayCashIn"), &ReportRequests::getTodayCashIn), parent)
{
}

AllCashIn::AllCashIn(QWidget* parent)
    : TransactionHistoryList(cashInVariant(QStringLiteral("allCashIn"), &ReportRequests::getAllCashIn), parent)
{
}

TodaySubscriptions::TodaySubscriptions(QWidget* parent)
    : TransactionHistoryList(subscriptionVariant(QStringLiteral("todaySubscriptions"), &ReportRequests::getTodaySubscriptions), parent)
{
}

AllSubscriptions::AllSubscriptions(QWidget* parent)
    : TransactionHistoryList(subscriptionVariant(QStringLiteral("allSubscriptions"), &ReportRequests::getAllSubscriptions), parent)
{
}
