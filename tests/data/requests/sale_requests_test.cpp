/*
 * Runs the sale requests against a fake backend and checks what they send, how they read replies
 * and what they log. A table pairs an operation's name with its verb, its address and a closure
 * that runs it and turns the outcome into a short text such as "done", "refused: ..." or
 * "unknown". A test sets the reply for an address, runs the operation, then compares that text,
 * the last request or the captured log. The reply time limit and the folder of the cancellation
 * log are global, so the fixture sets or restores them around a test. Cancellations of recorded
 * sales have their own tests at the end, with the file log they write.
 */
#include "app/data/requests/sale_requests.h"

#include "app/data/requests/sale_cancellation_log.h"
#include "app/data/writes/pending_sale_edit_write.h"
#include "app/data/writes/sale_cancellation_write.h"
#include "app/utils/globals.h"
#include "support/endpoint_table.h"
#include "support/fixtures.h"
#include "support/json_cases.h"
#include "support/record_asserts.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using rec::Json;
using namespace std::chrono_literals;


namespace {

// Has to stay above the addresses built from it: objects at namespace scope in one file are
// initialised in the order they are defined.
const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kCreateAddress = kApi + "BeneficiaireTransaction/CreateTransaction";
const QString kCancelAddress = kApi + "BeneficiaireTransaction/CancelTransaction";
// The reference at the end of the path must match the one the tests pass to the search, otherwise
// the reply set for this address is not the one served.
const QString kSearchAddress = kApi + "BeneficiaireTransaction/SearchSaleByReference/48151623";
const QString kSaleByIdAddress = kApi + "TransactionsDays/GetSaleTransaction/S-1";
const QString kTaxesAddress = kApi + "BeneficiarysTaxes/GetBeneficiarysTaxes";
// A tax list that reads well and gives "[TVA]". Its taxeValue is a number; the same value in
// quotes is tested further down as a reply that does not read.
const QByteArray kTaxes = R"([{"code":"TVA","label":"TVA","isFixAmount":false,"taxeValue":18,"isApply":true}])";

// Sets four fields and leaves the rest at their defaults, which the expected bodies then show:
// IsFromPos true, PromoPrice null, WithConsigne false.
SaleProduct juiceLine()
{
    SaleProduct line;
    line.productId = QStringLiteral("P-1");
    line.name = QStringLiteral("Jus de bissap");
    line.quantity = 2;
    line.productAmount = 250;
    return line;
}

// The amount is that of its one line, 2 x 250 = 500. No number is set, so the Number in the body
// comes from the payment, and the otp differs from the payment's so that a body shows which code
// went under which key.
CreateTransactionModel mobileMoneySale()
{
    CreateTransactionModel sale;
    sale.beneficiaryId = QStringLiteral("B-7");
    sale.transactionTypeCode = QStringLiteral("01");
    sale.amount = 500;
    sale.method = QStringLiteral("MobileMoney");
    sale.otp = QStringLiteral("otp-SECRET-0");
    sale.storageLocationId = QStringLiteral("S-1");
    sale.salesProducts = {juiceLine()};
    return sale;
}

// Its phone number is expected under two keys, TransactionPhoneNumber and Number, and its code
// under codeOtp and CodeOtp.
DirectPaymentModel phonePayment()
{
    DirectPaymentModel payment;
    payment.transactionPhoneNumber = QStringLiteral("91000000");
    payment.codeOtp = QStringLiteral("otp-SECRET-1");
    return payment;
}

QByteArray fixture(const char* name)
{
    return readFixture(QString::fromLatin1(name));
}

// Puts another id into the recorded sale, so that one fixture can stand for the sale asked for
// (S-1) or for a different one (S-2).
QByteArray saleHistory(const char* saleId)
{
    Json sale = rec::parse(fixture("pos/sale_history_reply.json"));
    sale["SaleId"] = saleId;
    return rec::dumpUtf8(sale);
}

// The detail is parsed before it goes in, so it nests as an object and not as a quoted string.
// Both keys are parameters because the tests send them in camelCase and in PascalCase.
QByteArray withDetail(const char* flagKey, const char* detailKey, const QByteArray& detail)
{
    Json reply = Json::object();
    reply[flagKey] = true;
    reply[detailKey] = rec::parse(detail);
    return rec::dumpUtf8(reply);
}

// The offline uploader's sale request as it reads: "found: <the answer>" (whatever its isSuccess:
// the uploader reads it), else the write's verdict.
QString queuedText(const SentWrite& sent)
{
    // Here "done" means that an answer was read, not that the sale was accepted: a reply with
    // isSuccess false still gives "found: refused: Solde insuffisant".
    if (sent.verdict == SentWrite::Verdict::done)
        return QStringLiteral("found: ") + resultText(TransactionResponseModel::fromMap(sent.record));
    return textOf(sent);
}

// The name is the key by which the tests pick a row. Verb and address serve twice: as the request
// expected and as the route on which the fake backend replies. The closures build a new request at
// each run and wait for its end, so a row can be run again with another reply.
std::vector<EndpointCase> endpoints()
{
    return {
        {"sendSale", "POST", kCreateAddress,
         [] { return awaitedText(SaleRequests::sendSale(mobileMoneySale(), phonePayment())); }},
        {"sendQueuedSale", "POST", kCreateAddress,
         [] { return queuedText(QCoro::waitFor(SaleRequests::sendQueuedSale(mobileMoneySale(), phonePayment()))); }},
        {"sendCashIn", "POST", kApi + "BeneficiaireTransaction/CashInSale",
         [] {
             // The missing loyalty card and the empty payment reference both have to stay out of
             // the body, which the expected JSON for this row shows.
             return awaitedText(SaleRequests::sendCashIn("S-1", 7500.0, false, std::nullopt, QStringLiteral("Cash"),
                                                     QString(), QStringLiteral("03")));
         }},
        {"getSaleById", "GET", kSaleByIdAddress, [] { return awaitedText(SaleRequests::getSaleById("S-1")); }},
        {"searchSaleByReference", "GET", kSearchAddress,
         [] { return awaitedText(SaleRequests::searchSaleByReference("48151623")); }},
        {"sendPendingSaleCancellation", "POST", kApi + "BeneficiaireTransaction/CancelPendingSale",
         [] { return awaitedText(SaleRequests::sendPendingSaleCancellation("S-1")); }},
        {"sendPendingSaleEdit", "PUT", kApi + "BeneficiaireTransaction/UpdatePendingSaleProducts",
         [] { return awaitedText(SaleRequests::sendPendingSaleEdit("S-1", {juiceLine()})); }},
        {"sendSaleCancellation", "POST", kCancelAddress,
         [] { return awaitedText(SaleRequests::sendSaleCancellation("S-1", "", "Erreur de caisse")); }},
        {"sendChangeCredit", "POST", kApi + "BeneficiaireTransaction/RenduMonnaie",
         [] { return awaitedText(SaleRequests::sendChangeCredit("LC-1", 250)); }},
        {"getSalesForCashier", "GET", kApi + "BeneficiaireTransaction/GetSalesForCashier?onlyPending=true&take=100",
         [] { return resultText(QCoro::waitFor(SaleRequests::readSalesForCashier()).value); }},
        {"getTaxes", "GET", kTaxesAddress, [] { return awaitedText(SaleRequests::getTaxes()); }},
    };
}

// A file that cannot be opened gives an empty list. Skipping empty parts drops the one after the
// final line break, so the count is that of the lines written and the last entry is the last line.
QStringList fileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// Gives a test the endpoint table, the fake backend and the captured log of its base class, and
// sends the file log to a temporary folder, so that tests do not write into the user's own log.
class SalesRequestsTest : public EndpointTableTest {
protected:
    SalesRequestsTest() : EndpointTableTest(endpoints()) {}

