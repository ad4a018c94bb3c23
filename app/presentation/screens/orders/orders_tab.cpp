/*
 * Draws one tab page of the orders screen for whichever kind of order list it is given. The table
 * at the top ties each tab to its request event, its loading, success and error states, and the
 * action states that make its list out of date. A page asks the bloc for its list, then reacts to
 * the states the bloc emits: list states go into the model and a kept-list state, whose change
 * signal redraws the page. Because it listens to the bloc and not to its own request, a read
 * started elsewhere updates it too.
 */
#include "app/presentation/screens/orders/orders_tab.h"

#include "app/config/app_texts.h"
#include "app/presentation/components/kept_list_page.h"
#include "app/presentation/components/order_tile.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/orders/order_details_screen.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/utils/unawaited.h"
#include "app/config/app_localizations.h"

#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

namespace {

// Folds the type tests with ||, so the first matching state type ends the check. Naming an
// instance such as isAny<A, B> gives a plain function that fits the reloadsAfter field.
template <typename... States>
bool isAny(const MerchantStatePtr& state)
{
    return (stateIs<States>(state) || ...);
}

template <typename Event, typename Loading, typename Success, typename Error>
OrdersTabKind kind(int index, const char* objectName, QString (*title)(), OrderStatus status,
                   std::function<bool(const MerchantStatePtr&)> reloadsAfter)
{
    // Aggregate initialisation: the ListRequest base comes first, then the fields in the order the
    // struct declares them. A field moved or added in the struct must be moved or added here too.
    return {ListRequest<OrderModel>::of<Event, Loading, Success, Error>(), index, QString::fromLatin1(objectName), title, status,
            std::move(reloadsAfter)};
}

} // namespace

const std::vector<OrdersTabKind>& OrdersTabKind::all()
{
    // Built on the first call and kept for the whole run. Each tab holds a reference to its
    // element, so the vector must stay unchanged.
    static const std::vector<OrdersTabKind> kinds = {
        kind<NewOrdersEvent, NewOrdersLoadingState, NewOrdersSuccessState, NewOrdersErrorState>(
            0, "newOrdersTab", [] { return Texts::newText(); }, OrderStatus::pending, isAny<RejectOrderSuccessState, AcceptOrderSuccessState>),
        kind<ReservedOrdersEvent, ReservedOrdersLoadingState, ReservedOrdersSuccessState, ReservedOrdersErrorState>(
            1, "reservedOrdersTab", [] { return Texts::reserved(); }, OrderStatus::inProgress,
            isAny<RejectOrderSuccessState, SetReadyOrderSuccessState>),
        kind<InProgressOrdersEvent, InProgressOrdersLoadingState, InProgressOrdersSuccessState, InProgressOrdersErrorState>(
            2, "inProgressOrdersTab", [] { return Texts::inProgressTab(); }, OrderStatus::inProgress,
            isAny<RejectOrderSuccessState, SetReadyOrderSuccessState>),
        kind<ReadyOrdersEvent, ReadyOrdersLoadingState, ReadyOrdersSuccessState, ReadyOrdersErrorState>(
            3, "readyOrdersTab", [] { return Texts::ready2(); }, OrderStatus::ready, isAny<SetDeliveredOrderSuccessState>),
        kind<TreatedOrdersEvent, TreatedOrdersLoadingState, TreatedOrdersSuccessState, TreatedOrdersErrorState>(
            4, "treatedOrdersTab", [] { return Texts::history(); }, OrderStatus::history, [](const MerchantStatePtr&) { return false; }),
    };
    return kinds;
}

// The kind is kept by reference and must outlive the tab, as the elements of OrdersTabKind::all()
// do. Without a bloc the page is still built, but nothing is connected or asked for.
OrdersTab::OrdersTab(const OrdersTabKind& kind, const AppOwners& owners, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_owners(owners)
    , m_bloc(owners.merchantBloc.get())
    , m_model(new OrderListModel(kind.status, this))
{
    setObjectName(kind.objectName);
    m_list = new QListView;
    m_list->setObjectName(kind.objectName + QStringLiteral("List"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new OrderTileDelegate(m_list));
    m_list->setResizeMode(QListView::Adjust);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setCursor(Qt::PointingHandCursor);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { openOrder(index.row()); });
    m_page = new KeptListPage(kind.objectName, m_list, owners.connectivity, [this] { sendRequest(false); },
                              {[] { return Texts::noOrdersFound(); },
                               [] { return Texts::theOrdersCouldNotBeRead(); }});
    m_page->emptyLabel()->setObjectName(QStringLiteral("noOrdersLabel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_page);

    connect(&m_state, &KeptListState::changed, this, &OrdersTab::showState);
    if (m_bloc)
        connect(m_bloc, &MerchantBloc::stateEmitted, this, &OrdersTab::onState);
    showState();
    // Sent last, once the connections are in place, so that no state emitted during the request is
    // missed. Passing true lets the page share a read already under way, while the retry and the
    // reloads pass false.
    sendRequest(true);
}

QString OrdersTab::shownState() const
{
    static const QStringList names = {QStringLiteral("loading"), QStringLiteral("error"), QStringLiteral("empty"),
                                      QStringLiteral("list")};
    // The names stand in the order of the values shown() returns. An index outside the list gives
    // an empty string.
    return names.value(m_page->shown());
}

void OrdersTab::sendRequest(bool join)
{
    if (m_bloc)
        m_kind.request(*m_bloc, join);
}

void OrdersTab::onState(const MerchantStatePtr& state)
{
    if (m_kind.isLoading(state)) {
        m_state.readStarted();
    } else if (const std::optional<ReadFailure> failure = m_kind.failure(state)) {
        m_state.readFailed(*failure);
    } else if (std::optional<std::vector<OrderModel>> orders = m_kind.list(state)) {
        // The records go in before the state is told, because showState looks at the model to tell
        // an empty list from a filled one.
        m_model->setRecords(std::move(*orders));
        m_state.readGave();
    }
    // Tested apart from the chain above, since these are the results of actions on an order, such
    // as an accepted one leaving the new orders, and not states of the list itself.
    if (m_kind.reloadsAfter(state))
        sendRequest(false);
}

void OrdersTab::showState()
{
    m_page->showList(m_state, m_model->records().empty());
}

void OrdersTab::openOrder(int row)
{
    // Guards the index into the records: an invalid model index has row -1, and the list may have
    // become shorter.
    if (row < 0 || row >= int(m_model->records().size()))
        return;
    if (Navigator* navigator = Navigator::of(this))
        unawaited(navigator->push(new OrderDetailsScreen(m_owners, m_model->records()[size_t(row)], m_kind.status)));
}
