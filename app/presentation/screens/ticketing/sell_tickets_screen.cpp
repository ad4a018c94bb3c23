/*
 * Sells event tickets: a tap on an event opens a panel with its ticket types, the steppers fill a
 * cart, and the sale is paid by mobile money, card or cash before its tickets can be shared or
 * printed. Bloc states enter by onState, which stores their data and calls redraw to bring the
 * widgets in line. The sell button runs _sellTicket, then _sendRequest; the answer comes back as a
 * state and through onSellEnded. A sale left without an answer blocks its event until a look-up
 * settles it, which onSaleSettled reports. Closing a panel through resetAll empties the cart.
 */
#include "app/presentation/screens/ticketing/sell_tickets_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/others_requests.h"
#include "app/data/writes/ticket_sale_write.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/message_clearance.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/custom_button.h"
#include "app/presentation/components/custom_error_widget.h"
#include "app/presentation/components/kept_list_page.h"
#include "app/presentation/components/event_card.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/payment_image_button.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/sold_ticket_block.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/ticket_cart_tile.h"
#include "app/presentation/components/tile_list_view.h"
#include "app/data/writes/write_notices.h"
#include "app/presentation/screens/payment/operator_list_message.h"
#include "app/presentation/screens/selling/printer_setup_wizard.h"
#include "app/presentation/screens/ticketing/panel_overlay.h"
#include "app/presentation/screens/ticketing/ticket_payment_pages.h"
#include "app/presentation/screens/ticketing/ticket_share.h"
#include "app/presentation/screens/ticketing/ticketing_widgets.h"
#include "app/presentation/screens/history/sale_amounts.h"
#include "app/presentation/state/country_list.h"
#include "app/presentation/state/last_direct_payment.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/presentation/state/own_request.h"
#include "app/services/printing/bluetooth_printer_service.h"
#include "app/utils/app_log.h"
#include "app/utils/device_helpers.h"
#include "app/utils/globals.h"
#include "app/utils/now_source.h"
#include "app/utils/unawaited.h"
#include "app/utils/num_format.h"
#include "app/data/signed_in_session.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <variant>

namespace {

// Both values are read as alpha, red, green, blue: the leading FF makes the colours opaque.
const QColor kBrand = QColor::fromRgba(0xFFDC5D2A);
const QColor kBlue = QColor::fromRgba(0xFF2196F3);

// The page numbers of m_ticketsBody, in the order buildTicketsPanel adds its pages. A page added
// or moved there needs the same change here, or redraw shows the wrong one.
enum TicketsPage { ticketsLoading, ticketsError, ticketsEmpty, ticketsList, ticketsNothing };

// The radius of 22px is half the fixed side of 44, which makes the button a circle: change the two
// together. The button is made without a parent and gets one from the layout it is added to.
QToolButton* roundButton(const QString& objectName, const QColor& fill, const QString& glyph, const QColor& glyphColor)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(44, 44);
    button->setText(glyph);
    button->setStyleSheet(QStringLiteral("QToolButton { border-radius: 22px; background: %1; color: %2; border: none;"
                                         " font-size: 20px; font-weight: bold; }"
                                         "QToolButton:disabled { background: #9E9E9E; }")
                              .arg(fill.name(), glyphColor.name()));
    return button;
}

// A heading with a close button at its right.
QHBoxLayout* headingRow(QLabel* heading, QToolButton* close)
{
    auto* row = new QHBoxLayout;
    row->addWidget(heading, 1);
    row->addWidget(close);
    return row;
}

QToolButton* closeButton(const QString& objectName)
{
    auto* close = new QToolButton;
    close->setObjectName(objectName);
    close->setCursor(Qt::PointingHandCursor);
    close->setAutoRaise(true);
    close->setText(QStringLiteral("\u2715"));
    close->setFixedSize(36, 36);
    return close;
}

} // namespace

SellTicketsScreen::SellTicketsScreen(const AppOwners& owners, QWidget* parent)
    : QWidget(parent)
    , m_owners(owners)
    , m_bloc(owners.merchantBloc.get())
{
    setObjectName(QStringLiteral("sellTicketsScreen"));
    // Made before build(), which ends in redraw(): that asks this request whether it is running,
    // and would find a null pointer.
    m_sellRequest = new OwnRequest(this);
    build();
    connect(m_sellRequest, &OwnRequest::runningChanged, this, [this] { redraw(m_viewState); });
    initState();
}

SellTicketsScreen::~SellTicketsScreen()
{
    // The connector is shared and can outlive the screen. Cutting the connection here, not later
    // in the base class destructor, keeps a status change from calling redraw once the members are
    // being destroyed. A connection never made is harmless to disconnect.
    QObject::disconnect(_subscription);
}

// The status of the first ticket line stands for the whole sale. Without an answer, without data
// or with an empty list the result is an empty string.
QString SellTicketsScreen::saleStatus(const std::optional<SellResponseModel>& answer)
{
    if (!answer || !answer->data || answer->data->empty())
        return {};
    return answer->data->front().saleStatus;
}

