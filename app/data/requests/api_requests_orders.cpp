// Store and restaurant orders, the online catalogue switches, the online point of sale's pause,
// and the payouts of the merchant's balance.
#include "app/data/requests/api_requests.h"

#include "app/data/requests/http_transport.h"
#include "app/data/requests/one_request_at_a_time.h"
#include "app/data/requests/order_action_time_limit.h"
#include "app/data/requests/reply_decoder.h"
#include "app/data/requests/request_frame.h"
#include "app/data/requests/request_steps.h"
#include "app/data/writes/order_action_look_up.h"
#include "app/utils/log_channels.h"

#include <map>
#include <memory>

using rec::Json;

// Thirty seconds, in milliseconds. sendOrderAction reads this variable at each call, while
// saleSwitch copies it into its two rows when the program starts: a value set later reaches the
// order actions but not the switches.
std::chrono::milliseconds orderActionTimeLimit{30000};

namespace {


using RequestSteps::countryRow;

// The reads have no body, so they go without the JSON headers that the actions below carry.
constexpr unsigned kReadHeaders = Header::Tenant | Header::Bearer;
constexpr unsigned kActionHeaders = Header::JsonContent | Header::AcceptJson | Header::Bearer | Header::Tenant;

// The name is what a failure is logged under and the path is what is called. The two can be
// changed independently of each other.
Endpoint getRow(const char* name, const char* path)
{
    return countryRow(name, "GET", path, kReadHeaders);
}

// Also used for calls without a body: the order actions and switches put their id in the path and
// still send the JSON headers.
Endpoint post(const char* name, const char* path)
{
    return countryRow(name, "POST", path, kActionHeaders);
}

const Endpoint kNewOrders = getRow("newOrdersRequest", "BeneficiarySales/GetAllSalesStatusOrderByDescDate");
// For the lists read through bareListLane, the path is also the key of the lane: two rows with one
// path would share a single lane, and with it the first row's request.
const Endpoint kReservedOrders = getRow("getReservedOrders", "BeneficiarySales/GetAllLaterSalesStatusByDescDate");
const Endpoint kInProgressOrders =
    getRow("inProgressOrdersRequest", "BeneficiarySales/GetAllSalesStatusOrderBeingProcessesByDescDate");
const Endpoint kReadyOrders = getRow("readyOrdersRequest", "BeneficiarySales/GetAllSalesStatusOrderReadyByDescDate");
const Endpoint kTreatedOrders = getRow("treatedOrdersRequest", "BeneficiarySales/GetAllOtherSalesStatusByDescDate");
const Endpoint kAllProducts = getRow("allProductsRequest", "Products/GetAllProducts");
const Endpoint kAllSupplements = getRow("allSupplementRequest", "Products/GetAllSupplements");
const Endpoint kActivePos = getRow("getActivePOSRequest", "BeneficiarySales/KnowIfPosInPauseOrNot");
const Endpoint kPendingReversals = getRow("pendingReversalsRequest", "BeneficiarySales/GetBeneficiaryReversalePedding");
const Endpoint kFinishedReversals =
    getRow("finishedReversalsRequest", "BeneficiarySales/GetBeneficiaryReversaleFinishing");

// A sale switch of the catalogue waits no longer than an action on an order: a switch turned by
// the merchant holds every switch of its list until the answer.
Endpoint saleSwitch(const char* name, const char* path)
{
    Endpoint endpoint = post(name, path);
    endpoint.timeout = orderActionTimeLimit;
    return endpoint;
}
// Built with post() and not saleSwitch(), so it keeps the row's own time limit instead of
// orderActionTimeLimit.
const Endpoint kPosSwitch = post("setOnOffPOSRequest", "BeneficiarySales/MakePosInPauseOrNot");

// The only POST of this table without the tenant header, and the only row that names a 401 rule,
// DropOnly, instead of taking the one countryRow gives.
const Endpoint kRequestReversal = countryRow("requestsReversalRequest", "POST", "BeneficiarySales/BeneficiaryRequestsReversale",
                                             Header::JsonContent | Header::AcceptJson | Header::Bearer, Rule401::DropOnly);

// The actions on an order: the order's id as the last path segment, no body.
const Endpoint kAccept = post("acceptOrderRequest", "BeneficiarySales/BeneficiaryAcceptOrder");
const Endpoint kReject = post("rejectOrderRequest", "BeneficiarySales/BeneficiaryRefuseOrder");
const Endpoint kReady = post("readyOrderRequest", "BeneficiarySales/BeneficiaryOrderReady");
const Endpoint kDelivered = post("deliveredOrderRequest", "BeneficiarySales/BeneficiaryConfirmUserReceivedOrder");

// A switch or a read of one: true, false, or nothing for a null reply and on any failure.
QCoro::Task<std::optional<bool>> runSwitch(const Endpoint& endpoint, QString pathSuffix, bool traceFailure)
{
    try {
        const FrameReply r = co_await RequestFrame::call(endpoint, pathSuffix);
        if (!r.ok) {
            // The flag governs the line for an answered failure only. An exception is logged
            // whatever its value.
            if (traceFailure)
                developerLog(RequestFrame::trace(QString(), r.reply));
            co_return std::nullopt;
        }
        co_return RequestSteps::bareBoolOrNull(ReplyDecoder::declaredJson(r.reply));
    } catch (const std::exception& error) {
        RequestFrame::logException(endpoint.name, error);
    }
    co_return std::nullopt;
}

} // namespace

