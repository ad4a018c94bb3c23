/*
 * Runs the ticketing requests against a test backend and checks what they send, what they make of
 * each reply and what they log. endpoints() is the shared table: a name, a verb, an address and a
 * closure that runs the request and turns its result into a short text. A test looks an entry up
 * with operation(name), prepares a reply for its address on backend, runs the closure and compares
 * the text. Reads end in their records or "nothing"; the two writes end in a verdict that also
 * tells refused, not sent and unknown apart.
 */
#include "app/data/requests/ticketing_requests.h"

#include "app/data/local_storage.h"
#include "app/data/requests/request_frame.h"
#include "app/data/storage_keys.h"
#include "app/utils/globals.h"
#include "support/backend_fixture.h"
#include "support/endpoint_table.h"
#include "support/fixtures.h"

#include <qcoro/qcorotask.h>

#include <functional>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/BeneficiarySales/");

// The order sold: its own total (30000) is replaced by the one the sale is made for.
TicketOrderModel ticketOrder()
{
    // 30000 differs from the 25000 that the endpoint table passes to sendTicketSale, so a body
    // with TotalAmount 25000 proves that the argument was sent and not the order's own total.
    return TicketOrderModel(rec::Number(30000), {{"TT-1", 2}, {"TT-2", 1}});
}

// Fills in the fields that the expected sale body is built from. Two of them go out twice: the
// phone number as TransactionPhoneNumber and Number, the code as codeOtp and CodeOtp.
// PaidMode::cardOrMobileMoney goes out as 3.
DirectPaymentModel mobileMoney()
{
    DirectPaymentModel p;
    p.reference = QStringLiteral("PAY-1");
    p.serviceProviderId = 4;
    p.operatorName = QStringLiteral("Flooz");
    p.transactionPhoneNumber = QStringLiteral("90000001");
    p.paidMode = PaidMode::cardOrMobileMoney;
    p.codeOtp = QStringLiteral("otp-SECRET-4821");
    return p;
}

// Sets nothing but the mode, so the body of a cash sale must leave the payment keys out altogether
// instead of sending them empty; only PaidMode, 1 here, joins the total and the tickets.
DirectPaymentModel cash()
{
    DirectPaymentModel p;
    p.paidMode = PaidMode::cash;
    return p;
}

VerifyEventTicketModel scanned()
{
    return VerifyEventTicketModel{QStringLiteral("TSL-QR-0001"), QStringLiteral("T-3"), QStringLiteral("caisse1")};
}

// Puts a detail into one comparable text: the total, a space, then the ticket references joined by
// commas, as in "20000 TSL-QR-0001,TSL-QR-0002". No detail becomes "nothing", the same word the
// failure tests expect from the reads that return lists.
QString saleDetail(const std::optional<TicketOrderDetailModel>& detail)
{
    if (!detail)
        return QStringLiteral("nothing");
    QStringList references;
    for (const TicketOrderDetailItemModel& ticket : *detail->salesEventTickets)
        references << ticket.reference;
    return detail->totalAmount.toString() + QLatin1Char(' ') + references.join(QLatin1Char(','));
}

