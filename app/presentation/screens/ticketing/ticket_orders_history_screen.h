#pragma once

#include "app/data/models/ticketing/ticket_order_history_model.h"
#include "app/presentation/state/app_owners.h"
#include "app/presentation/state/kept_list.h"
#include "app/presentation/state/merchant_state.h"
#include "app/utils/clock.h"

#include <QColor>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class MerchantBloc;
class OwnRequest;
class QLabel;
class QListView;
class QStackedWidget;
class QTabBar;
class QToolButton;
class KeptListPage;
class TicketSaleListModel;
class BoughtTicketListModel;

// The history tab of event merchants: the balance (hidden at first, shown by the eye button,
// hidden again 20 s after the screen starts), and two pages, the ticket sales and the tickets
// validated at the entrance. Both lists reload every 300 s while the screen exists and from the
// reload button; the sales list is read again as soon as a ticket sale ends. A validated sale
// opens its tickets; a pending ("03") or failed ("04") one explains in a dialog why it cannot.
// Each list has one request at a time, whose own end shows its result: a reload asked for while
// it runs (a tick, a tap, a pull) is sent once it has ended, so a slow backend neither piles up
// requests nor shows an older request's late answer or time-out over a newer one. A list read
// stays shown when a later read fails, and says that it is not refreshed and why.
class TicketOrdersHistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit TicketOrdersHistoryScreen(const AppOwners& owners, QWidget* parent = nullptr);
    TicketOrdersHistoryScreen(const AppOwners& owners, Clock& clock, QWidget* parent = nullptr);
    ~TicketOrdersHistoryScreen() override;

    // Red for a failed sale ("04"), green otherwise.
    static QColor statusColor(const QString& code);
    // "2 500 F CFA" shown, "******* F CFA" hidden; empty without a known balance.
    static QString balanceText(bool shown);

    bool isBalanceShown() const { return m_balanceShown; }
    void _getOrders();

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    void onState(const MerchantStatePtr& state);
    void redrawBalance();
    void retranslate();
    void _getSales();
    void _getTickets();
    void salesEnded(const MerchantStatePtr& last);
    void ticketsEnded(const MerchantStatePtr& last);
    // Sends one list's request, showing its loader; while it runs, only marks it to be sent
    // again once it has ended.
    template <typename Event>
    void loadList(OwnRequest* request, bool& again, KeptListState& state,
                  void (TicketOrdersHistoryScreen::*ended)(const MerchantStatePtr&));
    void showLists();
    QCoro::Task<> _hideBalance();
    QCoro::Task<> openSale(TicketOrderHistoryModel sale);

    Clock& m_clock;
    AppOwners m_owners;
    MerchantBloc* m_bloc = nullptr;
    std::unique_ptr<PeriodicTimer> _refreshTimer;
    bool m_balanceShown = false;
    bool m_scannedRequested = false;
    OwnRequest* m_salesRequest = nullptr;
    OwnRequest* m_scannedRequest = nullptr;
    bool m_salesAgain = false;   // a reload was asked for while the sales request ran
    bool m_scannedAgain = false; // the same for the scanned tickets

    QLabel* m_title = nullptr;
    QLabel* m_balance = nullptr;
    QToolButton* m_eye = nullptr;
    QWidget* m_balanceRow = nullptr;
    QTabBar* m_tabs = nullptr;
    QLabel* m_merchant = nullptr;
    QStackedWidget* m_pages = nullptr;
    KeptListState m_salesState;
    KeptListState m_scannedState;
    KeptListPage* m_salesPage = nullptr;
    KeptListPage* m_scannedPage = nullptr;
    QListView* m_salesList = nullptr;
    QListView* m_scannedList = nullptr;
    TicketSaleListModel* m_salesModel = nullptr;
    BoughtTicketListModel* m_scannedModel = nullptr;
};
