#pragma once

// Store and restaurant orders, the online catalogue switches, the online point of sale's pause, and
// the payouts of the merchant's balance. One coroutine per endpoint; each returns its records, a
// flag, a number or a decoded map, or its failure value, and never throws to its caller. The
// request frame (request_frame.h) holds what they share: addresses, headers, 401 rules, logs.

#include "app/data/models/pos/reversal_model.h"
#include "app/data/models/pos/store_product_model.h"
#include "app/data/models/record.h"
#include "app/data/models/store_and_restaurant/order_model.h"
#include "app/data/requests/read_result.h"
#include "app/data/writes/write_reply.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

enum class OrderAction;

namespace OrderRequests {

// Store and restaurant orders, newest first: new, reserved for later, in progress, ready, and
// the history of the others.
// The order lists, one request of each at a time (see order_requests.cpp), telling why no
// list came; the optional forms give the list alone.
QCoro::Task<ReadResult<std::vector<OrderModel>>> readNewOrders();
QCoro::Task<ReadResult<std::vector<OrderModel>>> readReservedOrders();
QCoro::Task<ReadResult<std::vector<OrderModel>>> readInProgressOrders();
QCoro::Task<ReadResult<std::vector<OrderModel>>> readReadyOrders();
QCoro::Task<ReadResult<std::vector<OrderModel>>> readTreatedOrders();
QCoro::Task<std::optional<std::vector<OrderModel>>> newOrdersRequest();
// The new orders for a poll: the answer of a read of them on its way, when there is one.
QCoro::Task<std::optional<std::vector<OrderModel>>> pollNewOrders();
QCoro::Task<std::optional<std::vector<OrderModel>>> getReservedOrders();
QCoro::Task<std::optional<std::vector<OrderModel>>> inProgressOrdersRequest();
QCoro::Task<std::optional<std::vector<OrderModel>>> readyOrdersRequest();
QCoro::Task<std::optional<std::vector<OrderModel>>> treatedOrdersRequest();
// The merchant's action on an order (its `saleid`) as the write pipeline sends it: the reply
// true is done, false refused (lookUpOrderAction tells one whose answer was lost).
QCoro::Task<SentWrite> sendOrderAction(OrderAction action, QString orderId);
// The products and the supplements offered online.
QCoro::Task<std::optional<std::vector<ProductModel>>> allProductsRequest();
QCoro::Task<std::optional<std::vector<ProductModel>>> allSupplementRequest();
// Switches whether one product or supplement can be ordered, as the write pipeline sends it:
// the body true is done, false a refusal.
QCoro::Task<SentWrite> sendProductSwitch(QString productId);
QCoro::Task<SentWrite> sendSupplementSwitch(QString productId);
// Whether the online point of sale is active (false: paused).
QCoro::Task<std::optional<bool>> getActivePOSRequest();
// The switch between the two as the write pipeline sends it: the body true is done, false a
// refusal.
QCoro::Task<SentWrite> sendPosSwitch();

// Payout requests of the merchant's balance, in progress and finished.
QCoro::Task<ReadResult<std::vector<ReversalModel>>> readPendingReversals();
QCoro::Task<ReadResult<std::vector<ReversalModel>>> readFinishedReversals();
QCoro::Task<std::optional<std::vector<ReversalModel>>> pendingReversalsRequest();
QCoro::Task<std::optional<std::vector<ReversalModel>>> finishedReversalsRequest();
// Files a payout request, as the write pipeline sends it: a "success" false is a refusal with its message
// (write_reply.h judges the rest); done holds the backend's "message".
QCoro::Task<SentWrite> sendPayout(qint64 amount, std::optional<QString> payoutNumber);

} // namespace OrderRequests