// Each name is the key for operation(name), and its start matters: the failure test loops over the
// whole table and takes a name starting with "send" as a write, any other as a read. Ids such as
// EV-1 stand both in the address and in the call, so the two must be changed together.
std::vector<EndpointCase> endpoints()
{
    return {
        {"getEvents", "GET", kApi + "GetBeneficiaryEvents",
         [] { return describeList(QCoro::waitFor(TicketingRequests::readEvents()).value, [](const EventModel& e) { return e.name; }); }},
        {"getEventTickets", "GET", kApi + "GetEventTickets/EV-1",
         [] {
             return describeList(QCoro::waitFor(TicketingRequests::getEventTickets("EV-1")),
                                 [](const TicketModel& t) { return t.name; });
         }},
        {"sendTicketSale", "POST", kApi + "PostSalesTicket",
         [] { return resultText(QCoro::waitFor(TicketingRequests::sendTicketSale(ticketOrder(), rec::Number(25000), mobileMoney()))); }},
        {"sendTicketCheckIn", "POST", kApi + "ValidedEventTicket",
         [] { return resultText(QCoro::waitFor(TicketingRequests::sendTicketCheckIn(scanned()))); }},
        {"getTicketSales", "GET", kApi + "GetAllSalesByDescDate",
         [] {
             return describeList(QCoro::waitFor(TicketingRequests::getTicketSales()),
                                 [](const TicketOrderHistoryModel& s) { return s.reference; });
         }},
        {"getTicketSaleDetails", "GET", kApi + "GetBeneficiarySalesDetail/TS-1",
         [] { return saleDetail(QCoro::waitFor(TicketingRequests::getTicketSaleDetails("TS-1"))); }},
        {"getScannedTickets", "GET", kApi + "GetAllTicketValidated",
         [] {
             return describeList(QCoro::waitFor(TicketingRequests::getScannedTickets()),
                                 [](const TicketOrderDetailItemModel& t) { return t.reference; });
         }},
        {"getStatisticsTicketsByEvent", "GET", kApi + "GetAllTicketDetailsByEvent/EV-1",
         [] {
             return describeList(QCoro::waitFor(TicketingRequests::getStatisticsTicketsByEvent("EV-1")),
                                 [](const StatisticsTicketModel& s) { return s.name; });
         }},
        {"getStatisticsEvents", "GET",
         kApi, // the controller path alone, with its slash
         [] {
             return describeList(QCoro::waitFor(TicketingRequests::getStatisticsEvents()),
                                 [](const StatisticsEventModel& e) { return e.name; });
         }},
    };
}

// kScanned is cut out of kSaleDetail, so the order of these two definitions matters: within one
// source file such globals are initialised from top to bottom. A fixture that does not parse or
// has no salesEventTickets throws during this start-up and ends the program, not just one test.
const QByteArray kSaleDetail = readFixture("ticketing/sale_detail.json");
const QByteArray kScanned = Json(Json::parse(kSaleDetail.toStdString()).at("salesEventTickets")).dump().c_str();

} // namespace

class TicketingRequestsTest : public EndpointTableTest {
protected:
    TicketingRequestsTest() : EndpointTableTest(endpoints()) {}
};

TEST_F(TicketingRequestsTest, EachOperationSendsItsVerbAddressHeadersAndBody)
{
    const std::pair<QByteArray, QByteArray> bearer{"Authorization", "Bearer tok-SECRET-session"};
    const std::vector<std::pair<QByteArray, QByteArray>> postHeaders{
        bearer, {"X-Tenant", ""}, {"Content-Type", "application/json"}, {"Accept", "application/json"}};
    const std::vector<QByteArray> bearerOnly{"X-Tenant", "Content-Type", "Accept"};
    // The table runs the sale with mobileMoney(), which is why its list of body keys includes the
    // payment ones; a cash sale sends fewer. The reads have an empty list because they carry no
    // body.
    const ExpectedRequestShape cases[] = {
        {"getEvents", {bearer}, bearerOnly, {}},
        {"getEventTickets", {bearer}, bearerOnly, {}},
        {"sendTicketSale",
         postHeaders,
         {},
         {"TotalAmount", "SalesEventTickets", "Reference", "ServiceProviderId", "Operator", "TransactionPhoneNumber",
          "Number", "codeOtp", "CodeOtp", "PaidMode"}},
        {"sendTicketCheckIn", postHeaders, {}, {"Reference", "TerminalId", "Merchand"}},
        {"getTicketSales", {bearer}, bearerOnly, {}},
        {"getTicketSaleDetails", {bearer}, bearerOnly, {}},
        {"getScannedTickets", {bearer}, bearerOnly, {}},
        {"getStatisticsTicketsByEvent", {bearer}, bearerOnly, {}},
        {"getStatisticsEvents", {bearer}, bearerOnly, {}},
    };
    for (const ExpectedRequestShape& c : cases)
        ::expectSends(*backend, operation(c.name), c);
}