// Makes the whole widget tree once, both overlays included. The closing retranslate() runs
// redraw() and refreshResult(), so each widget these two touch has to exist before it.
void SellTicketsScreen::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 8);
    m_title = styledLabel(QStringLiteral("sellTicketsTitle"), 20, QFont::Bold, {}, Texts::brivoDezidu());
    QToolButton* reload = ticketingReloadButton(QStringLiteral("reloadEventsButton"));
    connect(reload, &QToolButton::clicked, this, &SellTicketsScreen::_getEvents);
    column->addWidget(customAppBar(this, {.title = m_title, .actions = {reload}, .showBackBtn = false, .isTransparent = true}));

    m_eventList = tileListView(QStringLiteral("eventList"));
    m_eventModel = new EventListModel(this);
    m_eventList->setModel(m_eventModel);
    m_eventList->setItemDelegate(new EventCardDelegate(m_eventList));
    connect(m_eventList, &QListView::clicked, this, [this](const QModelIndex& index) {
        const EventModel* event = EventListModel::recordAt(index);
        if (!event || !m_bloc)
            return;
        // The id is stored before the types are asked for, because onState compares the types that
        // arrive with it and drops those of another event. The write action is pointed at the same
        // event, so a sale held there is known when the panel opens.
        m_openedEventId = event->id;
        if (m_write)
            m_write->setTarget(TicketSaleAttempt::eventTarget(m_openedEventId));
        m_ticketsOverlay->showOver();
        m_bloc->add(GetEventTicketsEvent(event->id));
    });
    // The two texts are handed over as functions, not strings, so they are looked up when the page
    // asks for them and follow a change of language.
    m_body = new KeptListPage(QStringLiteral("sellTicketsEvents"), m_eventList, m_owners.connectivity, [this] { _getEvents(); },
                              {[] { return Texts::noEventsFound(); },
                               [] { return Texts::theEventsCouldNotBeRead(); }});
    m_body->setObjectName(QStringLiteral("sellTicketsBody"));
    m_body->emptyLabel()->setObjectName(QStringLiteral("noEventsLabel"));
    column->addWidget(m_body, 1);
    // The reading state of the list can change without a new view state, so it triggers its own
    // redraw with the last one kept.
    connect(&m_eventsState, &KeptListState::changed, this, [this] { redraw(m_viewState); });

    m_ticketsOverlay = new PanelOverlay(QStringLiteral("ticketsOverlay"), this);
    (new QVBoxLayout(m_ticketsOverlay->panel()))->addWidget(buildTicketsPanel());
    m_resultOverlay = new PanelOverlay(QStringLiteral("resultOverlay"), this);
    (new QVBoxLayout(m_resultOverlay->panel()))->addWidget(buildResultPanel());
    retranslate();
}

QWidget* SellTicketsScreen::buildTicketsPanel()
{
    m_ticketsBody = new QStackedWidget;
    m_ticketsBody->setObjectName(QStringLiteral("ticketsPanelBody"));
    auto* loading = new QWidget;
    (new QVBoxLayout(loading))->addWidget(loader(), 0, Qt::AlignCenter);
    m_ticketsBody->addWidget(loading);
    m_ticketsBody->addWidget(new CustomErrorWidget(m_owners.connectivity, [this] { _getEvents(); }));

    auto* empty = new QWidget;
    auto* emptyColumn = new QVBoxLayout(empty);
    m_noTickets = styledLabel(QStringLiteral("noTicketsLabel"), 18, QFont::Bold);
    m_noTickets->setAlignment(Qt::AlignCenter);
    auto* ok = new CustomButton({.onPressed = [this] { m_ticketsOverlay->hide(); }, .text = QStringLiteral("OK"), .minWidth = 120});
    ok->setObjectName(QStringLiteral("noTicketsOkButton"));
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(m_noTickets);
    emptyColumn->addWidget(ok, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    m_ticketsBody->addWidget(empty);

    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    m_ticketsHeading = styledLabel(QStringLiteral("ticketsHeading"), 19, QFont::Bold, {}, Texts::tickets2());
    QToolButton* close = closeButton(QStringLiteral("closeTicketsPanelButton"));
    connect(close, &QToolButton::clicked, this, &SellTicketsScreen::resetAll);
    column->addLayout(headingRow(m_ticketsHeading, close));
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);
    m_ticketList = tileListView(QStringLiteral("ticketTypeList"));
    m_ticketModel = new TicketTypeListModel(this);
    m_ticketList->setModel(m_ticketModel);
    // The quantities live in m_cart, not in the list model: the delegate asks for them through
    // this function, and a type that is not in the cart counts as 0. This is why redraw repaints
    // the list even when its records are the same.
    auto* delegate = new TicketCartDelegate(m_ticketList, [this](const TicketModel& ticket) -> qint64 {
        const auto it = std::find_if(m_cart.begin(), m_cart.end(), [&](const auto& entry) { return entry.first == ticket.id; });
        return it == m_cart.end() ? 0 : it->second;
    });
    connect(delegate, &TicketCartDelegate::stepped, this, &SellTicketsScreen::step);
    m_ticketList->setItemDelegate(delegate);
    column->addWidget(m_ticketList, 1);
    // The action is a coroutine started without waiting for it. The button's busy look is set by
    // redraw from the state of the sale, and _sellTicket has its own guard against a second press.
    m_sell = new BusyButton(QStringLiteral("sellTicketsButton"), [this] { unawaited(_sellTicket()); }, 44);
    // At least 250 wide, wider for a longer label ("Vente en vérification jusqu'à …"): never cut.
    m_sell->setMinimumWidth(250);
    // Its label says while the sale is being checked: the message that follows a press shows above it.
    keepMessagesClear(m_sell);
    column->addWidget(m_sell, 0, Qt::AlignHCenter);
    m_ticketsBody->addWidget(page);
    // The blank page, for when the last view state is not about ticket types, such as after the
    // events were read.
    m_ticketsBody->addWidget(new QWidget);
    return m_ticketsBody;
}