// ---- order lists -------------------------------------------------------------------------------

namespace {

using OrderList = ReadResult<std::vector<OrderModel>>;

// Meant to be run by newOrdersLane(). A direct call would start a second request beside the one in
// the lane.
QCoro::Task<OrderList> fetchNewOrders()
{
    // The list is polled every few seconds and names customers and drivers: it is not logged.
    const OrderList orders = co_await RequestSteps::readBareList(kNewOrders, &OrderModel::fromMap, {},
                                                                RequestSteps::ReplyText::Declared, "Error in newOrdersRequest ");
    co_return orders;
}

QCoro::Task<OrderList> fetchReadyOrders()
{
    OrderList orders;
    // Starts as refused, so a bad status and a reply that cannot be read both keep that verdict
    // without setting it. Only a complete reading changes it to none, and only a transport error
    // to noReply.
    orders.failure = ReadFailure::refused;
    try {
        const FrameReply r = co_await RequestFrame::call(kReadyOrders);
        if (!r.ok) // polled: only a failure is worth a line
            developerLog(QStringLiteral("readyOrdersRequest: ") + QString::number(r.reply.status));
        if (r.ok) {
            // The value is assigned before the verdict changes: when one order does not read, the
            // exception leaves the list unset and the failure still at refused.
            orders.value = RequestSteps::bareList(r.reply, &OrderModel::fromMap);
            orders.failure = ReadFailure::none;
        }
    } catch (const TransportError& error) {
        // The transport handler stands before the general one so that a lost connection is told
        // apart from a reply that arrived but could not be used.
        RequestFrame::logException(kReadyOrders.name, error);
        orders.failure = ReadFailure::noReply;
    } catch (const std::exception& error) {
        RequestFrame::logException(kReadyOrders.name, error);
    }
    co_return orders;
}

// Each list is read by the orders screen's polls and tabs, its refresh button, the background
// order service and the look-ups after an action: one request of a list at a time, whoever asks.
OneRequestAtATime<OrderList>& newOrdersLane()
{
    // Built on the first call and kept until the program ends. Being static, it is the same lane
    // for every caller, which is what keeps their requests from running side by side.
    static OneRequestAtATime<OrderList> lane(&fetchNewOrders);
    return lane;
}

OneRequestAtATime<OrderList>& readyOrdersLane()
{
    static OneRequestAtATime<OrderList> lane(&fetchReadyOrders);
    return lane;
}

OneRequestAtATime<OrderList>& bareListLane(const Endpoint& endpoint)
{
    // One lane per path, made when its list is first asked for. The lane's function keeps a
    // reference to the endpoint, so callers must pass a row that lives as long as the program,
    // never a local copy.
    static std::map<QString, std::unique_ptr<OneRequestAtATime<OrderList>>> lanes;
    // operator[] creates an empty slot on the first call, which the test below fills. The
    // reference stays good when other lanes are added later, because a std::map does not move its
    // elements.
    std::unique_ptr<OneRequestAtATime<OrderList>>& lane = lanes[endpoint.path];
    if (!lane)
        lane = std::make_unique<OneRequestAtATime<OrderList>>(
            [&endpoint]() -> QCoro::Task<OrderList> { co_return co_await RequestSteps::readBareList(endpoint, &OrderModel::fromMap); });
    return *lane;
}

} // namespace