TEST_F(TicketingRequestsTest, SuccessRepliesGiveTheirRecords)
{
    // For the two writes status 200 settles nothing by itself: the success flag in the body
    // separates "done" from "refused", and the text of a refusal ends in the backend's message.
    const std::vector<ReplyCase> cases{
        {"getEvents", 200, readFixture("ticketing/events.json"), "[Nuit du Jazz,Festival]"},
        {"getEventTickets", 200, readFixture("ticketing/ticket_types.json"), "[VIP,Standard]"},
        {"sendTicketSale", 200, R"({"success":true,"message":"Vente effectuée","data":[]})", "done"},
        {"sendTicketSale", 200, R"({"success":false,"message":"Stock épuisé"})", "refused: Stock épuisé"},
        {"sendTicketCheckIn", 200, R"({"success":true,"message":"Bienvenue","validationCount":1})", "done"},
        {"sendTicketCheckIn", 200, R"({"success":false,"message":"Déjà scanné","validationCount":2})",
         "refused: Déjà scanné"},
        {"getTicketSales", 200, readFixture("ticketing/ticket_sales.json"), "[VT-0001,VT-0002]"},
        {"getTicketSaleDetails", 200, kSaleDetail, "20000 TSL-QR-0001,TSL-QR-0002"},
        {"getScannedTickets", 200, kScanned, "[TSL-QR-0001,TSL-QR-0002]"},
        {"getStatisticsTicketsByEvent", 200, readFixture("ticketing/ticket_statistics.json"), "[VIP,Standard]"},
        {"getStatisticsEvents", 200, readFixture("ticketing/events.json"), "[Nuit du Jazz,Festival]"},
    };
    expectResults(*backend, *logs, operations(), cases);
}

TEST_F(TicketingRequestsTest, EventsAndTicketTypesAreReadFromTheRepairedText)
{
    // UTF-8 read as Latin-1 somewhere before the reply was written.
    const QByteArray doubled = QString::fromLatin1(QStringLiteral("[{\"id\":\"E\",\"name\":\"Soirée "
                                                                  "Café\",\"imagesUrls\":[],\"eventHour\":\"20:00\"}]")
                                                       .toUtf8())
                                   .toUtf8();
    // é is C3 A9 in UTF-8; read as Latin-1 that is Ã©, which encodes again as C3 83 C2 A9. These
    // two operations must undo the second encoding and give Soirée Café.
    for (const char* name : {"getEvents", "getEventTickets"}) {
        backend->on(operation(name).method, operation(name).address).reply(200, doubled);
        EXPECT_EQ(operation(name).run(), "[Soirée Café]") << name;
    }
    // Here the reply holds the characters Ã© themselves, the same four bytes as above.
    // getTicketSales must leave them alone, so moving the repair into a step shared by all reads
    // would break this expectation.
    backend->on("GET", operation("getTicketSales").address).reply(200, R"([{"reference":"VT-Ã©"}])");
    EXPECT_EQ(operation("getTicketSales").run(), "[VT-Ã©]") << "the others keep the declared text";
}

TEST_F(TicketingRequestsTest, FailureRepliesGiveNothingAndApplyTheRule)
{
    for (const EndpointCase& o : operations()) {
        const bool write = QByteArray(o.name).startsWith("send");
        if (!write) {
            expectFailureReplies(*backend, o, Rule401::DropClear, QStringLiteral("nothing"),
                                 R"({"success":true,"message":"x"})");
            continue;
        }
        // A write refused by a 4xx was not carried out, in the backend's words; after a 5xx it may have been.
        QCoro::waitFor(LocalStorage(StorageKeys::authData).setData(QStringLiteral(R"({"token":"t"})")));
        // The prepared body says success:true, yet a 401 gives "refused: x" and a 500 gives
        // "unknown": the status outweighs the flag, and only the refusal passes on the message x.
        expectFailureRule(*backend, o, 401, Rule401::DropClear, QStringLiteral("refused: x"), R"({"success":true,"message":"x"})");
        QCoro::waitFor(LocalStorage(StorageKeys::authData).setData(QStringLiteral(R"({"token":"t"})")));
        expectFailureRule(*backend, o, 500, Rule401::DropClear, QStringLiteral("unknown"), R"({"success":true,"message":"x"})");
    }
}

