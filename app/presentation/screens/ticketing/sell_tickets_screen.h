#pragma once

#include "app/data/models/numeric_payment/direct_payment_model.h"
#include "app/data/models/numeric_payment/operator_model.h"
#include "app/data/models/ticketing/event_model.h"
#include "app/data/models/ticketing/sell_response_model.h"
#include "app/data/models/ticketing/ticket_model.h"
#include "app/data/models/ticketing/ticket_order_model.h"
#include "app/presentation/navigation/tab_back_guard.h"
#include "app/data/writes/ticket_sale_write.h"
#include "app/presentation/state/kept_list.h"
#include "app/presentation/state/app_owners.h"
#include "app/presentation/state/merchant_state.h"
#include "app/services/printing/ticket_printer.h"
#include "app/utils/enums.h"
#include "app/utils/globals.h"
#include "platform/bluetooth_printer_connector.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class BusyButton;
class EventListModel;
class KeptListPage;
class MerchantBloc;
class OwnRequest;
class PanelOverlay;
class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;
class SoldTicketListModel;
class TicketTypeListModel;
class WriteAction;

// The ticket desk of event merchants, first tab of the main screen: the merchant's events; a tap
// opens the tickets panel, where the seller sets a quantity per ticket type and sells; the
// backend's answer shows in the result panel with one block per sold ticket and its QR code. A
// validated sale goes to the ticket printer at once, silently; the print button prints it again.
// The panels answer the back request (everything reset).
class SellTicketsScreen : public QWidget, public TabBackGuard {
    Q_OBJECT
public:
    explicit SellTicketsScreen(const AppOwners& owners, QWidget* parent = nullptr);
    ~SellTicketsScreen() override;

    // The sale's state from its first ticket: "03" awaiting validation, "04" failed, anything
    // else (or no ticket) validated.
    static QString saleStatus(const std::optional<SellResponseModel>& answer);
    // The status shown: "03" for a sale made through the card page.
    QString shownStatus() const { return m_cardSale ? QStringLiteral("03") : saleStatus(m_lastAnswer); }
    static bool mayBePrinted(const QString& status) { return status != QStringLiteral("03") && status != QStringLiteral("04"); }

    // The cart's total in XOF, 0 while it is empty.
    double total() const { return m_total; }
    // The order being sold: set as the seller sells, none after a reset.
    const std::optional<TicketOrderModel>& order() const { return m_order; }
    const std::vector<std::pair<QString, qint64>>& cart() const { return m_cart; }
    bool isTicketsPanelShown() const;
    // A sale is being sent or looked up (the pipeline looks one up at once when its reply tells
    // nothing), or is still unknown in the
    // record of unsettled writes (sent from this screen, an earlier one or an earlier run): no
    // sale of that event is sent, and "Vendre" says until when it is checked and looks it up again.
    bool isCheckingSale() const;
    bool isSaleUnknown() const;
    bool isResultPanelShown() const;
    // The saved Bluetooth printer once the start-up connected to it (nothing shows it).
    const std::optional<platform::BluetoothPrinterDevice>& selectedPrinter() const { return m_selectedPrinter; }
    // Uses this printer (tests give one on their own transports).
    void setTicketPrinter(TicketPrinter printer) { m_printer = std::move(printer); }