QWidget* SellTicketsScreen::buildResultPanel()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    m_resultHeading = styledLabel(QStringLiteral("resultHeading"), 19, QFont::Bold);
    m_resultHeading->setWordWrap(true);
    m_resultHeading->setMaximumHeight(56);
    QToolButton* close = closeButton(QStringLiteral("closeResultPanelButton"));
    connect(close, &QToolButton::clicked, this, &SellTicketsScreen::resetAll);
    column->addLayout(headingRow(m_resultHeading, close));
    m_resultTicketsHeading = styledLabel(QStringLiteral("resultTicketsHeading"), 17, QFont::Bold, {}, Texts::tickets2());
    column->addWidget(m_resultTicketsHeading);
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);

    // The pages are chosen by number in refreshResult: 0 is the list of sold tickets, 1 the
    // message with its button, 2 a blank page. Keep the order in which they are added here.
    m_resultBody = new QStackedWidget;
    m_soldList = tileListView(QStringLiteral("soldTicketList"));
    m_soldModel = new SoldTicketListModel(this);
    m_soldList->setModel(m_soldModel);
    m_soldList->setItemDelegate(new SoldTicketDelegate(m_soldList));
    m_resultBody->addWidget(m_soldList);
    auto* message = new QWidget;
    auto* messageColumn = new QVBoxLayout(message);
    m_resultMessage = styledLabel(QStringLiteral("resultMessage"), 16, QFont::Normal);
    m_resultMessage->setAlignment(Qt::AlignCenter);
    m_resultMessage->setWordWrap(true);
    // "OK" also empties the cart, or "Vendre" would send the kept lines again.
    auto* ok = new CustomButton({.onPressed = [this] { resetAll(); }, .text = QStringLiteral("OK"), .minWidth = 120});
    ok->setObjectName(QStringLiteral("resultOkButton"));
    messageColumn->addStretch(1);
    messageColumn->addWidget(m_resultMessage);
    messageColumn->addWidget(ok, 0, Qt::AlignHCenter);
    messageColumn->addStretch(1);
    m_resultBody->addWidget(message);
    m_resultBody->addWidget(new QWidget);
    column->addWidget(m_resultBody, 1);

    auto* buttons = new QHBoxLayout;
    m_share = roundButton(QStringLiteral("shareTicketsButton"), kBlue, QStringLiteral("\u21EA"), Qt::white);
    connect(m_share, &QToolButton::clicked, this, [this] { unawaited(shareTickets()); });
    m_print = roundButton(QStringLiteral("printTicketsButton"), kBrand, QString(), Qt::white);
    m_print->setIcon(printerIcon(Qt::white, 22));
    m_print->setIconSize(QSize(22, 22));
    // Prints the answer shown, on demand. It passes false for silent, where the automatic print
    // after a sale in showSale passes true. After resetAll there is no answer left and a press
    // does nothing.
    connect(m_print, &QToolButton::clicked, this, [this] {
        if (m_lastAnswer && m_lastAnswer->data)
            unawaited(_bluetoothPrint(*m_lastAnswer->data, false));
    });
    buttons->addWidget(m_share);
    buttons->addStretch(1);
    buttons->addWidget(m_print);
    column->addLayout(buttons);
    return page;
}

// Runs once, after build(), as its connections and its last redraw use the widgets. The bloc may
// be null: the screen then stays empty and reads no events.
void SellTicketsScreen::initState()
{
    if (m_bloc) {
        // The signal brings later states only, so the one the bloc already holds is taken here.
        m_viewState = m_bloc->state();
        connect(m_bloc, &MerchantBloc::stateEmitted, this, &SellTicketsScreen::onState);
        m_bloc->add(AccountBalanceEvent());
    }
    // A ticket sale settled by a look-up (in the background, after a restart) shows here as after
    // its answer; "Vendre" says when a sale of the event shown is being checked, whoever sent it.
    m_write = new WriteAction(this, WriteAction::AfterDone::keepForm);
    m_write->tellResults(false); // the sale's states tell its own outcome
    if (!m_openedEventId.isEmpty())
        m_write->setTarget(TicketSaleAttempt::eventTarget(m_openedEventId));
    connect(m_write, &WriteAction::settled, this, &SellTicketsScreen::onSaleSettled);
    connect(m_write, &WriteAction::changed, this, [this] { redraw(m_viewState); });
    QPointer<SellTicketsScreen> self(this);
    // Left to the next turn of the event loop, so that the constructor is done before the printer
    // connection begins. The guard covers a screen closed before then.
    QTimer::singleShot(0, this, [self] {
        if (self)
            unawaited(self->_initBluetooth());
    });
    // The statistics tab reads the same list as it opens: one read for both.
    if (m_bloc)
        m_bloc->addUnlessRunning(GetEventsEvent());
    // Neither load is waited for. The operators are needed only when mobile money is chosen, and
    // _sellTicket tests there whether they have come.
    unawaited(CountryList::instance().load());
    unawaited(_getActiveProviders());
    refreshCurrentDeviceType();
    redraw(m_viewState);
}