TEST_F(TicketingRequestsTest, MalformedRepliesGiveNothingAndTheOperationsErrorLine)
{
    // Each reply has status 200 but a wrong form, such as an object where a list is due, success
    // as the text "true" or a fraction for sharedQuantity. The writes end in "unknown" and not in
    // "refused", since an unreadable answer does not tell whether the sale or check-in was stored.
    // The log texts are matched as spelled, so a changed message must be changed here too.
    const std::vector<ReplyCase> cases{
        {"getEvents", 200, R"({"data":[]})", "nothing", "Error in getEvents: "},
        {"getEventTickets", 200, "[1]", "nothing", "Error ingetEventTicketss: "},
        // A sale is a write: its reply is read where every write's is, and says so.
        {"sendTicketSale", 200, "[]", "unknown", "A write's success reply does not read (POST https://tg.merchant-backend.test/api/BeneficiarySales/PostSalesTicket)"},
        {"sendTicketSale", 200, R"({"success":"true","message":"ok"})", "unknown",
         "A write's success reply does not read (POST https://tg.merchant-backend.test/api/BeneficiarySales/PostSalesTicket)"},
        {"sendTicketCheckIn", 200, "<html>", "unknown",
         "A write's success reply does not read (POST https://tg.merchant-backend.test/api/BeneficiarySales/ValidedEventTicket)"},
        {"getTicketSales", 200, "{}", "nothing", "Error in ingetTicketSales: "},
        {"getTicketSaleDetails", 200, R"({"totalAmount":1})", "nothing", "Error in getTicketSaleDetails: "},
        {"getScannedTickets", 200, R"([{"sharedQuantity":1.5}])", "nothing", "Error in getScannedTickets: "},
        {"getStatisticsTicketsByEvent", 200, "null", "nothing", "Error in getStatisticsTicketsByEvent: "},
        {"getStatisticsEvents", 200, "[\"EV-1\"]", "nothing", "Error in getStatisticsEvents: "},
    };
    expectResults(*backend, *logs, operations(), cases);
}

TEST_F(TicketingRequestsTest, TicketSaleSendsTheCurrentOrderWithTheTotalAndThePayment)
{
    struct Case {
        const char* name;
        DirectPaymentModel payment;
        Json body;
    } cases[] = {
        {"mobile money", mobileMoney(),
         Json::parse(
             R"({"TotalAmount":25000,"SalesEventTickets":[{"EventTicketId":"TT-1","Quantity":2},
            {"EventTicketId":"TT-2","Quantity":1}],"Reference":"PAY-1","ServiceProviderId":4,"Operator":"Flooz",
            "TransactionPhoneNumber":"90000001","Number":"90000001","codeOtp":"otp-SECRET-4821",
            "CodeOtp":"otp-SECRET-4821","PaidMode":3})")},
        {"cash", cash(),
         Json::parse(
             R"({"TotalAmount":25000,"SalesEventTickets":[{"EventTicketId":"TT-1","Quantity":2},
            {"EventTicketId":"TT-2","Quantity":1}],"PaidMode":1})")},
    };
    backend->on("POST", operation("sendTicketSale").address).reply(200, R"({"success":true,"message":""})");
    for (const Case& c : cases) {
        logs->clear();
        QCoro::waitFor(TicketingRequests::sendTicketSale(ticketOrder(), rec::Number(25000), c.payment));
        EXPECT_EQ(backend->lastRequest().json(), c.body) << c.name;
        // ordered_json keeps its keys in the order they were added, also after erase, so dump()
        // gives the logged text only while the request adds its keys in this same order. Both
        // spellings of the code have to stay out of the log, though both are sent.
        Json logged = c.body;
        logged.erase("codeOtp");
        logged.erase("CodeOtp");
        EXPECT_TRUE(logs->lines().contains(QString::fromStdString(logged.dump())))
            << c.name << ": the body without its codes";
    }
}