QCoro::Task<ReadResult<std::vector<OrderModel>>> ApiRequests::readNewOrders()
{
    return newOrdersLane().run();
}

// Uses the same lane as readNewOrders(), but through join() instead of run(), and keeps only the
// list: a poll does not learn why a read failed.
QCoro::Task<std::optional<std::vector<OrderModel>>> ApiRequests::pollNewOrders()
{
    return valueOf(newOrdersLane().join());
}

QCoro::Task<ReadResult<std::vector<OrderModel>>> ApiRequests::readReservedOrders()
{
    return bareListLane(kReservedOrders).run();
}

QCoro::Task<ReadResult<std::vector<OrderModel>>> ApiRequests::readInProgressOrders()
{
    return bareListLane(kInProgressOrders).run();
}

// Has a lane of its own, not one from bareListLane, because fetchReadyOrders logs a refused status
// itself.
QCoro::Task<ReadResult<std::vector<OrderModel>>> ApiRequests::readReadyOrders()
{
    return readyOrdersLane().run();
}

QCoro::Task<ReadResult<std::vector<OrderModel>>> ApiRequests::readTreatedOrders()
{
    return bareListLane(kTreatedOrders).run();
}

// The five methods from here on reduce a read to its value. A caller that must tell a refusal from
// a missing reply has to use the matching read method, whose ReadResult carries the failure.
QCoro::Task<std::optional<std::vector<OrderModel>>> ApiRequests::newOrdersRequest()
{
    return valueOf(readNewOrders());
}

QCoro::Task<std::optional<std::vector<OrderModel>>> ApiRequests::getReservedOrders()
{
    return valueOf(readReservedOrders());
}

QCoro::Task<std::optional<std::vector<OrderModel>>> ApiRequests::inProgressOrdersRequest()
{
    return valueOf(readInProgressOrders());
}

QCoro::Task<std::optional<std::vector<OrderModel>>> ApiRequests::readyOrdersRequest()
{
    return valueOf(readReadyOrders());
}

QCoro::Task<std::optional<std::vector<OrderModel>>> ApiRequests::treatedOrdersRequest()
{
    return valueOf(readTreatedOrders());
}

// ---- actions on an order -----------------------------------------------------------------------

QCoro::Task<SentWrite> ApiRequests::sendOrderAction(OrderAction action, QString orderId)
{
    const Endpoint* call = &kAccept;
    switch (action) {
    case OrderAction::accept: call = &kAccept; break;
    case OrderAction::reject: call = &kReject; break;
    case OrderAction::ready: call = &kReady; break;
    case OrderAction::delivered: call = &kDelivered; break;
    }
    // A copy, because the rows are const and shared, and because the time limit is taken anew for
    // each action.
    Endpoint endpoint = *call;
    endpoint.timeout = orderActionTimeLimit;
    QString segment;
    try {
        // Done before anything is sent: an id that cannot be made into a segment gives notSent,
        // which tells the caller that the order is unchanged and that there is no answer to look
        // up.
        segment = RequestFrame::segment(orderId);
    } catch (const std::exception& error) {
        RequestFrame::logException(endpoint.name, error);
        co_return SentWrite::notSent();
    }
    co_return co_await sendWrite(endpoint, segment, std::nullopt, &WriteReply::readTrue);
}

// ---- online catalogue and pause ----------------------------------------------------------------

QCoro::Task<std::optional<std::vector<ProductModel>>> ApiRequests::allProductsRequest()
{
    co_return co_await RequestSteps::fetchBareList(kAllProducts, &ProductModel::fromMap);
}

QCoro::Task<std::optional<std::vector<ProductModel>>> ApiRequests::allSupplementRequest()
{
    // Supplements are read into the same ProductModel as products. Only the endpoint and the text
    // of the logged error differ.
    co_return co_await RequestSteps::fetchBareList(kAllSupplements, &ProductModel::fromMap, {},
                                     RequestSteps::ReplyText::Declared, "Error in allExtraRequest: ");
}