// Asks for a read in every case, unlike the shared one in initState. showSale counts on this, as
// the end of that read is what opens the result panel.
void SellTicketsScreen::_getEvents()
{
    if (m_bloc)
        m_bloc->add(GetEventsEvent());
}

QCoro::Task<> SellTicketsScreen::_getActiveProviders()
{
    // The screen can be closed while the request runs. The guarded pointer is taken before the
    // wait and tested after it, before a member is touched.
    QPointer<SellTicketsScreen> self(this);
    auto operators = co_await OthersRequests::getActiveProviders();
    if (!self)
        co_return;
    // A list that could not be read keeps the one known.
    if (operators)
        self->m_operators = std::move(operators);
}

QCoro::Task<> SellTicketsScreen::_initBluetooth()
{
    QPointer<SellTicketsScreen> self(this);
    m_connector = platform::sharedBluetoothPrinterConnector();
    _subscription = connect(m_connector.get(), &platform::BluetoothPrinterConnector::statusChanged, this,
                            [this](platform::BluetoothPrinterStatus) { redraw(m_viewState); });
    // The connector outlives the screen: the attempt ends even when the screen is closed meanwhile.
    std::optional<platform::BluetoothPrinterDevice> printer = co_await connectSavedTicketPrinter(m_connector, QStringLiteral("[TICKETS]"));
    // Without a printer in return m_selectedPrinter keeps its value, and nothing needs redrawing.
    if (!self || !printer)
        co_return;
    m_selectedPrinter = std::move(printer);
    redraw(m_viewState);
}

// isVisible() also depends on the parents: with the screen itself hidden, as in a tab not shown,
// this is false even when the panel was left open.
bool SellTicketsScreen::isTicketsPanelShown() const
{
    return m_ticketsOverlay->isVisible();
}

bool SellTicketsScreen::isResultPanelShown() const
{
    return m_resultOverlay->isVisible();
}

// Takes each bloc state in a fixed order: types of another event are dropped first, then the data
// is stored, then a waiting result may open, then the sale's own outcome is told, and redraw comes
// last to show it all. States this screen has no use for fall through to a harmless redraw.
void SellTicketsScreen::onState(const MerchantStatePtr& state)
{
    if (const auto* tickets = stateAs<GetEventTicketsSuccessState>(state); tickets && !isAboutOpenedEvent(tickets->data))
        return; // the types of an event opened before this one
    // Only states about the events or the ticket types become the view state. A sale's or a
    // balance's state leaves it alone, so the tickets panel keeps its page while a sale runs.
    if (stateAs<GetEventsLoadingState>(state) || stateAs<GetEventsErrorState>(state) || stateAs<GetEventsSuccessState>(state)
        || stateAs<GetEventTicketsLoadingState>(state) || stateAs<GetEventTicketsErrorState>(state)
        || stateAs<GetEventTicketsSuccessState>(state))
        m_viewState = state;
    if (stateAs<GetEventsLoadingState>(state))
        m_eventsState.readStarted();
    else if (const auto* failed = stateAs<GetEventsErrorState>(state))
        m_eventsState.readFailed(failed->data);
    if (const auto* events = stateAs<GetEventsSuccessState>(state)) {
        // The list is stored before the reading state changes, because that change can redraw at
        // once and redraw looks at m_events to tell an empty list from a full one.
        m_events = events->data;
        m_eventsState.readGave();
    }
    // The sale's result shows once the events read after it has ended: over the events it read,
    // or over those kept when it failed (which say they are not refreshed). With no events at all
    // the error view shows alone, and the result waits for a read that gives them.
    if (m_resultPending && !m_eventsState.isReading() && m_eventsState.hasList()
        && (stateAs<GetEventsSuccessState>(state) || stateAs<GetEventsErrorState>(state))) {
        // Cleared as the panel opens, so that a later reload of the events does not bring it up
        // again.
        m_resultPending = false;
        m_resultOverlay->showOver();
    }
    if (const auto* tickets = stateAs<GetEventTicketsSuccessState>(state))
        m_ticketTypes = tickets->data;
    if (const auto* sold = stateAs<SellTicketSuccessState>(state))
        showSale(sold->data);
    // What the pipeline said of a sale that did not end sold: refused (the backend's words),
    // nothing sent, being checked, held by an earlier sale, or found among several alike.
    if (const auto* failed = stateAs<SellTicketErrorState>(state); failed && failed->data.record)
        snackBar(this, failed->data.record->message);
    redraw(m_viewState);
}

// Takes a sale known as recorded, from onState when its answer arrives or from onSaleSettled when
// a look-up finds it. It does not open the result panel itself: it marks the result as waiting and
// starts a read of the events, at whose end onState opens it. The cart stays filled until
// resetAll.
void SellTicketsScreen::showSale(const SellResponseModel& answer)
{
    // Stored first, since refreshResult below fills the panel from it.
    m_lastAnswer = answer;
    snackBar(this, answer.message);
    m_resultPending = true;
    // The tickets print without being asked for when the status allows it and there is at least
    // one. They are copied into the print, which goes on while the panel is filled.
    if (mayBePrinted(shownStatus()) && m_lastAnswer->data && !m_lastAnswer->data->empty())
        unawaited(_bluetoothPrint(*m_lastAnswer->data, true));
    m_ticketsOverlay->hide();
    // The payment is spent: the next sale starts from no last payment.
    LastDirectPayment::instance().forget();
    // The panel is filled while still hidden, so it already shows this sale when it opens.
    refreshResult();
    _getEvents();
}