TEST_F(TicketingRequestsTest, TicketCheckLogsItsBodyBeforeSending)
{
    // No connection is made, so the body in the log cannot depend on an answer. The run ends as
    // "not sent", which is firmer than "unknown": the backend cannot hold this check-in.
    backend->refuse(QStringLiteral("tg.merchant-backend.test"));
    EXPECT_EQ(operation("sendTicketCheckIn").run(), "not sent");
    EXPECT_TRUE(logs->lines().contains(R"({"Reference":"TSL-QR-0001","TerminalId":"T-3","Merchand":"caisse1"})"));
    EXPECT_TRUE(logs->contains("Error in verifyTicket: "));
}

// What became of a ticket sale or a check-in is told by the backend's own answer only: answered
// successful, it was carried out; answered unsuccessful, or refused by a 4xx, it was not, in the
// backend's words; never sent (the host refused the connection), it was not
// carried out; any other ending (a server error, which may follow a stored write, a gateway's
// answer, a closed connection, a page that does not read) leaves it unknown: the backend may hold it.
TEST_F(TicketingRequestsTest, ATicketWriteIsUnknownUntilAnAnswerTellsAndKnownNotSentWhenItNeverLeft)
{
    // Folds four verdicts into three outcomes: a refusal and a request that never left both mean
    // notDone. With no default branch, a compiler that warns about switches can point out a new
    // verdict; until handled, it would count as unknown.
    const auto outcomeOf = [](const SentWrite& sent) {
        switch (sent.verdict) {
        case SentWrite::Verdict::done: return WriteOutcome::done;
        case SentWrite::Verdict::refused:
        case SentWrite::Verdict::notSent: return WriteOutcome::notDone;
        case SentWrite::Verdict::unknown: break;
        }
        return WriteOutcome::unknown;
    };
    const struct {
        const char* name;
        QString address;
        std::function<WriteOutcome()> send;
    } writes[] = {
        {"sale", operation("sendTicketSale").address,
         [&] { return outcomeOf(QCoro::waitFor(TicketingRequests::sendTicketSale(ticketOrder(), rec::Number(30000), cash()))); }},
        {"check-in", operation("sendTicketCheckIn").address, [&] { return outcomeOf(QCoro::waitFor(TicketingRequests::sendTicketCheckIn(scanned()))); }},
    };
    const struct {
        const char* name;
        std::function<void(Route&)> end;
        WriteOutcome outcome;
    } endings[] = {
        {"answered successful", [](Route& route) { route.reply(200, R"({"success":true,"message":"Vente enregistrée"})"); },
         WriteOutcome::done},
        {"answered unsuccessful", [](Route& route) { route.reply(200, R"({"success":false,"message":"Stock épuisé"})"); },
         WriteOutcome::notDone},
        {"a refusal", [](Route& route) { route.reply(400, R"({"message":"Événement clos"})"); }, WriteOutcome::notDone},
        {"a server error", [](Route& route) { route.reply(500, R"({"message":"Internal error"})"); }, WriteOutcome::unknown},
        {"a gateway's answer", [](Route& route) { route.reply(503, ""); }, WriteOutcome::unknown},
        {"a closed connection", [](Route& route) { route.closeWithoutAnswer(); }, WriteOutcome::unknown},
        {"a proxy's page", [](Route& route) { route.reply(200, "<html>Proxy</html>", "text/html"); }, WriteOutcome::unknown},
    };
    for (const auto& write : writes) {
        for (const auto& ending : endings) {
            SCOPED_TRACE(std::string(write.name) + ": " + ending.name);
            // The route is set before the send, which waits for the answer. Both writes meet all
            // seven endings, and each round gives the address a new one in place of the last.
            ending.end(backend->on("POST", write.address));
            EXPECT_EQ(write.send(), ending.outcome);
        }
    }
    // Refusing comes last because it holds for the whole host: done earlier, it would turn the
    // prepared endings above into "not sent".
    backend->refuse(QStringLiteral("tg.merchant-backend.test"));
    for (const auto& write : writes)
        EXPECT_EQ(write.send(), WriteOutcome::notDone) << write.name << ": never left";
}
