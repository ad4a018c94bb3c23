/*
 * Tells from the backend's order lists whether an order action whose answer was lost took effect,
 * and describes such an action to the write pipeline. Each action is paired with the lists that
 * show it done and those that show it not done, and these are read in turn until one holds the
 * order. A recorded action goes through the same look-up once its identity has been read back.
 * Nothing is kept between calls, so each look-up asks the backend anew.
 */
#include "app/data/writes/order_action_look_up.h"

#include "app/data/requests/order_requests.h"
#include "app/data/writes/write_kinds.h"
#include "app/data/writes/write_pipeline.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace {

enum class OrderList { fresh, reserved, inProgress, ready, treated };

struct ListsOfAction {
    std::vector<OrderList> after;  // where the action moves the order
    std::vector<OrderList> before; // where it stays when the action did not happen
};

// The two sets of an action must not overlap: the "after" lists are read first, so an order in a
// shared list would count as moved even when nothing happened.
ListsOfAction listsOf(OrderAction action)
{
    switch (action) {
    case OrderAction::accept:
        return {{OrderList::reserved, OrderList::inProgress}, {OrderList::fresh}};
    case OrderAction::reject:
        return {{OrderList::treated}, {OrderList::fresh, OrderList::reserved, OrderList::inProgress}};
    case OrderAction::ready:
        return {{OrderList::ready}, {OrderList::reserved, OrderList::inProgress}};
    case OrderAction::delivered:
        return {{OrderList::treated}, {OrderList::ready}};
    }
    // Reached only by a value outside the enumerators; with no list to read, the look-up then ends
    // without an answer.
    return {};
}

// Not a coroutine itself: it hands on the request's task, which the caller awaits.
QCoro::Task<std::optional<std::vector<OrderModel>>> read(OrderList list)
{
    switch (list) {
    case OrderList::fresh:
        return OrderRequests::newOrdersRequest();
    case OrderList::reserved:
        return OrderRequests::getReservedOrders();
    case OrderList::inProgress:
        return OrderRequests::inProgressOrdersRequest();
    case OrderList::ready:
        return OrderRequests::readyOrdersRequest();
    case OrderList::treated:
        return OrderRequests::treatedOrdersRequest();
    }
    return OrderRequests::treatedOrdersRequest();
}

// Reads the lists in turn: the order when one of them holds it; nothing when none of those that
// came does.
QCoro::Task<std::optional<OrderModel>> findIn(std::vector<OrderList> lists, QString orderId)
{
    // The lists and the id are taken by value, so they live in the coroutine's frame across the
    // awaits.
    for (const OrderList list : lists) {
        const std::optional<std::vector<OrderModel>> orders = co_await read(list);
        // A list that did not come is skipped like one without the order, so an empty result does
        // not prove that the order is in none of them. Callers may conclude only from a find.
        if (!orders)
            continue;
        const auto found = std::find_if(orders->begin(), orders->end(), [&](const OrderModel& o) { return o.saleid == orderId; });
        if (found != orders->end())
            co_return *found;
    }
    co_return std::nullopt;
}

struct ActionName {
    OrderAction action;
    const char* name;
};
// Used both to write the record and to read it back: after a rename, actions already stored under
// the old name no longer read and their look-up gives no answer.
constexpr std::array<ActionName, 4> kActionNames{{{OrderAction::accept, "accept"},
                                                  {OrderAction::reject, "reject"},
                                                  {OrderAction::ready, "ready"},
                                                  {OrderAction::delivered, "delivered"}}};

} // namespace

QCoro::Task<WriteLookUp<OrderModel>> lookUpOrderAction(OrderAction action, QString orderId)
{
    const ListsOfAction lists = listsOf(action);
    if (std::optional<OrderModel> moved = co_await findIn(lists.after, orderId))
        co_return WriteLookUp<OrderModel>::found(std::move(*moved));
    // Finding the order here settles it even if an "after" list failed to come, since an order is
    // in one list at a time. A ready action, for example, reads the ready list, then reserved,
    // then in progress: three requests at most.
    if (co_await findIn(lists.before, orderId))
        co_return WriteLookUp<OrderModel>::absent();
    co_return WriteLookUp<OrderModel>::noAnswer();
}

QString orderActionTarget(const QString& orderId)
{
    return QStringLiteral("order:") + orderId;
}

rec::Json orderActionIdentity(OrderAction action, const QString& orderId)
{
    rec::Json identity = rec::Json::object();
    identity["orderId"] = orderId.toStdString();
    for (const ActionName& named : kActionNames) {
        if (named.action == action)
            identity["action"] = named.name;
    }
    return identity;
}

std::optional<OrderAction> orderActionOf(const UnsettledWrite& write)
{
    const auto action = write.identity.find("action");
    if (action == write.identity.end() || !action->is_string())
        return std::nullopt;
    for (const ActionName& named : kActionNames) {
        if (action->get<std::string>() == named.name)
            return named.action;
    }
    return std::nullopt;
}

QCoro::Task<WriteLookUp<rec::Json>> lookUpRecordedOrderAction(UnsettledWrite write)
{
    const std::optional<OrderAction> action = orderActionOf(write);
    const auto orderId = write.identity.find("orderId");
    if (!action || orderId == write.identity.end() || !orderId->is_string())
        co_return WriteLookUp<rec::Json>::noAnswer();
    const QString id = QString::fromStdString(orderId->get<std::string>());
    const WriteLookUp<OrderModel> held = co_await lookUpOrderAction(*action, id);
    // The order is turned into its map for the record; without one, the outcome (not done or
    // unknown) is passed on unchanged.
    if (held.record)
        co_return WriteLookUp<rec::Json>::found(held.record->toMap());
    co_return WriteLookUp<rec::Json>{held.outcome, std::nullopt};
}

namespace OrderActionWrite {

WriteOrder order(OrderAction action, const QString& orderId)
{
    WriteOrder order;
    order.kind = QString::fromLatin1(kind);
    order.target = orderActionTarget(orderId);
    order.identity = orderActionIdentity(action, orderId);
    // Holds its own copies of the action and the id, as it runs after this function has returned.
    // The argument is ignored: this kind sets no read before the send.
    order.send = [action, orderId](rec::Json) { return OrderRequests::sendOrderAction(action, orderId); };
    return order;
}

WriteKind writeKind()
{
    WriteKind declared = WriteKind::named(kind, "Le changement d'état de la commande", false, "The order's change");
    declared.lookUp = &lookUpRecordedOrderAction;
    return declared;
}

} // namespace OrderActionWrite