// Brings the widgets in line with the members and the given state. It can be called at any time
// and as often as needed: it changes no data of the sale, and the models are set only when their
// records differ, which spares the lists a reset on each call.
void SellTicketsScreen::redraw(const MerchantStatePtr& state)
{
    // The sizes are compared first because std::equal reads as many model records as there are
    // events, and would run past the end of a shorter model.
    if (m_eventModel->records().size() != m_events.size() || !std::equal(m_events.begin(), m_events.end(), m_eventModel->records().begin(),
                                                                          [](const auto& a, const auto& b) { return a.id == b.id; }))
        m_eventModel->setRecords(m_events);
    m_body->showList(m_eventsState, m_events.empty());

    // The state picks the page. A successful read has two: with no types it is the page saying so,
    // otherwise the list.
    if (stateAs<GetEventTicketsLoadingState>(state))
        m_ticketsBody->setCurrentIndex(ticketsLoading);
    else if (stateAs<GetEventTicketsErrorState>(state))
        m_ticketsBody->setCurrentIndex(ticketsError);
    else if (stateAs<GetEventTicketsSuccessState>(state))
        m_ticketsBody->setCurrentIndex(m_ticketTypes.empty() ? ticketsEmpty : ticketsList);
    else
        m_ticketsBody->setCurrentIndex(ticketsNothing);
    if (m_ticketModel->records() != m_ticketTypes)
        m_ticketModel->setRecords(m_ticketTypes);
    // A step changes m_cart but no record of the model, so the view would not repaint the
    // quantities by itself.
    m_ticketList->viewport()->update();
    m_sell->setVisible(!m_cart.empty());
    // A held sale that is no longer in flight replaces the price on the button with the time until
    // which it is checked, and explains itself in the tool tip. One still in flight keeps the
    // usual label, as the busy look tells enough.
    const std::optional<UnsettledWrite> unsettled = unsettledSale();
    m_sell->setToolTip(unsettled && !unsettled->inFlight ? unsettledWriteNotice(*unsettled) : QString());
    if (unsettled && !unsettled->inFlight)
        m_sell->setText(Texts::saleBeingCheckedUntil()
                            .arg(settleMomentText(m_write->follower()->settleDeadline(*unsettled))));
    else
        m_sell->setText(Texts::sell() + QStringLiteral(" (") + NumFormat::fmtPrice(m_total)
                        + QStringLiteral(" XOF)"));
    // Busy covers both waits: the answer to a sale just sent and the look-up of an earlier one.
    m_sell->setBusy(m_sellRequest->isRunning() || m_checkingSale);
}

// Fills the result panel from m_lastAnswer without showing or hiding the panel. It is called again
// whenever the answer, the language or a running share changes.
void SellTicketsScreen::refreshResult()
{
    const QString status = shownStatus();
    QString state = Texts::saleValidated();
    QString message;
    // Status 03 gives the heading and message of a payment awaited, 04 those of a failed one.
    // Another status, an empty one included, keeps the validated heading and has no message.
    if (status == QStringLiteral("03")) {
        state = Texts::awaitingValidation();
        message = Texts::awaitingPaymentValidationGoToThe();
    } else if (status == QStringLiteral("04")) {
        state = Texts::transactionFailed();
        message = Texts::paymentFailedYouCannotPrintThe();
    }
    m_resultHeading->setText(Texts::saleState() + state);
    const bool printable = mayBePrinted(status);
    m_resultTicketsHeading->setVisible(m_lastAnswer.has_value());
    // A sale whose tickets may not be printed gets an empty list, so tickets of an earlier sale do
    // not stay in the model.
    m_soldModel->setRecords(printable && m_lastAnswer && m_lastAnswer->data ? *m_lastAnswer->data
                                                                              : std::vector<TicketOrderDetailItemModel>{});
    m_resultMessage->setText(message);
    // No answer gives the blank page 2, whatever the status; with an answer, a printable sale
    // gives the list, page 0, and another one the message, page 1.
    m_resultBody->setCurrentIndex(!m_lastAnswer ? 2 : printable ? 0 : 1);
    m_share->setVisible(printable);
    m_share->setEnabled(!m_sharing);
    m_print->setVisible(printable && m_lastAnswer && m_lastAnswer->data);
}

// One press of a stepper. A positive change adds one ticket and another removes one, whatever its
// size. With 2 remaining, two presses bring the count to 2 and the third only shows the sold out
// message; with 0 remaining the first press is refused.
void SellTicketsScreen::step(const TicketModel& ticket, int change)
{
    auto it = std::find_if(m_cart.begin(), m_cart.end(), [&](const auto& entry) { return entry.first == ticket.id; });
    const qint64 count = it == m_cart.end() ? 0 : it->second;
    if (change > 0) {
        if (count >= ticket.remainingQuantity) {
            snackBar(this, Texts::soldOut());
            return;
        }
        if (it == m_cart.end())
            m_cart.emplace_back(ticket.id, 1);
        else
            ++it->second;
    } else if (it != m_cart.end()) {
        // The last ticket takes its line with it instead of leaving a 0, because redraw hides the
        // sell button on an empty cart, not on a zero total.
        if (it->second <= 1)
            m_cart.erase(it);
        else
            --it->second;
    }
    recomputeTotal();
    redraw(m_viewState);
}