    void SetUp() override
    {
        EndpointTableTest::SetUp();
        // A failed ASSERT leaves SetUp here and GoogleTest then skips the test body, so no
        // cancellation runs with the log still outside the temporary folder. TearDown runs all the
        // same.
        ASSERT_TRUE(logFolder.isValid());
        SaleCancellationLog::useFolder(logFolder.path());
    }

    void TearDown() override
    {
        // One test lowers this global limit to 100 ms. Putting it back here rather than in that
        // test also covers a test that stops early, and a later test checks that the value is 15
        // s.
        saleReplyTimeLimit = 15s;
        // The empty folder brings back the default place, so the global log does not keep pointing
        // at a folder that is deleted with the fixture.
        SaleCancellationLog::useFolder({});
        EndpointTableTest::TearDown();
    }

    // Asks for the path at the time of the call, so it follows a test that has moved the log.
    QStringList logFileLines() const { return fileLines(SaleCancellationLog::filePath()); }

    // GoogleTest builds a new fixture for each test, so a test starts with an empty folder; the
    // destructor removes it with its files.
    QTemporaryDir logFolder;
};

TEST_F(SalesRequestsTest, EachEndpointSendsItsVerbAddressHeadersAndBody)
{
    // Header flags combined as bits. Among the reads, the search by reference is expected to carry
    // the JSON content header too, although its body is empty.
    const unsigned json = Header::Bearer | Header::JsonContent;
    // Written once because the same product line is expected in the body of a sale and in that of
    // an edit.
    const QByteArray line =
        R"({"Productid":"P-1","Name":"Jus de bissap","Quantity":2,"ProductAmount":250.0,"IsFromPos":true,)"
        R"("PromoPrice":null,"WithConsigne":false})";
    // Three codes appear: the sale's own otp, then the payment's code twice. The direct and the
    // queued sale must give this same body.
    const QByteArray sale =
        R"({"BeneficiaryId":"B-7","Transactiontypecode":"01","Amount":500.0,"Method":"MobileMoney",)"
        R"("otp":"otp-SECRET-0","Storagelocationid":"S-1","SalesProducts":[)" + line
        + R"(],"TaxeCodes":[],"IsGift":false,"IsOffline":false,"TransactionPhoneNumber":"91000000",)"
          R"("Number":"91000000","codeOtp":"otp-SECRET-1","CodeOtp":"otp-SECRET-1"})";
    expectSends({
        {"sendSale", json, sale},
        {"sendQueuedSale", json, sale},
        {"sendCashIn", json, R"({"Transactiontypecode":"03","Amount":7500.0,"Method":"Cash","IsGift":false,"SaleId":"S-1"})"},
        {"getSaleById", Header::Bearer, ""},
        {"searchSaleByReference", json, ""},
        {"sendPendingSaleCancellation", json, R"({"SaleId":"S-1"})"},
        {"sendPendingSaleEdit", json, R"({"SaleId":"S-1","Products":[)" + line + "]}"},
        {"sendSaleCancellation", json,
         R"({"SalesId":"S-1","SaleId":"S-1","SalesReference":"","SaleReference":"","ReferenceTicket":"",)"
         R"("Referenceticket":"","Motif":"Erreur de caisse","Reason":"Erreur de caisse"})"},
        {"sendChangeCredit", json, R"({"customerCardReference":"LC-1","Amount":250.0})"},
        {"getSalesForCashier", Header::Bearer, ""},
        {"getTaxes", Header::Bearer, ""},
    });
}

TEST_F(SalesRequestsTest, BodiesLeaveOutWhatTheCallerDidNotGive)
{
    // The outcome does not matter here, just the body sent, so an empty failure reply is enough.
    backend->on("POST", kCreateAddress).reply(500, "{}");
    CreateTransactionModel numbered = mobileMoneySale();
    numbered.otp.reset();
    // Differs from the payment's number on purpose: the check below can then tell which one won.
    numbered.number = QStringLiteral("90000000");
    QCoro::waitFor(SaleRequests::sendSale(numbered, phonePayment()));
    const Json sale = backend->lastRequest().json();
    // Compares the keys in order. Number stands after Method, where the sale puts it, and not at
    // the end as when the payment alone gives it; its value changes from 90000000 to 91000000. The
    // reset otp leaves no key at all.
    EXPECT_EQ(keysOf(sale), (std::vector<std::string>{"BeneficiaryId", "Transactiontypecode", "Amount", "Method",
                                                      "Number", "Storagelocationid", "SalesProducts", "TaxeCodes",
                                                      "IsGift", "IsOffline", "TransactionPhoneNumber", "codeOtp",
                                                      "CodeOtp"}))
        << "the sale's number keeps its place";
    EXPECT_EQ(sale.at("Number"), Json("91000000")) << "and takes the phone number";

    backend->on("POST", kApi + "BeneficiaireTransaction/CashInSale").reply(500, "{}");
    // The empty loyalty card counts as not given, like the missing values around it, so the sale
    // id is all that remains.
    QCoro::waitFor(
        SaleRequests::sendCashIn("S-1", std::nullopt, std::nullopt, QString(), std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(backend->lastRequest().json(), Json::parse(R"({"SaleId":"S-1"})"));
    // The counterpart: an amount of 0.0 and an empty sale id are still sent. A test for "zero or
    // empty" in place of "not given" would lose them.
    QCoro::waitFor(SaleRequests::sendCashIn("", 0.0, true, QStringLiteral("LC-1"), QStringLiteral("Loyalty"),
                                           QStringLiteral("PAY-9"), QStringLiteral("04")));
    expectSameJson(backend->lastRequest().json(),
                   Json::parse(R"({"Transactiontypecode":"04","Amount":0.0,"Method":"Loyalty","PaymentReference":"PAY-9",
                       "IsGift":true,"LoyaltyCardReference":"LC-1","SaleId":""})"));
}

TEST_F(SalesRequestsTest, SuccessRepliesGiveTheirResults)
{
    const QByteArray outcome = fixture("pos/transaction_response_reply.json");
    // The same answer with its flag turned, so that the refused rows differ from the accepted ones
    // in the flag and the message alone.
    Json refusedSale = rec::parse(outcome);
    refusedSale["isSuccess"] = false;
    refusedSale["message"] = "Solde insuffisant";
    struct Case {
        const char* name;
        QByteArray body;
        const char* result;
    } cases[] = {
        {"sendSale", outcome, "done"},
        {"sendSale", rec::dumpUtf8(refusedSale), "refused: Solde insuffisant"},
        // The uploader reads the answer itself, whatever its isSuccess.
        {"sendQueuedSale", outcome, "found: ok: Vente enregistrée avec succès"},
        {"sendQueuedSale", rec::dumpUtf8(refusedSale), "found: refused: Solde insuffisant"},
        {"sendCashIn", R"({"isSuccess":true,"message":"Encaissé","data":{"saleId":"S-1","paidAmount":7500}})", "done"},
        {"sendCashIn", R"({"isSuccess":false,"message":"Déjà encaissée"})", "refused: Déjà encaissée"},
        {"getSaleById", saleHistory("S-1"), "S-1"},
        {"searchSaleByReference", outcome, "ok: Vente enregistrée avec succès"},
        {"sendPendingSaleCancellation", R"({"isSuccess":true})", "done"},
        {"sendPendingSaleCancellation", R"({"IsSuccess":true})", "done"},
        {"sendPendingSaleCancellation", R"({"isSuccess":false,"message":"Déjà encaissée"})", "refused: Déjà encaissée"},
        {"sendPendingSaleEdit", R"({"isSuccess":true})", "done"},
        {"sendChangeCredit", R"({"isSuccess":true,"message":"Monnaie créditée"})", "done"},
        {"getSalesForCashier", R"([{"saleId":"S-1","totalAmount":7500},{"saleId":"S-2"}])", "[S-1,S-2]"},
        {"getTaxes", kTaxes, "[TVA]"},
    };
    for (const Case& c : cases) {
        // Without this, an error line from an earlier row would fail the rows after it.
        logs->clear();
        EXPECT_EQ(answer(c.name, 200, c.body), QString::fromUtf8(c.result)) << c.name << " " << c.body.toStdString();
        // A refusal is a proper answer of the backend, so the refused rows must leave no error
        // line either.
        EXPECT_FALSE(logs->contains(QStringLiteral("Error in "))) << c.name << " " << c.body.toStdString();
    }
}

TEST_F(SalesRequestsTest, FailureRepliesGiveTheFailureValueAndApplyTheRows401Rule)
{
    struct Case {
        const char* name;
        // The rule differs between rows, so it is part of the expectation: the cashier's list is
        // the one read here that expects DropOnly.
        Rule401 rule;
        const char* result;
    } cases[] = {
        {"getSaleById", Rule401::DropClear, "nothing"},
        {"searchSaleByReference", Rule401::DropClear, "nothing"},
        {"getSalesForCashier", Rule401::DropOnly, "nothing"},
        {"getTaxes", Rule401::DropClear, "nothing"},
    };
    for (const Case& c : cases) {
        // For a read, 401 and 503 give the same text, so one expected value serves both statuses.
        for (const int status : {401, 503})
            expectFailureReply(c.name, status, c.rule, QString::fromUtf8(c.result));
    }
    // The pipeline's writes: a 4xx is the backend's refusal in its words, a 5xx leaves the write unknown.
    const std::pair<const char*, Rule401> writes[] = {{"sendSale", Rule401::DropClear},
                                                      {"sendQueuedSale", Rule401::DropClear},
                                                      {"sendCashIn", Rule401::DropOnly},
                                                      {"sendSaleCancellation", Rule401::DropClear},
                                                      {"sendPendingSaleCancellation", Rule401::DropOnly},
                                                      {"sendPendingSaleEdit", Rule401::DropOnly},
                                                      {"sendChangeCredit", Rule401::DropClear}};
    for (const auto& write : writes) {
        // The writes need two calls where the reads had a loop, because the expected text changes
        // with the status: refused at 401, unknown at 503.
        expectFailureReply(write.first, 401, write.second, QStringLiteral("refused: expired"));
        expectFailureReply(write.first, 503, write.second, QStringLiteral("unknown"));
    }
}

TEST_F(SalesRequestsTest, AReplyOfTheWrongKindGivesTheFailureValueAndOneLine)
{
    // These replies come with status 200, so the body alone has to make them fail: another JSON
    // type, text that is not JSON, a list with a foreign entry, or a number given as a string.
    struct Case {
        const char* name;
        QByteArray body;
        const char* result;
        const char* logged; // the name its log line gives
    } cases[] = {
        {"getSaleById", "[]", "nothing", "getSaleById"},
        {"searchSaleByReference", "\"48151623\"", "nothing", "searchSaleByReference"},
        {"getSalesForCashier", "<html>", "nothing", "getSalesForCashier"},
        // A list holding something else than sales, or an object without the list, is no list:
        // never "no sale to cash in".
        {"getSalesForCashier", R"([{"saleId":"S-1","totalAmount":7500},3,{"saleId":"S-2"}])", "nothing", "getSalesForCashier"},
        {"getSalesForCashier", R"({"items":[{"saleId":"S-1"}]})", "nothing", "getSalesForCashier"},
        {"getTaxes", R"({"data":[]})", "nothing", "getTaxes"},
        {"getTaxes", R"([{"code":"TVA","taxeValue":"18"}])", "nothing", "getTaxes"},
    };
    for (const Case& c : cases) {
        logs->clear();
        EXPECT_EQ(answer(c.name, 200, c.body), QString::fromUtf8(c.result))
            << c.name << " " << c.body.toStdString();
        // Asks for exactly one line: none would hide the failure, and two would mean it is
        // reported at two levels. The colon and space after the name keep a longer name from
        // matching.
        EXPECT_EQ(logs->lines().filter(QStringLiteral("Error in %1: ").arg(QLatin1String(c.logged))).size(), 1) << c.name;
    }
    // A write's 200 that is not the backend's answer leaves it unknown (the pipeline looks it up), in one line.
    const std::pair<const char*, QByteArray> writes[] = {
        {"sendSale", "[]"},
        {"sendSale", R"({"isSuccess":true,"message":"ok"})"}, // no sale id nor date
        {"sendQueuedSale", "[]"},
        {"sendQueuedSale", R"({"isSuccess":true,"message":"ok"})"},
        {"sendCashIn", "<html>"},
        // A reply without its flag tells nothing of the cash-in either: the backend may hold it.
        {"sendCashIn", "[]"},
        {"sendPendingSaleCancellation", "<html>"},
        {"sendPendingSaleCancellation", R"({"isSuccess":"true"})"},
        {"sendPendingSaleCancellation", "[true]"},
        {"sendPendingSaleEdit", "<html>"},
        {"sendChangeCredit", "[1]"},
    };
    // A flag given as the string "true" is not taken for true, and a list holding true is no
    // answer either; both leave the write unknown rather than done.
    for (const auto& [name, body] : writes) {
        logs->clear();
        EXPECT_EQ(answer(name, 200, body), "unknown") << name << " " << body.toStdString();
        // Unlike the line for reads, the text searched here does not name the operation, which is
        // why the log is cleared before each row.
        EXPECT_EQ(logs->lines().filter(QStringLiteral("A write's success reply does not read (")).size(), 1) << name;
    }
}

TEST_F(SalesRequestsTest, TracesLeaveTheOneTimeCodeOut)
{
    backend->on("POST", kCreateAddress).reply(200, R"({"message":"Solde insuffisant"})");
    QCoro::waitFor(SaleRequests::sendQueuedSale(mobileMoneySale(), phonePayment()));
    // The trace gives the payload, the status, the verb with the address, then the reply. The
    // payload is the body that was sent without otp, codeOtp and CodeOtp; its other keys keep
    // their order and values.
    const QString expected =
        "{BeneficiaryId: B-7, Transactiontypecode: 01, Amount: 500.0, Method: MobileMoney, Storagelocationid: S-1, "
        "SalesProducts: [{Productid: P-1, Name: Jus de bissap, Quantity: 2, ProductAmount: 250.0, IsFromPos: true, "
        "PromoPrice: null, WithConsigne: false}], TaxeCodes: [], IsGift: false, IsOffline: false, "
        "TransactionPhoneNumber: 91000000, Number: 91000000}\n200\nPOST "
        + kCreateAddress + "\n" + R"({"message":"Solde insuffisant"})";
    // The text must be found in one piece, so a code put back among the payload's keys breaks the
    // match.
    EXPECT_TRUE(logs->contains(expected)) << logs->all().toStdString();

    // A request without a body has no payload line: its trace goes from the status to the address,
    // and a plain-text reply is kept as it came.
    backend->on("GET", kSearchAddress).reply(404, "introuvable", "text/plain");
    QCoro::waitFor(SaleRequests::searchSaleByReference("48151623"));
    EXPECT_TRUE(logs->contains("404\nGET " + kSearchAddress + "\nintrouvable"));

    backend->on("POST", kApi + "BeneficiaireTransaction/CashInSale").reply(200, R"({"isSuccess":false,"message":"Déjà encaissée"})");
    operation("sendCashIn").run();
    // The cash-in is traced under cashInSale, not under its name in the table, and its status
    // follows that name directly, with no address between them.
    EXPECT_TRUE(logs->contains(QStringLiteral("cashInSale\n200\n{\"isSuccess\":false,\"message\":\"Déjà encaissée\"}")));
}

// An edit's reply may carry the sale as it now stands; the write keeps it for the page that saved,
// which reads the sale again by its id when the reply holds none of this sale.
TEST_F(SalesRequestsTest, APendingSaleEditGivesTheSaleAsItNowStands)
{
    const QString editAddress = kApi + "BeneficiaireTransaction/UpdatePendingSaleProducts";
    const QByteArray edited = saleHistory("S-1");
    struct Case {
        const char* name;
        QByteArray reply;
        const char* result;
        const char* sale; // the sale the page takes from it; "nothing": it reads the sale again
    } cases[] = {
        {"the sale in the reply", withDetail("isSuccess", "saleHistoryDetail", edited), "done", "S-1"},
        {"in PascalCase", withDetail("IsSuccess", "SaleHistoryDetail", edited), "done", "S-1"},
        {"no sale in the reply", R"({"isSuccess":true})", "done", "nothing"},
        {"a sale without id", withDetail("isSuccess", "saleHistoryDetail", R"({"saleId":"  "})"), "done", "nothing"},
        {"another sale", withDetail("isSuccess", "saleHistoryDetail", saleHistory("S-2")), "done", "nothing"},
        {"no sale at all", R"({"isSuccess":true,"saleHistoryDetail":null})", "done", "nothing"},
        {"refused", R"({"isSuccess":false,"message":"Vente payée","saleHistoryDetail":{"saleId":"S-1"}})",
         "refused: Vente payée", "nothing"},
    };
    for (const Case& c : cases) {
        backend->on("PUT", editAddress).reply(200, c.reply);
        // The backend keeps the requests of earlier rows, so the check further down counts the
        // difference and not the total.
        const size_t before = backend->requests().size();
        const SentWrite sent = QCoro::waitFor(SaleRequests::sendPendingSaleEdit("S-1", {juiceLine()}));
        EXPECT_EQ(resultText(sent), c.result) << c.name;
        // Whether the edit succeeded and whether its reply holds the sale are separate questions:
        // a reply carrying S-2 for an edit of S-1 still gives "done", but no sale to take over.
        EXPECT_EQ(resultText(PendingSaleEditWrite::saleOf(sent.record, "S-1")), c.sale) << c.name;
        EXPECT_EQ(backend->requests().size() - before, 1u) << c.name << ": the request reads nothing more";
    }
}

TEST_F(SalesRequestsTest, TheTimedOperationsGiveUpAtTheirLimit)
{
    // Has to be set before a request starts. The six rows then wait about 0.6 s together, against
    // 90 s at the usual 15 s.
    saleReplyTimeLimit = 100ms;
    struct Case {
        const char* name;
        const char* result;
        // The log uses other names than the table for the writes: both ways of sending a sale are
        // logged as createTransaction.
        const char* logged; // the name its log line gives
    } cases[] = {
        {"sendSale", "unknown", "createTransaction"},
        {"sendQueuedSale", "unknown", "createTransaction"},
        {"sendCashIn", "unknown", "cashInSale"},
        {"sendPendingSaleCancellation", "unknown", "cancelPendingSale"},
        {"sendPendingSaleEdit", "unknown", "updatePendingSaleProducts"},
        {"getSalesForCashier", "nothing", "getSalesForCashier"},
    };
    for (const Case& c : cases) {
        const EndpointCase& op = operation(c.name);
        // The request is accepted but gets no reply, so the time limit is what ends it. For a
        // write that means "unknown", as the backend may have acted on it; the list read just
        // gives "nothing".
        backend->on(op.method, op.address).hang();
        logs->clear();
        EXPECT_EQ(op.run(), QString::fromUtf8(c.result)) << c.name;
        EXPECT_TRUE(logs->contains(QStringLiteral("Error in %1: time-out after 100 ms").arg(c.logged))) << c.name;
    }
}

TEST_F(SalesRequestsTest, AWaitingSaleBlocksNoOtherRequest)
{
    EXPECT_EQ(saleReplyTimeLimit, 15s);
    backend->on("POST", kCreateAddress).hang();
    backend->on("GET", kTaxesAddress).reply(200, kTaxes);
    // A QCoro task starts when its function is called, so the sale is under way before the taxes
    // are asked for. It is kept in a variable to be looked at and awaited later.
    QCoro::Task<SentWrite> sale = SaleRequests::sendSale(mobileMoneySale(), phonePayment());
    // Waiting for the taxes runs the event loop, which also gives the sale its chance to move on.
    EXPECT_EQ(awaitedText(SaleRequests::getTaxes()), "[TVA]");
    EXPECT_FALSE(sale.isReady()) << "the sale is still waiting for its reply";

    backend.reset(); // the backend goes away: the sale ends now instead of at its limit
    EXPECT_EQ(resultText(QCoro::waitFor(std::move(sale))), "unknown") << "the sale may have reached the backend";
}

// ---- cancellation of a recorded sale -----------------------------------------------------------

TEST_F(SalesRequestsTest, ACancellationIsDoneOnlyWhenTheReplySaysSo)
{
    // The odd letters in two of the bodies are é in UTF-8, the bytes C3 A9, read as two Latin-1
    // characters. The refused row expects them joined again into é. A 400 needs no isSuccess to
    // count as a refusal, whereas a 200 with a flag of the wrong type confirms nothing.
    struct Case {
        int status;
        QByteArray body;
        const char* result;
    } cases[] = {
        {200, fixture("pos/transaction_response_reply.json"), "done"},
        {200, R"({"isSuccess":true,"message":"Vente annulÃ©e","status":"02"})", "done"},
        // The backend's words, repaired.
        {200, R"({"isSuccess":false,"message":"Annulation refusÃ©e"})", "refused: Annulation refusée"},
        {200, R"({"isSuccess":"true","message":" "})", "unknown"},
        // An empty 200 is the backend's plain "done"; other text that is not its answer
        // confirms nothing.
        {200, "", "done"},
        {200, "<html>Proxy</html>", "unknown"},
        {200, R"(["annulée"])", "unknown"},
        {400, R"({"message":"Déjà annulée","status":"02"})", "refused: Déjà annulée"},
        {500, "  ", "unknown"},
    };
    for (const Case& c : cases) {
        backend->on("POST", kCancelAddress).reply(c.status, c.body);
        // Names the row in a failure message; the first 40 bytes of the body are enough, since the
        // fixture is long.
        const std::string row = std::to_string(c.status) + " " + c.body.left(40).toStdString();
        // The id is passed with blanks around it, and the check below expects it trimmed.
        EXPECT_EQ(awaitedText(SaleRequests::sendSaleCancellation(" S-1 ", "", "Doublon")), c.result) << row;
        EXPECT_EQ(backend->lastRequest().json().at("SalesId"), Json("S-1")) << row;
    }
}

TEST_F(SalesRequestsTest, ACancellationFindsTheSaleByItsReference)
{
    backend->on("POST", kCancelAddress).reply(200, fixture("pos/transaction_response_reply.json"));
    // The search's record (S-2024-001, reference 48151623) with these fields changed.
    const auto found = [](Json changes) {
        // Parsed anew at each call, so the changes made for one row do not reach the next.
        Json record = rec::parse(fixture("pos/transaction_response_reply.json"));
        for (auto it = changes.begin(); it != changes.end(); ++it)
            record[it.key()] = it.value();
        return rec::dumpUtf8(record);
    };
    struct Case {
        const char* reference;
        int searchStatus; // 0: no search
        QByteArray searchReply;
        const char* sentId;
    } cases[] = {
        {" 48151623 ", 200, found(Json::object()), "S-2024-001"},
        {"48151623", 404, found(Json::object()), "S-1"},
        {"  ", 0, {}, "S-1"},
        // Only the sale that carries this reference takes the place of the sale shown.
        {"48151623", 200, found(Json{{"reference", "77777777"}}), "S-1"},
        {"48151623", 200, found(Json{{"reference", nullptr}}), "S-1"},
        {"48151623", 200, found(Json{{"isSuccess", false}}), "S-1"},
        {"48151623", 200, found(Json{{"salesId", "  "}}), "S-1"},
    };
    for (const Case& c : cases) {
        // The row with a blank reference sets a route too, but the count of requests below shows
        // that it is not used.
        backend->on("GET", kSearchAddress).reply(c.searchStatus, c.searchReply);
        const size_t before = backend->requests().size();
        // Two steps: first the id is looked up by the reference, with the sale shown (S-1) as
        // fallback, then the cancellation is sent with the id that came out. At 404 the fallback
        // holds even though the reply's body carries the matching record.
        const QString saleId = QCoro::waitFor(SaleCancellationWrite::saleIdOf("S-1", c.reference));
        QCoro::waitFor(SaleRequests::sendSaleCancellation(saleId, c.reference, "Doublon"));
        // One request for the search and one for the cancellation, or the cancellation alone when
        // the reference is blank.
        EXPECT_EQ(backend->requests().size() - before, c.searchStatus ? 2u : 1u) << c.reference;
        const Json body = backend->lastRequest().json();
        EXPECT_EQ(body.at("SalesId"), Json(c.sentId)) << c.reference;
        EXPECT_EQ(body.at("SaleId"), Json(c.sentId)) << c.reference;
        // The reference goes out trimmed whether or not the search found the sale, so the blank
        // one becomes an empty string.
        EXPECT_EQ(body.at("Referenceticket"), Json(QString::fromLatin1(c.reference).trimmed().toStdString()));
    }
}

TEST_F(SalesRequestsTest, ACancellationWithoutAConnectionIsNotSentAndLogged)
{
    // The connection itself fails, so the request cannot have reached the backend. That is why the
    // outcome is "not sent" and not "unknown" as after a time-out.
    backend->refuse(QStringLiteral("tg.merchant-backend.test"));
    EXPECT_EQ(awaitedText(SaleRequests::sendSaleCancellation("S-1", "48151623", "Doublon")), "not sent");
    EXPECT_TRUE(logs->contains("Error in cancelTransaction: "));
    // The error goes to the file as well as to the captured log, as the last line written.
    EXPECT_TRUE(logFileLines().last().contains("Error in cancelTransaction: "));
}

TEST_F(SalesRequestsTest, CancellationsAppendTimeStampedLinesToTheFileLog)
{
    {
        // The block closes the file, and so flushes it, before the first cancellation writes to
        // it. Its line shows later that the log appends and does not start over.
        QFile earlier(SaleCancellationLog::filePath());
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier line\n");
    }
    // A reply over several lines stays on one line of the log.
    backend->on("POST", kCancelAddress).reply(200, fixture("pos/transaction_response_reply.json"));
    QCoro::waitFor(SaleRequests::sendSaleCancellation("S-1", "", "Doublon"));
    backend->on("POST", kCancelAddress).reply(400, R"({"message":"Déjà annulée"})");
    QCoro::waitFor(SaleRequests::sendSaleCancellation("S-2", "", "Erreur"));

    const QStringList lines = logFileLines();
    // One earlier line, one line for the start of the log, then four for each of the two
    // cancellations: 1 + 1 + 2 x 4 = 10. It is an ASSERT because the checks below index into the
    // list.
    ASSERT_EQ(lines.size(), 10) << lines.join('\n').toStdString();
    // It holds sale references and replies: its owner's alone, even when it was made wider open.
    const QFileDevice::Permissions permissions = QFile::permissions(SaleCancellationLog::filePath());
    // Qt may report the rights of the current user beside those of the owner, so these bits are
    // masked out first. What remains must be exactly the owner's read and write; a bit for the
    // group or for others makes the comparison fail.
    EXPECT_EQ(permissions & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(lines[0], "earlier line");
    const QRegularExpression stamped(QStringLiteral(R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}\] \[FILELOG\] )"));
    // Checks the stamp of each line, then cuts it off, because the time changes from run to run
    // and the rest can be compared word for word. The first line is skipped, as the test wrote it
    // without a stamp.
    const QStringList messages = [&] {
        QStringList out;
        for (QString line : lines.mid(1)) {
            EXPECT_TRUE(stamped.match(line).hasMatch()) << line.toStdString();
            out << line.remove(stamped);
        }
        return out;
    }();
    const QString request = "[cancelTransaction] request=POST " + kCancelAddress;
    // The start message appears once for both cancellations. The expected body is derived from the
    // fixture in a fixed order: trimming comes first, because once line breaks are turned into a
    // backslash and an n, the final one would no longer count as blank space.
    EXPECT_EQ(messages, (QStringList{
                            "API logging initialized",
                            "[cancelTransaction] status=200",
                            request,
                            "[cancelTransaction] payload={SalesId: S-1, SaleId: S-1, SalesReference: , SaleReference: , "
                            "ReferenceTicket: , Referenceticket: , Motif: Doublon, Reason: Doublon}",
                            "[cancelTransaction] body="
                                + QString::fromUtf8(fixture("pos/transaction_response_reply.json")).trimmed()
                                      .replace(QLatin1Char('\n'), QStringLiteral("\\n"))
                                      .replace(QStringLiteral("Ã©"), QStringLiteral("é"))
                                      .replace(QStringLiteral("Ã¨"), QStringLiteral("è")),
                            "[cancelTransaction] status=400",
                            request,
                            "[cancelTransaction] payload={SalesId: S-2, SaleId: S-2, SalesReference: , SaleReference: , "
                            "ReferenceTicket: , Referenceticket: , Motif: Erreur, Reason: Erreur}",
                            QStringLiteral(R"([cancelTransaction] body={"message":"Déjà annulée"})"),
                        }));
}

TEST_F(SalesRequestsTest, TheFileLogLivesInTheLocalDataFolderAndNeverDecidesTheOutcome)
{
    // Undoes the temporary folder of SetUp to see the default path. No cancellation is sent until
    // the log points elsewhere again, as its lines would go to the real folder.
    SaleCancellationLog::useFolder({});
    EXPECT_EQ(QFileInfo(SaleCancellationLog::filePath()).absolutePath(),
              QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));

    // A folder that cannot be made (its parent is a file): nothing is written, the outcome stands.
    const QString blocker = logFolder.filePath(QStringLiteral("blocker"));
    // Opening for writing creates the file, and the temporary object closes it at the end of the
    // statement. No folder can then be made below that path.
    QFile(blocker).open(QIODevice::WriteOnly);
    SaleCancellationLog::useFolder(blocker + QStringLiteral("/logs"));
    backend->on("POST", kCancelAddress).reply(200, fixture("pos/transaction_response_reply.json"));
    // The log cannot be written, yet the reply alone decides, so the cancellation is still "done".
    EXPECT_EQ(awaitedText(SaleRequests::sendSaleCancellation("S-1", "", "Doublon")), "done");
    EXPECT_FALSE(QFileInfo::exists(SaleCancellationLog::filePath()));
}
