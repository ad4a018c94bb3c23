#pragma once

// Whether the backend carried out an action on an order whose answer was lost, told by the order
// lists: an order is in one list at a time, and each action moves it from some lists to others.

#include "app/data/models/store_and_restaurant/order_model.h"
#include "app/data/writes/write_outcome.h"
#include "app/data/writes/unsettled_writes.h"

#include <qcoro/qcorotask.h>

#include <QString>

enum class OrderAction { accept, reject, ready, delivered };

// Done when the order (by its `saleid`) is in a list the action moves it to; not done when it is
// still in a list it would have left; unknown when a list does not come or the order is in none
// of them (cancelled, say: nothing tells what became of the action then).
QCoro::Task<WriteLookUp<OrderModel>> lookUpOrderAction(OrderAction action, QString orderId);

// An action on an order in the record of unsettled writes: every action on one order shares its
// target ("order:<id>"), so that none is sent while another one's outcome is unknown (a refusal
// after an accept whose answer was lost). The identity holds the order's id and the action.
QString orderActionTarget(const QString& orderId);
rec::Json orderActionIdentity(OrderAction action, const QString& orderId);
// The action a recorded write holds, if its identity reads.
std::optional<OrderAction> orderActionOf(const UnsettledWrite& write);
// The background look-up of a recorded action: the order (its map) when the lists show it done.
QCoro::Task<WriteLookUp<rec::Json>> lookUpRecordedOrderAction(UnsettledWrite write);

struct WriteKind;
struct WriteOrder;

namespace OrderActionWrite {

// The kind's name, as stored in the record of unsettled writes.
inline constexpr const char* kind = "orderAction";

// The action on the order as the pipeline sends it.
WriteOrder order(OrderAction action, const QString& orderId);
WriteKind writeKind();

} // namespace OrderActionWrite