// Sums the cart anew from the types on hand, instead of adjusting the old total by each step. Two
// tickets at 1000 and one at 500 give 2500. A cart line whose type is not in the list adds
// nothing.
void SellTicketsScreen::recomputeTotal()
{
    double total = 0;
    for (const TicketModel& type : m_ticketTypes) {
        for (const auto& [id, quantity] : m_cart)
            if (id == type.id)
                total += TicketCartTile::unitPrice(type) * double(quantity);
    }
    m_total = total;
}

// An empty list passes, so an event without tickets reaches its own page. A type that names no
// event passes too; one type naming another event is enough to refuse the whole list.
bool SellTicketsScreen::isAboutOpenedEvent(const std::vector<TicketModel>& types) const
{
    return std::all_of(types.begin(), types.end(), [this](const TicketModel& type) {
        return type.beneficiaryEventId.isEmpty() || type.beneficiaryEventId == m_openedEventId;
    });
}

// Leads from the press to the payment: settle an earlier sale first, confirm a repeated one, fix
// the order, choose how to pay, then hand over to _sendRequest. Each wait lets the user close the
// screen or a panel, so the screen is tested after it.
QCoro::Task<> SellTicketsScreen::_sellTicket()
{
    if (m_sellRequest->isRunning() || m_checkingSale)
        co_return;
    if (const std::optional<UnsettledWrite> unsettled = unsettledSale()) {
        // Nothing is sold on this event while a sale of it is unknown: it is looked up again.
        co_await checkUnsettledSale(*unsettled);
        co_return;
    }
    // No line of 0 goes into the order, nor into the comparison with the lost sale just below.
    std::erase_if(m_cart, [](const auto& entry) { return entry.second == 0; });
    // The question comes only for the same event with the same cart, line for line and in the same
    // order. Two tickets of a type after a lost sale of two are asked about; three are not.
    if (m_lostSale && m_lostSale->first == m_openedEventId && m_lostSale->second == m_cart) {
        QPointer<SellTicketsScreen> alive(this);
        const bool again = co_await confirmSellingAgain();
        if (!alive || !again)
            co_return;
    }
    std::vector<TicketCartEntry> lines;
    for (const auto& [id, quantity] : m_cart)
        lines.push_back({id, quantity});
    // The order is fixed here, before the payment is chosen, and _sendRequest sends this one.
    // resetAll drops it, which stops a payment that ends after the panel was closed.
    m_order = TicketOrderModel::fromCart(rec::Number(m_total), lines);
    redraw(m_viewState);

    std::optional<TicketPaymentMethod> method;
    // With the mobile right the dialog opens, and it offers cash as well where that is allowed.
    // With the cash right alone, cash is taken without asking. With neither, or with no one signed
    // in, no method is set and the sale ends here.
    const bool byMobile = signedInRecord() && signedInRecord()->canSellByMobile.value_or(false);
    const bool byCash = signedInRecord() && signedInRecord()->canSellByCash.value_or(false);
    QPointer<SellTicketsScreen> self(this);
    if (byMobile)
        method = co_await choosePaymentMethod();
    else if (byCash)
        method = TicketPaymentMethod::cash;
    if (!self || !method)
        co_return;
    switch (*method) {
    case TicketPaymentMethod::cash: {
        m_cardSale = false;
        // A cash record carries its paid mode only: no reference, operator or phone of an
        // earlier mobile-money customer.
        DirectPaymentModel payment;
        payment.paidMode = PaidMode::cash;
        co_await _sendRequest(payment);
        break;
    }
    case TicketPaymentMethod::mobileMoney: {
        // The operators may not have been read yet, or the read failed. The customer is then not
        // led to a payment page that needs them.
        if (!m_operators) {
            snackBar(this, operatorListMessage(m_operators));
            co_return;
        }
        m_cardSale = false;
        // The page gives nothing when it ends without a payment, and then no sale is sent.
        auto payment = co_await TicketPaymentPages::current().mobileMoney(this, *m_operators, m_total);
        if (self && payment)
            co_await self->_sendRequest(*payment);
        break;
    }
    case TicketPaymentMethod::card:
        m_cardSale = true;
        // The page sends the sale when its checkout is done, as this screen's own: looked up
        // like any other should its reply be lost.
        TicketPaymentPages::current().card(this, m_total,
                                           [self](DirectPaymentModel payment, std::function<void(const MerchantStatePtr&)> ended) {
                                               // The page can outlast this screen. With the screen
                                               // gone nothing is sent, but the page is still called
                                               // back, with a null state, so that it learns there
                                               // is no answer to wait for.
                                               if (self)
                                                   unawaited(self->_sendRequest(std::move(payment), std::move(ended)));
                                               else if (ended)
                                                   ended(nullptr);
                                           });
        break;
    }
}

