#pragma once

#include "app/data/models/store_and_restaurant/order_model.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/presentation/state/app_owners.h"
#include "app/presentation/state/merchant_state.h"
#include "app/utils/enums.h"

#include <QDate>
#include <QStringList>
#include <QWidget>

class MerchantBloc;
class OrderLineListModel;
class OwnRequest;
class WriteAction;
class QHBoxLayout;
class QLabel;
class QListView;
class QVBoxLayout;

// One order of the order desk with its lines and total, and the merchant's actions on it by the
// tab it was opened from: accept and refuse a new order; refuse or mark ready one in progress;
// confirm that the customer collected a ready one (unless the platform's own driver collects
// it). The answer closes the screen (accept: the orders tab then shows "En cours"), keeps it
// with the ready panel, or shows the error message with the buttons back. The buttons stay
// hidden behind the loader from the press until this screen's own action has ended, whatever
// other requests (the 5 s poll, a refresh) do meanwhile; only its own answer acts on it.
// While an action on the order is unknown in the record of unsettled writes (sent from this
// screen, another one or an earlier run), no action is offered: the screen says what is being
// checked and until when, and once the record settles it, goes on as after its answer.
class OrderDetailsScreen : public QWidget {
    Q_OBJECT
public:
    OrderDetailsScreen(const AppOwners& owners, OrderModel order, OrderStatus status, QWidget* parent = nullptr);

    // The buttons shown when no action runs, by name: "reject", "accept", "ready", "readyPanel",
    // "collected".
    static QStringList actionsFor(OrderStatus status, bool readyMarked, const QString& orderCollectsBy);
    // "Aujourd'hui à" lower-cased, ": " and the time for an order of today, else the short date
    // and time; a date that does not read shows as written.
    static QString reservedForText(const QString& date, const QDate& today, const QString& language);
    // "TOTAL COMMANDE: 3000 F CFA" (rounded, not grouped).
    static QString totalText(const OrderModel& order, const QString& language);

    bool isClosing() const { return m_closing; }
    bool isReadyMarked() const { return m_readyMarked; }
    bool isActionRunning() const;
    // An action on the order is recorded and not settled (its answer was lost and no look-up has
    // told yet): no action is offered.
    bool isActionUnconfirmed() const;

private:
    void build();
    void onActionEnded(const MerchantStatePtr& last);
    void onSettled(const UnsettledWrite& write, WriteOutcome outcome);
    void showLastDoneAction();
    std::optional<UnsettledWrite> unsettledAction() const;
    void rebuildActions();
    void scheduleRebuild();
    template <typename Event>
    void send(Event event);
    void close(std::optional<int> ordersTab);

    OrderModel m_order;
    OrderStatus m_status;
    MerchantBloc* m_bloc = nullptr;
    OwnRequest* m_action = nullptr; // the one action of this screen that may run
    WriteAction* m_write = nullptr; // the order's actions as writes: held while one is checked
    bool m_closing = false;
    bool m_readyMarked = false;
    OrderLineListModel* m_lines = nullptr;
    QWidget* m_actions = nullptr;
};
