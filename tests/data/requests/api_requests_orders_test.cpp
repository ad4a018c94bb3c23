/*
 * Drives the requests of the orders, products, point-of-sale and payout screens against a scripted
 * backend. Reads give a list or a flag, or "nothing" when they fail; writes give an outcome: done,
 * refused with the backend's words, unknown, or not sent. The difference between the last three
 * runs through the tests, because a write that may have been carried out must not be reported as
 * refused. When an order action stays unknown, the order lists are read to find out where the
 * order is now. Time limits and the unauthorized signal are shared by the tests, so those that
 * change them also set them back.
 */
#include "app/data/requests/api_requests.h"
#include "app/data/requests/http_transport.h"

#include "app/data/local_storage.h"
#include "app/data/writes/order_action_look_up.h"
#include "app/data/requests/order_action_time_limit.h"
#include "app/data/requests/request_frame.h"
#include "app/data/storage_keys.h"
#include "app/utils/globals.h"
#include "support/backend_fixture.h"
#include "support/endpoint_table.h"
#include "support/fixtures.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/BeneficiarySales/");
const QString kProducts = QStringLiteral("https://tg.merchant-backend.test/api/Products/");
// Has to stay below kApi: constants of one file are initialised in the order they are written, and
// this one is put together when the program starts.
const QString kPayout = kApi + "BeneficiaryRequestsReversale";

// Shortens a list to its ids so that tables can hold the expected result as one text: two orders
// give "[S-1001,S-1002]", an empty list "[]", and a list that did not come "nothing".
QString orderIds(const std::optional<std::vector<OrderModel>>& orders)
{
    return describeList(orders, [](const OrderModel& o) { return o.saleid; });
}

QString productIds(const std::optional<std::vector<ProductModel>>& products)
{
    return describeList(products, [](const ProductModel& p) { return p.productId; });
}

// Uses the id of the payout request, so the two in the fixture read "[R-1,R-2]".
QString reversalIds(const std::optional<std::vector<ReversalModel>>& reversals)
{
    return describeList(reversals, [](const ReversalModel& r) { return r.beneficiaryReversalId; });
}

// The rows carry fixed arguments that other tests count on: S-1001 is one of the orders in the
// fixture, and the payout's number, 90000001, is the text the log is later searched for. The four
// order actions are one function with a different action, which decides the last part of the
// address.
std::vector<EndpointCase> endpoints()
{
    using A = ApiRequests;
    return {
        {"newOrdersRequest", "GET", kApi + "GetAllSalesStatusOrderByDescDate",
         [] { return orderIds(QCoro::waitFor(A::newOrdersRequest())); }},
        {"getReservedOrders", "GET", kApi + "GetAllLaterSalesStatusByDescDate",
         [] { return orderIds(QCoro::waitFor(A::getReservedOrders())); }},
        {"inProgressOrdersRequest", "GET", kApi + "GetAllSalesStatusOrderBeingProcessesByDescDate",
         [] { return orderIds(QCoro::waitFor(A::inProgressOrdersRequest())); }},
        {"readyOrdersRequest", "GET", kApi + "GetAllSalesStatusOrderReadyByDescDate",
         [] { return orderIds(QCoro::waitFor(A::readyOrdersRequest())); }},
        {"treatedOrdersRequest", "GET", kApi + "GetAllOtherSalesStatusByDescDate",
         [] { return orderIds(QCoro::waitFor(A::treatedOrdersRequest())); }},
        {"accept", "POST", kApi + "BeneficiaryAcceptOrder/S-1001",
         [] { return resultText(QCoro::waitFor(A::sendOrderAction(OrderAction::accept, "S-1001"))); }},
        {"reject", "POST", kApi + "BeneficiaryRefuseOrder/S-1001",
         [] { return resultText(QCoro::waitFor(A::sendOrderAction(OrderAction::reject, "S-1001"))); }},
        {"ready", "POST", kApi + "BeneficiaryOrderReady/S-1001",
         [] { return resultText(QCoro::waitFor(A::sendOrderAction(OrderAction::ready, "S-1001"))); }},
        {"delivered", "POST", kApi + "BeneficiaryConfirmUserReceivedOrder/S-1001",
         [] { return resultText(QCoro::waitFor(A::sendOrderAction(OrderAction::delivered, "S-1001"))); }},
        {"allProductsRequest", "GET", kProducts + "GetAllProducts",
         [] { return productIds(QCoro::waitFor(A::allProductsRequest())); }},
        {"allSupplementRequest", "GET", kProducts + "GetAllSupplements",
         [] { return productIds(QCoro::waitFor(A::allSupplementRequest())); }},
        {"sendProductSwitch", "POST", kApi + "MakeProductSellableOrNot/P-100",
         [] { return resultText(QCoro::waitFor(A::sendProductSwitch("P-100"))); }},
        {"sendSupplementSwitch", "POST", kApi + "MakeSupplementSellableOrNot/P-100",
         [] { return resultText(QCoro::waitFor(A::sendSupplementSwitch("P-100"))); }},
        {"getActivePOSRequest", "GET", kApi + "KnowIfPosInPauseOrNot",
         [] { return resultText(QCoro::waitFor(A::getActivePOSRequest())); }},
        {"sendPosSwitch", "POST", kApi + "MakePosInPauseOrNot",
         [] { return resultText(QCoro::waitFor(A::sendPosSwitch())); }},
        {"pendingReversalsRequest", "GET", kApi + "GetBeneficiaryReversalePedding",
         [] { return reversalIds(QCoro::waitFor(A::pendingReversalsRequest())); }},
        {"finishedReversalsRequest", "GET", kApi + "GetBeneficiaryReversaleFinishing",
         [] { return reversalIds(QCoro::waitFor(A::finishedReversalsRequest())); }},
        {"sendPayout", "POST", kPayout, [] { return resultText(QCoro::waitFor(A::sendPayout(15000, QStringLiteral("90000001")))); }},
    };
}

