#pragma once

#include "app/presentation/state/app_owners.h"
#include "app/presentation/state/kept_list.h"
#include "app/presentation/state/list_request.h"
#include "app/utils/enums.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class KeptListPage;
class MerchantBloc;
class OrderListModel;
class QListView;

// One of the five order lists of the orders screen, by its place in the tab bar, and the list
// request it follows.
struct OrdersTabKind : ListRequest<OrderModel> {
    int index;
    QString objectName; // "newOrdersTab", ...
    QString (*title)(); // in the language in force
    OrderStatus status; // handed to each order's card
    // The states after which the tab asks for its list again.
    std::function<bool(const MerchantStatePtr&)> reloadsAfter;

    static const std::vector<OrdersTabKind>& all();
};

// A tab page of the orders screen. Made when its tab is shown (it then asks for its list, or takes
// the list of a request of it under way), released when another tab is. It follows every state of
// its list, whoever asked: the loader only while it has no list yet; a list read stays shown when a
// later read fails (a poll's), under a line that says it is not refreshed and why (the server does
// not answer, or answered with an error); the error view with its retry, in the same words, when
// there was nothing to keep; "Aucune commande trouvée." or the cards. A click on a card opens the
// order's detail.
class OrdersTab : public QWidget {
    Q_OBJECT
public:
    OrdersTab(const OrdersTabKind& kind, const AppOwners& owners, QWidget* parent = nullptr);

    const OrdersTabKind& kind() const { return m_kind; }
    OrderListModel* model() const { return m_model; }
    QListView* listView() const { return m_list; }
    // What it draws now: "loading", "error", "empty" or "list".
    QString shownState() const;
    const KeptListState& listState() const { return m_state; }

private:
    void onState(const MerchantStatePtr& state);
    void sendRequest(bool join);
    void showState();
    void openOrder(int row);

    const OrdersTabKind& m_kind;
    AppOwners m_owners;
    MerchantBloc* m_bloc;
    OrderListModel* m_model;
    KeptListState m_state;
    KeptListPage* m_page;
    QListView* m_list;
};