    // While a panel is shown, the back request hides both and empties the cart.
    bool answersBack() const override { return isTicketsPanelShown() || isResultPanelShown() || m_resultPending; }
    void onBackRequested() override;
    void _getEvents();

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    QWidget* buildTicketsPanel();
    QWidget* buildResultPanel();
    void initState();
    void onState(const MerchantStatePtr& state);
    void redraw(const MerchantStatePtr& state);
    void refreshResult();
    void retranslate();
    void step(const TicketModel& ticket, int change);
    void recomputeTotal();
    bool isAboutOpenedEvent(const std::vector<TicketModel>& types) const;
    void resetAll();
    QCoro::Task<> _getActiveProviders();
    QCoro::Task<> _sellTicket();
    // Sends the sale through the write pipeline (the card page's too, through it); whenEnded runs
    // once: when the sale has ended, with its last state, or when nothing was sent, with none.
    QCoro::Task<> _sendRequest(DirectPaymentModel payment, std::function<void(const MerchantStatePtr& last)> whenEnded = {});
    void onSellEnded(const MerchantStatePtr& last, const TicketSaleAttempt& attempt);
    // The sale of the opened event recorded and not settled, if any.
    std::optional<UnsettledWrite> unsettledSale() const;
    QCoro::Task<> checkUnsettledSale(UnsettledWrite write);
    void onSaleSettled(const UnsettledWrite& write, WriteOutcome outcome, const rec::Json& held);
    // Asks before the same tickets of the same event are sold again after a sale whose answer was
    // lost; the safe choice ("Non") is the default.
    QCoro::Task<bool> confirmSellingAgain();
    void showSale(const SellResponseModel& answer);
    QCoro::Task<std::optional<TicketPaymentMethod>> choosePaymentMethod();
    QCoro::Task<> _bluetoothPrint(std::vector<TicketOrderDetailItemModel> tickets, bool silent);
    QCoro::Task<> shareTickets();
    // Follows the shared Bluetooth connector and connects once to the saved printer, if any.
    QCoro::Task<> _initBluetooth();

    AppOwners m_owners;
    MerchantBloc* m_bloc = nullptr;
    TicketPrinter m_printer;
    std::vector<EventModel> m_events;
    std::vector<TicketModel> m_ticketTypes;
    std::vector<std::pair<QString, qint64>> m_cart; // ticket type id -> quantity, in insertion order
    double m_total = 0;
    std::optional<TicketOrderModel> m_order;
    // The sale this screen sent: "Vendre" is busy from the press until that request has ended,
    // whatever other requests (events, check-ins, the history refresh) emit meanwhile.
    OwnRequest* m_sellRequest = nullptr;
    // The ticket sales of the event shown, as writes: held while one is checked.
    WriteAction* m_write = nullptr;
    // The event whose ticket types the panel shows: types of another event are dropped.
    QString m_openedEventId;
    bool m_checkingSale = false;
    // The event and tickets of the last sale whose answer was lost: selling them again is confirmed.
    std::optional<std::pair<QString, std::vector<std::pair<QString, qint64>>>> m_lostSale;
    bool m_sharing = false;
    // The sale went through the card page: it is recorded before the customer pays, so it
    // shows as awaiting validation and is neither printed nor shared here.
    bool m_cardSale = false;
    std::optional<SellResponseModel> m_lastAnswer;
    // A sale was answered: its result panel shows once the reloaded events are back.
    bool m_resultPending = false;
    std::optional<std::vector<OperatorModel>> m_operators;
    MerchantStatePtr m_viewState;
    std::shared_ptr<platform::BluetoothPrinterConnector> m_connector;
    QMetaObject::Connection _subscription;
    std::optional<platform::BluetoothPrinterDevice> m_selectedPrinter;

    QLabel* m_title = nullptr;
    KeptListState m_eventsState;
    KeptListPage* m_body = nullptr;
    QListView* m_eventList = nullptr;
    EventListModel* m_eventModel = nullptr;

    PanelOverlay* m_ticketsOverlay = nullptr;
    QStackedWidget* m_ticketsBody = nullptr;
    QLabel* m_ticketsHeading = nullptr;
    QLabel* m_noTickets = nullptr;
    QListView* m_ticketList = nullptr;
    TicketTypeListModel* m_ticketModel = nullptr;
    BusyButton* m_sell = nullptr;

    PanelOverlay* m_resultOverlay = nullptr;
    QLabel* m_resultHeading = nullptr;
    QLabel* m_resultTicketsHeading = nullptr;
    QStackedWidget* m_resultBody = nullptr;
    QListView* m_soldList = nullptr;
    SoldTicketListModel* m_soldModel = nullptr;
    QLabel* m_resultMessage = nullptr;
    QToolButton* m_share = nullptr;
    QToolButton* m_print = nullptr;
};