// These two rows must stay below orderActionTimeLimit and saleSwitch(), which build them at
// start-up. Being const at namespace scope, they are still private to this source file.
const Endpoint kProductSwitch = saleSwitch("setOnOffProductRequest", "BeneficiarySales/MakeProductSellableOrNot");
const Endpoint kSupplementSwitch = saleSwitch("setOnOffSupplementRequest", "BeneficiarySales/MakeSupplementSellableOrNot");

namespace {

// The id is taken by value because the callers return this task without awaiting it: a reference
// to their parameter would be left dangling. The endpoint may be a reference since both rows live
// as long as the program.
QCoro::Task<SentWrite> sendSaleSwitch(const Endpoint& endpoint, QString productId)
{
    QString segment;
    try {
        segment = RequestFrame::segment(productId);
    } catch (const std::exception& error) {
        RequestFrame::logException(endpoint.name, error);
        co_return SentWrite::notSent();
    }
    co_return co_await sendWrite(endpoint, segment, std::nullopt, &WriteReply::readTrue);
}

} // namespace

QCoro::Task<SentWrite> ApiRequests::sendProductSwitch(QString productId)
{
    return sendSaleSwitch(kProductSwitch, std::move(productId));
}

QCoro::Task<SentWrite> ApiRequests::sendSupplementSwitch(QString productId)
{
    return sendSaleSwitch(kSupplementSwitch, std::move(productId));
}

QCoro::Task<std::optional<bool>> ApiRequests::getActivePOSRequest()
{
    co_return co_await runSwitch(kActivePos, {}, false);
}

// The request names neither a point of sale nor a wanted state, as it has no id and no body.
// getActivePOSRequest() is the call that reads the state.
QCoro::Task<SentWrite> ApiRequests::sendPosSwitch()
{
    co_return co_await sendWrite(kPosSwitch, {}, std::nullopt, &WriteReply::readTrue);
}

// ---- payouts -----------------------------------------------------------------------------------

QCoro::Task<ReadResult<std::vector<ReversalModel>>> ApiRequests::readPendingReversals()
{
    // Payout lists do not go through a lane, unlike the order lists: two callers at the same time
    // make two requests.
    return RequestSteps::readBareList(kPendingReversals, &ReversalModel::fromMap);
}

QCoro::Task<ReadResult<std::vector<ReversalModel>>> ApiRequests::readFinishedReversals()
{
    return RequestSteps::readBareList(kFinishedReversals, &ReversalModel::fromMap);
}

QCoro::Task<std::optional<std::vector<ReversalModel>>> ApiRequests::pendingReversalsRequest()
{
    return valueOf(readPendingReversals());
}

QCoro::Task<std::optional<std::vector<ReversalModel>>> ApiRequests::finishedReversalsRequest()
{
    return valueOf(readFinishedReversals());
}

QCoro::Task<SentWrite> ApiRequests::sendPayout(qint64 amount, std::optional<QString> payoutNumber)
{
    Json body = Json::object();
    body["ReversalAmount"] = amount;
    // The key is left out when no number was given. Only its presence is tested, so an empty text
    // would still be sent.
    if (payoutNumber)
        body["ReversalNumber"] = rec::json(*payoutNumber);
    // A 400 is a refusal like any 4xx, in the words its body carries.
    SentWrite sent = co_await sendWrite(kRequestReversal, {}, RequestFrame::jsonBody(body), [](const HttpReply& reply) -> std::variant<Json, WriteRefusal> {
        // A 200 is not yet a success: with the success flag false, the backend's message becomes
        // the reason of a refusal. With the flag true, the result is reduced to an object that
        // holds the message alone.
        const Json json = ReplyDecoder::declaredJson(reply);
        const ApiResponse answer = ApiResponse::fromJson(RequestFrame::expectObject(json));
        if (!answer.success)
            return WriteRefusal{answer.message};
        return Json{{"message", answer.message.toStdString()}};
    });
    // The standard sentence fills in only for a 401 that came without words. A 401 with a reason
    // keeps it, and a 400 with an empty reason stays empty.
    if (sent.verdict == SentWrite::Verdict::refused && sent.status == 401 && sent.reason.isEmpty())
        sent.reason = QStringLiteral("Session expirée, veuillez vous reconnecter");
    co_return sent;
}