// Read once, before the tests start. It holds S-1001 and S-1002, on which the look-up table below
// relies.
const QByteArray kOrders = readFixture("orders/new_orders.json");
const QByteArray kReversals = readFixture("pos/reversals.json");
// The fixture is a single product; the brackets make it the list that the two product requests
// expect.
const QByteArray kProductList = "[" + readFixture("pos/product.json") + "]";

} // namespace

// Hands the table to the base class, through which the tests reach one row with operation(name) or
// all of them with operations().
class OrderRequestsTest : public EndpointTableTest {
protected:
    OrderRequestsTest() : EndpointTableTest(endpoints()) {}
};

// Two kinds of request: reads carry the session and an empty X-Tenant and must not have content
// headers; actions carry the content headers too, although the order, product and pause actions
// list no body keys. The payout stands apart: no X-Tenant at all, and a body with two keys.
TEST_F(OrderRequestsTest, EachOperationSendsItsVerbAddressHeadersAndBody)
{
    const std::pair<QByteArray, QByteArray> bearer{"Authorization", "Bearer tok-SECRET-session"};
    const std::pair<QByteArray, QByteArray> tenant{"X-Tenant", ""};
    const std::pair<QByteArray, QByteArray> json{"Content-Type", "application/json"};
    const std::pair<QByteArray, QByteArray> accept{"Accept", "application/json"};
    const std::vector<std::pair<QByteArray, QByteArray>> readHeaders{bearer, tenant};
    const std::vector<std::pair<QByteArray, QByteArray>> actionHeaders{bearer, tenant, json, accept};
    // Goes in the place of the headers that must be absent, so a read that starts to send one of
    // them fails.
    const std::vector<QByteArray> noContent{"Content-Type", "Accept"};
    const ExpectedRequestShape cases[] = {
        {"newOrdersRequest", readHeaders, noContent, {}},
        {"getReservedOrders", readHeaders, noContent, {}},
        {"inProgressOrdersRequest", readHeaders, noContent, {}},
        {"readyOrdersRequest", readHeaders, noContent, {}},
        {"treatedOrdersRequest", readHeaders, noContent, {}},
        {"accept", actionHeaders, {}, {}},
        {"reject", actionHeaders, {}, {}},
        {"ready", actionHeaders, {}, {}},
        {"delivered", actionHeaders, {}, {}},
        {"allProductsRequest", readHeaders, noContent, {}},
        {"allSupplementRequest", readHeaders, noContent, {}},
        {"sendProductSwitch", actionHeaders, {}, {}},
        {"sendSupplementSwitch", actionHeaders, {}, {}},
        {"getActivePOSRequest", readHeaders, noContent, {}},
        {"sendPosSwitch", actionHeaders, {}, {}},
        {"pendingReversalsRequest", readHeaders, noContent, {}},
        {"finishedReversalsRequest", readHeaders, noContent, {}},
        {"sendPayout", {bearer, json, accept}, {"X-Tenant"}, {"ReversalAmount", "ReversalNumber"}},
    };
    for (const ExpectedRequestShape& c : cases)
        ::expectSends(*backend, operation(c.name), c);
}

