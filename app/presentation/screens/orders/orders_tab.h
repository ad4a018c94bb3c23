#pragma once

#include "app/presentation/state/list_request.h"
#include "app/utils/enums.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class MerchantBloc;
class OrderListModel;
class QLabel;
class QListView;
class QStackedLayout;

// One of the five order lists of the orders screen, by its place in the tab bar, and the list
// request it follows.
struct OrdersTabKind : ListRequest<OrderModel> {
    int index;
    QString objectName; // "newOrdersTab", ...
    QString french;
    QString english;
    OrderStatus status; // handed to each order's card
    // The states after which the tab asks for its list again.
    std::function<bool(const MerchantStatePtr&)> reloadsAfter;

    static const std::vector<OrdersTabKind>& all();
};

// A tab page of the orders screen. Made when its tab is shown (it then asks for its list once),
// released when another tab is. It draws only its own three states: the loader, the error view
// with its retry, "Aucune commande trouvée." or the cards; any other state leaves it as it is
// (blank until its first own state). A click on a card opens the order's detail.
class OrdersTab : public QWidget {
    Q_OBJECT
public:
    OrdersTab(const OrdersTabKind& kind, MerchantBloc* bloc, QWidget* parent = nullptr);

    const OrdersTabKind& kind() const { return m_kind; }
    OrderListModel* model() const { return m_model; }
    QListView* listView() const { return m_list; }
    // What it draws now: "none", "loading", "error", "empty" or "list".
    QString shownState() const;

private:
    void onState(const MerchantStatePtr& state);
    void sendRequest();
    void openOrder(int row);

    const OrdersTabKind& m_kind;
    MerchantBloc* m_bloc;
    OrderListModel* m_model;
    QStackedLayout* m_stack;
    QListView* m_list;
    QLabel* m_empty;
};