// Where the three ways to pay meet. It returns once the request has started, not once it is
// answered. When whenEnded is given it gets the last state of the request, or null when nothing
// was sent. The guards of _sellTicket are tested again, because a dialog or payment page was open
// in between and a sale may have started or been left unknown since.
QCoro::Task<> SellTicketsScreen::_sendRequest(DirectPaymentModel payment, std::function<void(const MerchantStatePtr&)> whenEnded)
{
    // A sale running, or one whose outcome is not known yet: nothing more is sent.
    if (m_sellRequest->isRunning() || m_checkingSale || unsettledSale() || !m_order) {
        if (whenEnded)
            whenEnded(nullptr);
        co_return;
    }
    // The pipeline lists the sales recorded so far just before it sends this one: should its reply
    // be lost, none of them is taken for it.
    const TicketSaleAttempt attempt{m_openedEventId, m_cart, m_total, {}};
    // The attempt is captured by value: it keeps the event, cart and total as sent, so onSellEnded
    // remembers the right ones even if the cart was emptied or another event opened meanwhile.
    const bool sent = m_sellRequest->start(m_bloc, SellTicketEvent(*m_order, rec::Number(m_total), std::move(payment), attempt, m_write->sender()),
                                           [this, attempt, whenEnded](const MerchantStatePtr& last) {
                                               onSellEnded(last, attempt);
                                               if (whenEnded)
                                                   whenEnded(last);
                                           });
    redraw(m_viewState);
    if (!sent && whenEnded)
        whenEnded(nullptr);
}

// Runs when the request of this screen ends. An unknown outcome notes the event and cart in
// m_lostSale, for _sellTicket to ask before the same is sold again. A success clears the note; a
// refusal leaves it as it was.
void SellTicketsScreen::onSellEnded(const MerchantStatePtr& last, const TicketSaleAttempt& attempt)
{
    // Still unknown: selling the same tickets again, once the sale is known not recorded, is asked.
    const auto* failed = stateAs<SellTicketErrorState>(last);
    if (failed && failed->data.outcome == WriteOutcome::unknown)
        m_lostSale.emplace(attempt.eventId, attempt.lines);
    else if (stateAs<SellTicketSuccessState>(last))
        m_lostSale.reset();
    redraw(m_viewState);
}

// The sale still held on the open event, if there is one. It is also reached from the redraw
// inside build(), before an event is opened and before m_write exists, hence the two tests.
std::optional<UnsettledWrite> SellTicketsScreen::unsettledSale() const
{
    if (m_openedEventId.isEmpty() || !m_write)
        return std::nullopt;
    return m_write->heldOn(TicketSaleAttempt::eventTarget(m_openedEventId));
}

bool SellTicketsScreen::isCheckingSale() const
{
    return m_checkingSale || m_sellRequest->isRunning();
}

// A sale in flight does not count as unknown: its own answer may still come.
bool SellTicketsScreen::isSaleUnknown() const
{
    const std::optional<UnsettledWrite> unsettled = unsettledSale();
    return unsettled && !unsettled->inFlight;
}

// Looks up the held sale and keeps the button busy and further sales blocked meanwhile. The
// outcome is not handled here: it arrives through onSaleSettled. The write is taken by value so
// that it stays valid across the wait.
QCoro::Task<> SellTicketsScreen::checkUnsettledSale(UnsettledWrite write)
{
    QPointer<SellTicketsScreen> self(this);
    m_checkingSale = true;
    redraw(m_viewState);
    co_await m_write->lookUpHeld(write.target);
    if (!self)
        co_return;
    m_checkingSale = false;
    redraw(m_viewState);
}

// Tells the outcome of a sale settled outside a running request. Not recorded, it gives a message
// and leaves the cart for another try; found, it is shown by showSale as if just answered. Writes
// of another kind or on another event are passed over.
void SellTicketsScreen::onSaleSettled(const UnsettledWrite& write, WriteOutcome outcome, const rec::Json& held)
{
    // A sale sent by this screen's request is told by onState; one settled later (by the
    // background look-up, after a restart, by the merchant) is told here, when of the event shown.
    if (m_sellRequest->isRunning() || write.kind != QLatin1String(TicketSaleWrite::kind)
        || write.target != TicketSaleAttempt::eventTarget(m_openedEventId))
        return;
    // Found and shown as done, the sale that got no answer is known: selling the same tickets
    // again is a new sale, and nothing says it stayed without an answer.
    if (outcome == WriteOutcome::done)
        m_lostSale.reset();
    redraw(m_viewState);
    if (outcome == WriteOutcome::notDone) {
        snackBar(this, Texts::theSaleWasNotRecordedYou());
        return;
    }
    // The record found is turned into the same model a direct answer has, so the result panel,
    // print and share need no second path.
    const std::optional<SellResponseModel> answer = TicketSaleWrite::answerOfFound(held);
    if (!answer) {
        // Shown that the history holds more than one such sale, the seller decides.
        snackBar(this, TicketSaleWrite::ambiguousMessage());
        return;
    }
    showSale(*answer);
}

// Asks before the same tickets are sold again after a sale that got no answer. Without a navigator
// there is no way to ask, and the answer is no.
QCoro::Task<bool> SellTicketsScreen::confirmSellingAgain()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return false;
    auto* box = new AlertDialogBox(Texts::sellAgain(),
                                   Texts::aSaleOfTheseSameTickets());
    box->setObjectName(QStringLiteral("sellTicketsAgainDialog"));
    QPushButton* no = box->addAction(Texts::no(), QStringLiteral("sellTicketsAgainNo"));
    QPushButton* yes = box->addAction(Texts::sellAgain2(), QStringLiteral("sellTicketsAgainYes"));
    // The safe choice is the default: Enter and the focus are on "Non".
    box->setDefaultAction(no);
    // The button can take the focus only once the box is shown, which askYesOrNo does below, so
    // the call waits for the next turn of the event loop. Naming the button as context drops the
    // call if it is deleted first.
    QTimer::singleShot(0, no, [no] { no->setFocus(Qt::OtherFocusReason); });
    const bool again = co_await askYesOrNo(navigator, box, no, yes);
    // A yes clears the note at once, so the question does not return for this cart even if the
    // payment is then given up.
    if (again)
        m_lostSale.reset();
    co_return again;
}