// An action is answered with a bare true or false. A false says no more than that, so it becomes
// "refused: " with no words after it. For the pause flag, false is an answer and null is none,
// hence "false" and "nothing".
TEST_F(OrderRequestsTest, SuccessRepliesGiveTheirRecordsOrFlags)
{
    const std::vector<ReplyCase> cases{
        {"newOrdersRequest", 200, kOrders, "[S-1001,S-1002]"},
        {"getReservedOrders", 200, "[]", "[]"},
        {"inProgressOrdersRequest", 200, kOrders, "[S-1001,S-1002]"},
        {"readyOrdersRequest", 200, kOrders, "[S-1001,S-1002]"},
        {"treatedOrdersRequest", 200, kOrders, "[S-1001,S-1002]"},
        {"accept", 200, "true", "done"},
        {"accept", 200, "false", "refused: "},
        {"reject", 200, "true", "done"},
        {"ready", 200, "true", "done"},
        {"delivered", 200, "false", "refused: "},
        {"sendProductSwitch", 200, "true", "done"},
        {"sendSupplementSwitch", 200, "false", "refused: "},
        {"sendPosSwitch", 200, "true", "done"},
        {"allProductsRequest", 200, kProductList, "[P-100]"},
        {"allSupplementRequest", 200, kProductList, "[P-100]"},
        {"getActivePOSRequest", 200, "false", "false"},
        {"getActivePOSRequest", 200, "null", "nothing"},
        {"pendingReversalsRequest", 200, kReversals, "[R-1,R-2]"},
        {"finishedReversalsRequest", 200, kReversals, "[R-1,R-2]"},
        {"sendPayout", 200, R"({"success":true,"message":"Demande envoyée","data":{"id":3}})", "done"},
    };
    expectResults(*backend, *logs, operations(), cases);
}

// Holds the reads only. A write that fails has to say whether it may have been carried out, which
// "nothing" cannot tell, so the writes have tests of their own below.
TEST_F(OrderRequestsTest, FailureRepliesGiveTheFailureValueAndApplyTheRule)
{
    struct Case {
        const char* name;
        const char* failure;
    } cases[] = {
        {"newOrdersRequest", "nothing"},          {"getReservedOrders", "nothing"},
        {"inProgressOrdersRequest", "nothing"},    {"readyOrdersRequest", "nothing"},
        {"treatedOrdersRequest", "nothing"},      {"allProductsRequest", "nothing"},
        {"allSupplementRequest", "nothing"},      {"getActivePOSRequest", "nothing"},
        {"pendingReversalsRequest", "nothing"},
        {"finishedReversalsRequest", "nothing"},
    };
    for (const Case& c : cases)
        expectFailureReplies(*backend, operation(c.name), Rule401::DropClear, QString::fromUtf8(c.failure), "true");
}

// One record that does not fit makes the whole list fail: an order with nothing but its saleid, or
// an amount given as the text "12". The log lines are compared as they stand, so a row follows its
// operation's wording: the supplements write allExtraRequest, and newOrdersRequest has no colon
// after its name.
TEST_F(OrderRequestsTest, MalformedRepliesGiveTheFailureValueAndTheOperationsErrorLine)
{
    const std::vector<ReplyCase> cases{
        {"newOrdersRequest", 200, "[1]", "nothing", "Error in newOrdersRequest "},
        {"getReservedOrders", 200, R"({"data":[]})", "nothing", "Error in getReservedOrders: "},
        {"inProgressOrdersRequest", 200, R"([{"saleid":"S-9"}])", "nothing", "Error in inProgressOrdersRequest: "},
        {"readyOrdersRequest", 200, "<html>", "nothing", "Error in readyOrdersRequest: "},
        {"treatedOrdersRequest", 200, "null", "nothing", "Error in treatedOrdersRequest: "},
        {"allProductsRequest", 200, "[1]", "nothing", "Error in allProductsRequest: "},
        {"allSupplementRequest", 200, "{}", "nothing", "Error in allExtraRequest: "},
        {"getActivePOSRequest", 200, "0", "nothing", "Error in getActivePOSRequest: "},
        {"pendingReversalsRequest", 200, R"([{"reversalAmount":"12"}])", "nothing",
         "Error in pendingReversalsRequest: "},
        {"finishedReversalsRequest", 200, "[1]", "nothing", "Error in finishedReversalsRequest: "},
    };
    expectResults(*backend, *logs, operations(), cases);
}

