#pragma once

// Whether the backend carried out an action on an order whose answer was lost, told by the order
// lists: an order is in one list at a time, and each action moves it from some lists to others.

#include "app/data/models/store_and_restaurant/order_model.h"
#include "app/data/requests/write_outcome.h"

#include <qcoro/qcorotask.h>

#include <QString>

enum class OrderAction { accept, reject, ready, delivered };

// Done when the order (by its `saleid`) is in a list the action moves it to; not done when it is
// still in a list it would have left; unknown when a list does not come or the order is in none
// of them (cancelled, say: nothing tells what became of the action then).
QCoro::Task<WriteLookUp<OrderModel>> lookUpOrderAction(OrderAction action, QString orderId);