// Shows the ways to pay and waits for one. The choice travels through the route as a number: a
// picture closes the dialog with its method, while the close button gives no value, which reads as
// an invalid variant and becomes no choice.
QCoro::Task<std::optional<TicketPaymentMethod>> SellTicketsScreen::choosePaymentMethod()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return std::nullopt;
    auto* choices = new QWidget;
    auto* choiceColumn = new QVBoxLayout(choices);
    auto* box = new AlertDialogBox(Texts::sellWith() + QStringLiteral(":"), choices);
    box->setObjectName(QStringLiteral("ticketPaymentDialog"));
    // A picture from the assets or, for the cheque, the painted cheque of the selling screen's dialog.
    auto add = [&](const char* name, std::variant<const char*, QIcon> picture, const QString& label, TicketPaymentMethod method) {
        // The tap comes after add has returned, so the navigator, the box and the method are
        // copied into the function; references to the arguments would be dead by then.
        PaymentImageButton::Options options{.label = label, .onTap = [navigator, box, method] {
                                                navigator->popRoute(box, int(method));
                                            }};
        if (const auto* asset = std::get_if<const char*>(&picture))
            options.assetPath = QString::fromLatin1(*asset);
        else
            options.icon = std::get<QIcon>(picture);
        auto* button = new PaymentImageButton(std::move(options));
        button->setObjectName(QString::fromLatin1(name));
        choiceColumn->addWidget(button);
    };
    // Mobile money needs the cash-in right here, on top of the mobile selling right that led to
    // this dialog. The cheque button has no condition, so the dialog is never without a choice.
    if (signedInRecord() && signedInRecord()->canCashIn.value_or(false))
        add("payByMobileMoneyButton", "assets/images/iphone.png", QStringLiteral("Mobile money"), TicketPaymentMethod::mobileMoney);
    add("payByCardButton", paintedIcon(PaintedIcon::cheque, Qt::white, 48), Texts::cheque(), TicketPaymentMethod::card);
    if (signedInRecord() && signedInRecord()->canSellByCash.value_or(false))
        add("payByCashButton", "assets/images/wallet.png", Texts::cash(), TicketPaymentMethod::cash);
    QPushButton* close = box->addAction(Texts::close(), QStringLiteral("ticketPaymentClose"));
    QObject::connect(close, &QPushButton::clicked, box, [navigator, box] { navigator->popRoute(box); });
    const QVariant chosen = co_await navigator->showModal(box, RouteKind::dialog);
    if (!chosen.isValid())
        co_return std::nullopt;
    co_return TicketPaymentMethod(chosen.toInt());
}

QCoro::Task<> SellTicketsScreen::_bluetoothPrint(std::vector<TicketOrderDetailItemModel> tickets, bool silent)
{
    // The printer is copied into this coroutine, and the tickets come in by value: the print works
    // on its own copies, and neither resetAll nor the closing of the screen takes them away
    // midway.
    const TicketPrinter printer = m_printer;
    co_await printer.print(std::move(tickets), TicketPrinter::Layout::justSold, QPointer<QWidget>(this), silent);
}

// Shares the tickets of the answer shown, one share at a time. m_sharing turns away a second
// press, and refreshResult greys the button from it.
QCoro::Task<> SellTicketsScreen::shareTickets()
{
    if (!m_lastAnswer || !m_lastAnswer->data || m_sharing)
        co_return;
    QPointer<SellTicketsScreen> self(this);
    m_sharing = true;
    refreshResult();
    // A failed share is logged and goes no further, so the lines below still run and the button is
    // offered again.
    try {
        co_await shareSoldTickets(*m_lastAnswer->data, AppLocalizations::of().languageCode(), this);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Error sharing tickets: " + QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    self->m_sharing = false;
    self->refreshResult();
}

// Ends the sale on screen: both panels close and the cart, total, order and answer are dropped. A
// result still waiting for the events is dropped too, or their arrival would open an empty panel.
// m_lostSale is kept on purpose of the warning in _sellTicket, which must survive the closing of a
// panel.
void SellTicketsScreen::resetAll()
{
    m_ticketsOverlay->hide();
    m_resultOverlay->hide();
    m_resultPending = false;
    m_cart.clear();
    m_total = 0;
    m_order.reset();
    m_lastAnswer.reset();
    m_cardSale = false;
    redraw(m_viewState);
}

// Going back acts like the close button of a panel, so it empties the cart as well.
void SellTicketsScreen::onBackRequested()
{
    if (answersBack())
        resetAll();
}

void SellTicketsScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

// Sets the fixed texts again, then lets redraw and refreshResult rebuild those composed from the
// sale, such as the button with its total. build() calls it too, to give these texts their first
// value.
void SellTicketsScreen::retranslate()
{
    m_noTickets->setText(Texts::noTicketsFound());
    m_print->setToolTip(Texts::print());
    m_share->setToolTip(Texts::share());
    redraw(m_viewState);
    refreshResult();
}