// First shows that an action the backend leaves hanging ends as unknown, then checks how the order
// lists settle such a case.
TEST_F(OrderRequestsTest, AnActionWithoutAnAnswerIsLookedUpInTheListsItMovesTheOrderBetween)
{
    using namespace std::chrono_literals;
    // Cut short so that the hanging call ends soon. The limit is a global, so it goes back to 30 s
    // before anything else is sent.
    orderActionTimeLimit = 200ms;
    backend->on("POST", kApi + "BeneficiaryAcceptOrder/S-1001").hang();
    EXPECT_EQ(resultText(QCoro::waitFor(ApiRequests::sendOrderAction(OrderAction::accept, "S-1001"))), "unknown") << "not a refusal";
    orderActionTimeLimit = 30s;

    const QString kNew = kApi + "GetAllSalesStatusOrderByDescDate";
    const QString kReserved = kApi + "GetAllLaterSalesStatusByDescDate";
    const QString kInProgress = kApi + "GetAllSalesStatusOrderBeingProcessesByDescDate";
    const QString kReady = kApi + "GetAllSalesStatusOrderReadyByDescDate";
    const QString kTreated = kApi + "GetAllOtherSalesStatusByDescDate";
    // The list `holding` holds S-1001 and S-1002, the others none (or none comes: status 500).
    const struct {
        const char* what;
        OrderAction action;
        QString orderId;
        QString holding;
        int othersStatus;
        WriteOutcome outcome;
    } cases[] = {
        {"accepted, in progress", OrderAction::accept, "S-1001", kInProgress, 200, WriteOutcome::done},
        {"accepted, reserved for later", OrderAction::accept, "S-1001", kReserved, 200, WriteOutcome::done},
        {"not accepted, still new", OrderAction::accept, "S-1001", kNew, 200, WriteOutcome::notDone},
        {"rejected", OrderAction::reject, "S-1001", kTreated, 200, WriteOutcome::done},
        {"not rejected, still in progress", OrderAction::reject, "S-1001", kInProgress, 200, WriteOutcome::notDone},
        {"ready", OrderAction::ready, "S-1001", kReady, 200, WriteOutcome::done},
        {"not ready", OrderAction::ready, "S-1001", kReserved, 200, WriteOutcome::notDone},
        {"collected", OrderAction::delivered, "S-1001", kTreated, 200, WriteOutcome::done},
        {"not collected", OrderAction::delivered, "S-1001", kReady, 200, WriteOutcome::notDone},
        {"still new while the other lists do not come", OrderAction::accept, "S-1001", kNew, 500, WriteOutcome::notDone},
        {"in progress while the other lists do not come", OrderAction::accept, "S-1001", kInProgress, 500, WriteOutcome::done},
        {"other orders only", OrderAction::accept, "S-9", kInProgress, 200, WriteOutcome::unknown},
        {"in a list the action neither leaves nor reaches", OrderAction::delivered, "S-1001", kNew, 200, WriteOutcome::unknown},
        {"no list comes", OrderAction::accept, "S-1001", QString(), 500, WriteOutcome::unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All five lists are scripted for each row, which also wipes the list that held the order
        // in the row before. The holding list comes after them, because the later script for an
        // address takes the place of the earlier one.
        for (const QString& list : {kNew, kReserved, kInProgress, kReady, kTreated})
            backend->on("GET", list).reply(c.othersStatus, c.othersStatus == 200 ? "[]" : "");
        if (!c.holding.isEmpty())
            backend->on("GET", c.holding).reply(200, kOrders);
        const WriteLookUp<OrderModel> held = QCoro::waitFor(lookUpOrderAction(c.action, c.orderId));
        // Compared as numbers, so that a failed check prints something readable.
        EXPECT_EQ(int(held.outcome), int(c.outcome));
        // Only a done outcome is held to bring the order along, so the record is not read for the
        // others.
        if (held.outcome == WriteOutcome::done) {
            EXPECT_EQ(held.record->saleid, c.orderId);
        }
    }
}

// The reply has no body here, and the line with the name and the status is written all the same.
TEST_F(OrderRequestsTest, TracedOperationsLogStatusRequestAndReply)
{
    const std::vector<TraceCase> cases{
        {"readyOrdersRequest", 503, "", {"readyOrdersRequest: 503"}},
    };
    expectLogLines(*backend, *logs, operations(), cases);
}


// Silence holds for a failing status only: a 200 with a malformed body does write an error line
// for both of these operations.
TEST_F(OrderRequestsTest, SilentOperationsWriteNoLineOnAFailureReply)
{
    for (const char* name : {"getActivePOSRequest", "newOrdersRequest"}) {
        const EndpointCase& o = operation(name);
        backend->on(o.method, o.address).reply(500, "{}");
        // Cleared last before the call, so any line found comes from the call itself.
        logs->clear();
        o.run();
        EXPECT_TRUE(logs->lines().isEmpty()) << name << ": " << logs->all().toStdString();
    }
}

TEST_F(OrderRequestsTest, PolledListsWriteNoLineWhenTheyCome)
{
    // The orders screen asks for them every few seconds; the orders name customers and drivers.
    for (const char* name : {"readyOrdersRequest", "newOrdersRequest"}) {
        const EndpointCase& o = operation(name);
        backend->on(o.method, o.address).reply(200, kOrders);
        logs->clear();
        // Makes sure the list came and could be read; without it a failing request that keeps
        // silent would pass as well.
        EXPECT_NE(o.run(), QStringLiteral("nothing")) << name;
        EXPECT_TRUE(logs->lines().isEmpty()) << name << ": " << logs->all().toStdString();
    }
}

// A payout request's outcome as the write pipeline reads it: the backend's refusal in its words, a
// 401 that says none in the session's words; whatever did not answer leaves it unknown. Its log
// lines never carry the payout number nor the backend's reply.
TEST_F(OrderRequestsTest, PayoutRequestAnswersEveryOutcome)
{
    // A 400 or 401 is the backend's own answer, so it is a refusal. A 502 is unknown even with a
    // message in its body, and so are a 500 with a page and a 200 of the wrong kind, such as
    // success given as "yes": the payout may have been filed. An object without success counts as
    // a refusal with no words. Both 401 rows drop the stored session, whether or not they carry a
    // message.
    struct Case {
        int status;
        QByteArray body;
        const char* answer;
        bool dropsSession;
    } cases[] = {
        {200, R"({"success":true,"message":"Demande envoyée"})", "done", false},
        {200, R"({})", "refused: ", false},
        {400, R"({"success":false,"message":"Solde insuffisant"})", "refused: Solde insuffisant", false},
        {401, R"({"message":"expired"})", "refused: expired", true},
        {401, "", "refused: Session expirée, veuillez vous reconnecter", true},
        {502, R"({"message":"gateway"})", "unknown", false},
        {500, "<html>", "unknown", false},
        {200, "[true]", "unknown", false},
        {200, R"({"success":"yes"})", "unknown", false},
    };
    for (const Case& c : cases) {
        // Stored for each row, so that finding it gone afterwards means this reply dropped it.
        QCoro::waitFor(LocalStorage(StorageKeys::authData).setData(QStringLiteral(R"({"isSuccess":true})")));
        // Lets one check serve all rows: where a drop is expected the signal starts lowered and
        // has to be raised, elsewhere it starts raised and has to stay so.
        unauthorized().setValue(!c.dropsSession); // raised by a drop, never lowered
        backend->on("POST", kPayout).reply(c.status, c.body);
        logs->clear();
        EXPECT_EQ(operation("sendPayout").run(), QString::fromUtf8(c.answer)) << c.status << " " << c.body.toStdString();
        EXPECT_TRUE(unauthorized().value()) << c.status;
        EXPECT_EQ(QCoro::waitFor(LocalStorage(StorageKeys::authData).getData()).isValid(), !c.dropsSession) << c.status;
        EXPECT_FALSE(logs->contains("90000001")) << c.status << ": " << logs->all().toStdString();
        // Every text contains the empty one, so a row without a body would fail this check for no
        // reason.
        if (!c.body.isEmpty()) {
            EXPECT_FALSE(logs->contains(QString::fromUtf8(c.body))) << c.status << ": " << logs->all().toStdString();
        }
    }

    // A backend that only answers late may have filed it.
    backend->on("POST", kPayout).hang();
    HttpTransport::defaultTimeLimit = std::chrono::milliseconds(300);
    // The answer is kept in a variable so that the shared time limit can be put back before
    // anything is checked.
    const QString late = operation("sendPayout").run();
    HttpTransport::defaultTimeLimit = HttpTransport::kDefaultTimeLimit;
    EXPECT_EQ(late, "unknown");

    // A connection that is refused means nothing reached the backend. The outcome is "not sent"
    // and not "unknown", so asking again cannot file the payout twice.
    backend->refuse(QStringLiteral("tg.merchant-backend.test"));
    EXPECT_EQ(operation("sendPayout").run(), "not sent");
    // The log was last cleared in the loop's final round, so this covers the late and the refused
    // request too.
    EXPECT_FALSE(logs->contains("90000001"));
}

// Without a number the key is left out, not sent as null; comparing the whole body shows it, since
// an extra key would make the two differ.
TEST_F(OrderRequestsTest, PayoutRequestSendsItsNumberOnlyWhenGiven)
{
    backend->on("POST", kPayout).reply(200, R"({"success":true,"message":""})");
    QCoro::waitFor(ApiRequests::sendPayout(15000, QStringLiteral("90000001")));
    EXPECT_EQ(backend->lastRequest().json(),
              nlohmann::ordered_json::parse(R"({"ReversalAmount":15000,"ReversalNumber":"90000001"})"));
    QCoro::waitFor(ApiRequests::sendPayout(2500, std::nullopt));
    EXPECT_EQ(backend->lastRequest().json(), nlohmann::ordered_json::parse(R"({"ReversalAmount":2500})"));
}

// What the backend did with a write is told only by its own answer: a gateway's answer leaves it
// unknown, a request that never left is known not carried out, and a payout whose answer did not
// come says so.
TEST_F(OrderRequestsTest, AGatewaysAnswerLeavesAWriteUnknownAndARequestThatNeverLeftIsNotCarriedOut)
{
    // Both kinds of write are put through each status, because order actions and payouts have
    // different replies and must still agree on what a gateway's answer means.
    for (const int status : {502, 503, 504}) {
        backend->on("POST", kApi + "BeneficiaryAcceptOrder/S-1001").reply(status, "");
        EXPECT_EQ(resultText(QCoro::waitFor(ApiRequests::sendOrderAction(OrderAction::accept, "S-1001"))), "unknown") << status;
        backend->on("POST", kPayout).reply(status, "");
        EXPECT_EQ(resultText(QCoro::waitFor(ApiRequests::sendPayout(500, std::nullopt))), "unknown") << status;
    }
    // The contrast to the loop above: the same request, but a 400 with the backend's own words is
    // a definite refusal.
    backend->on("POST", kPayout).reply(400, R"({"success":false,"message":"Solde insuffisant"})");
    EXPECT_EQ(resultText(QCoro::waitFor(ApiRequests::sendPayout(500, std::nullopt))), "refused: Solde insuffisant");
    // Refuses the host as a whole, so both writes below meet it without a script of their own.
    backend->refuse(QStringLiteral("tg.merchant-backend.test"));
    EXPECT_EQ(resultText(QCoro::waitFor(ApiRequests::sendOrderAction(OrderAction::accept, "S-1001"))), "not sent");
    EXPECT_EQ(resultText(QCoro::waitFor(ApiRequests::sendPayout(500, std::nullopt))), "not sent");
    // Leaves the shared signal lowered for whatever test runs next.
    unauthorized().setValue(false);
}
