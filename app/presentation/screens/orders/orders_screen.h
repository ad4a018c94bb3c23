#pragma once

#include "app/data/models/record.h"
#include "app/presentation/screens/orders/new_order_popup.h"
#include "app/presentation/screens/orders/orders_tab.h"
#include "app/presentation/state/app_owners.h"
#include "app/presentation/state/merchant_state.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class Clock;
class MerchantBloc;
class OwnRequest;
class PeriodicTimer;
class QLabel;
class QTabBar;
class QToolButton;
class QVBoxLayout;

// The order desk of restaurant, shopping and gas merchants, first tab of the main screen: the
// orders in five tabs by state ("Nouvelle", "Réservée", "En cours", "Prêt", "Historique"), the
// wallet balance behind a mask, and the new-order alert fed with every list of new orders, whose
// pop-up it shows over itself. It asks for the new orders every 5 s and for the history every
// 300 s, each poll one request at a time: a tick while the poll's last request is still open
// sends nothing. The balance is masked again once, 20 s after opening. Only the tab bar changes the tab;
// a tab's page is made when shown and released when left.
class OrdersScreen : public QWidget, private NewOrderPopupMixin {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kNewOrdersPeriod{5000};
    static constexpr std::chrono::milliseconds kHistoryPeriod{300000};
    static constexpr std::chrono::milliseconds kHideBalanceAfter{20000};
    static constexpr int kTabCount = 5;
    static constexpr int kNewOrdersTab = 0; // "Nouvelle": the orders not yet accepted

    explicit OrdersScreen(const AppOwners& owners, int initialIndex = 0, QWidget* parent = nullptr);
    OrdersScreen(const AppOwners& owners, int initialIndex, Clock& clock, QWidget* parent = nullptr);
    ~OrdersScreen() override;

    // The balance line: nothing without a balance, "******* F CFA" while masked, else the
    // balance in the one money form ("1 234 568 F CFA").
    static QString balanceText(const std::optional<rec::Number>& balance, bool shown);

    int currentIndex() const;
    void selectTab(int index);
    OrdersTab* currentPage() const { return m_page; }
    bool isBalanceShown() const { return m_balanceShown; }
    int lastNewOrderCount() const { return m_lastNewOrderCount; }
    using NewOrderPopupMixin::isPopupShown;

    // Brings the orders tab of the main screen that navigator shows forward, on the inner tab
    // index (the detail screen's way back: "En cours" after accepting, "Prêt" from the ready
    // panel). Nothing when there is no such screen.
    static void showInMainScreen(QWidget* context, int index);

    void _getOrders();

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    void initState();
    void onState(const MerchantStatePtr& state);
    void onNewOrders(const std::vector<OrderModel>& orders);
    void showPage(int index);
    void refreshBalance();
    void retranslate();
    QCoro::Task<> _hideBalance();

    AppOwners m_owners;
    Clock& m_clock;
    MerchantBloc* m_bloc = nullptr;
    int m_initialIndex;
    bool m_balanceShown = false;
    int m_lastNewOrderCount = 0;
    std::unique_ptr<PeriodicTimer> _refreshNewTimer;
    std::unique_ptr<PeriodicTimer> _refreshHistoryTimer;
    OwnRequest* m_newOrdersPoll = nullptr;
    OwnRequest* m_historyPoll = nullptr;
    OwnRequest* m_balancePoll = nullptr;

    QTabBar* _tabCtrl = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_balance = nullptr;
    QToolButton* m_eye = nullptr;
    QLabel* m_merchant = nullptr;
    QVBoxLayout* m_pageArea = nullptr;
    QPointer<OrdersTab> m_page;
};
