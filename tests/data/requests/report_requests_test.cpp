/*
 * Checks the report and cash register requests against a test backend. One table names each
 * operation with its verb, address and a call that turns the result into a short text; the tests
 * then look operations up by that name, arm a reply and compare the text. Around the result they
 * watch three side effects: the unauthorized signal, the stored auth data and the log. Reads fail
 * to "nothing" or "false", while writes end as done, refused, unknown or not sent, so the two
 * groups have separate expectations.
 */
#include "app/data/requests/register_requests.h"
#include "app/data/requests/report_requests.h"

#include "app/data/local_storage.h"
#include "app/data/requests/request_frame.h"
#include "app/data/storage_keys.h"
#include "app/utils/globals.h"
#include "support/endpoint_table.h"
#include "support/fixtures.h"
#include "app/data/signed_in_session.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <functional>

using rec::Json;

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");

// A register write as it reads: the record it was done with, else its verdict.
template <typename Record>
QString writtenText(const SentWrite& sent)
{
    // A done write is judged by the record parsed from its reply, so the template argument must be
    // the model that this endpoint answers with. For other verdicts the record is not looked at.
    return sent.verdict == SentWrite::Verdict::done ? textOf(Record::fromMap(sent.record)) : textOf(sent);
}

// Each endpoint, called with the arguments of the body column.
std::vector<EndpointCase> endpoints()
{
    // The name in the first column is the key by which the other tables pick an operation, so
    // renaming it here means renaming it there. The arguments are fixed too: the bodies expected
    // further down repeat them, such as U-7, CRS-1 and DEV-7.
    return {
        {"getSalesReport", "POST", kApi + "TransactionsDays/GetSalesReport",
         [] { return awaitedText(ReportRequests::getSalesReport("2024-03-01", "2024-03-31")); }},
        {"getSalesReportBySeller", "POST", kApi + "TransactionsDays/GetSalesReportBySeller",
         [] { return awaitedText(ReportRequests::getSalesReportBySeller("2024-03-01", "2024-03-31", "U-7")); }},
        {"getAllCaissiers", "GET", kApi + "TransactionsDays/BeneficiaryUsersAccountList",
         [] { return awaitedText(ReportRequests::getAllCaissiers()); }},
        {"getTodayCashIn", "GET", kApi + "transactionsDays/GetAllEncaissementByDay",
         [] { return awaitedText(ReportRequests::getTodayCashIn()); }},
        {"getAllCashIn", "GET", kApi + "TransactionsDays/GetAllEncaissement", [] { return awaitedText(ReportRequests::getAllCashIn()); }},
        {"getTodaySubscriptions", "GET", kApi + "transactionsDays/GetAllSubscriptionsByDay",
         [] { return awaitedText(ReportRequests::getTodaySubscriptions()); }},
        {"getAllSubscriptions", "GET", kApi + "TransactionsDays/GetAllSubscriptions",
         [] { return awaitedText(ReportRequests::getAllSubscriptions()); }},
        {"getFinanceSummary", "GET", kApi + "BeneficiaryFinance/GetSummary?startDate=2024-01-01&endDate=2024-01-31",
         [] { return awaitedText(ReportRequests::getFinanceSummary("2024-01-01", "2024-01-31")); }},
        {"getFinances", "GET", kApi + "BeneficiaryFinance/GetFinances", [] { return awaitedText(ReportRequests::getFinances()); }},
        {"sendFinance", "POST", kApi + "BeneficiaryFinance/AddFinance",
         [] {
             // The order of the arguments differs from that of the body: the amount comes first
             // and the type last here, while the body starts with the storage location and has the
             // type right after the amount.
             return awaitedText(ReportRequests::sendFinance(rec::Number(2500), "Vente", "Fond de caisse", "REF-1", QString("CRS-1"),
                                                QString("S-1"), "Recette"));
         }},
        {"getCurrentCashRegisterSession", "GET", kApi + "CashRegisterSession/GetCurrentSession",
         [] {
             // The session, "absent" when the backend says there is none (404), "nothing" without an answer.
             const WriteLookUp<CashRegisterSessionModel> current = QCoro::waitFor(RegisterRequests::lookUpCurrentCashRegisterSession());
             // Just the outcome notDone means that there is no session. With other outcomes the
             // record decides, and an empty one reads "nothing", which keeps "no session" apart
             // from "could not find out".
             return current.outcome == WriteOutcome::notDone ? QStringLiteral("absent") : resultText(current.record);
         }},
        {"openCashRegisterSession", "POST", kApi + "CashRegisterSession/OpenSession",
         [] {
             // The counts add up to the opening amount passed below: 2 x 5000 + 3 x 500 = 11500.
             // In the request they travel as one string holding JSON text, not as a nested array,
             // which is why the expected body has escaped quotes.
             const std::vector<Json> counts{Json::parse(R"({"denomination":5000,"count":2})"),
                                            Json::parse(R"({"denomination":500,"count":3})")};
             return writtenText<CashRegisterSessionModel>(
                 QCoro::waitFor(RegisterRequests::sendSessionOpening(QString("Diallo Awa"), counts, "DEV-7", QString("Début"), 11500)));
         }},
        {"closeCashRegisterSession", "POST", kApi + "CashRegisterSession/CloseSession",
         [] {
             // The fraction must survive as it is: the expected body has 187500.5, neither rounded
             // nor turned into a string.
             return writtenText<CashRegisterSessionSummaryModel>(
                 QCoro::waitFor(RegisterRequests::sendSessionClosing(rec::Number(187500.5), QString("Fin"))));
         }},
        {"addCashRegisterTransaction", "POST", kApi + "CashRegisterSession/AddTransaction",
         [] {
             return writtenText<BeneficiaryFinanceModel>(
                 QCoro::waitFor(RegisterRequests::sendCashMovement(rec::Number(5000), QString("Monnaie"), "Deposit")));
         }},
        {"getAutomaticCashRegister", "GET", kApi + "Beneficiarys/GetIsAutomaticCashRegister/B-7",
         [] { return awaitedText(RegisterRequests::getAutomaticCashRegister("B-7")); }},
        {"updateAutomaticCashRegister", "PUT", kApi + "Beneficiarys/UpdateIsAutomaticCashRegister",
         [] { return awaitedText(RegisterRequests::updateAutomaticCashRegister(true)); }},
        {"getAllowedDoublePrintValue", "GET", kApi + "Beneficiarys/GetAllowedDoublePrintValue",
         [] { return awaitedText(RegisterRequests::getAllowedDoublePrintValue()); }},
        {"updateAllowedDoublePrint", "POST", kApi + "Beneficiarys/UpdatedAllowedDoublePrint",
         [] { return awaitedText(RegisterRequests::updateAllowedDoublePrint(false)); }},
    };
}

// The failure value of every operation of this file.
QString failureOf(const char* name)
{
    // The rule rests on the name: operations starting with "update" answer with a plain bool, so
    // their failure is false, and the rest give an empty optional. A new operation that returns a
    // bool under another prefix would need its own case here.
    const QString n = QString::fromLatin1(name);
    return n.startsWith("update") ? QStringLiteral("false") : QStringLiteral("nothing");
}

// The operations that are writes of the pipeline: a refusal status is refused, any other failure
// leaves them unknown.
bool isWrite(const char* name)
{
    // The names are C strings, so they are compared by content with qstrcmp; == would compare
    // addresses, and equal literals need not share one. A new write has to be added to this list,
    // or the failure test would expect "nothing" from it.
    for (const char* write : {"sendFinance", "openCashRegisterSession", "closeCashRegisterSession", "addCashRegisterTransaction"})
        if (qstrcmp(name, write) == 0)
            return true;
    return false;
}

} // namespace

class ReportRequestsTest : public EndpointTableTest {
protected:
    // The base class gets the whole table once; operations() and answer() then work from it.
    ReportRequestsTest() : EndpointTableTest(endpoints()) {}
};

TEST_F(ReportRequestsTest, EachEndpointSendsItsVerbAddressHeadersAndBody)
{
    // The header sets are bit flags, so a row can add AcceptJson to this pair with another |. The
    // two sales reports do so; the other operations with a body do not ask for a JSON reply.
    constexpr unsigned json = Header::Bearer | Header::JsonContent;
    // Bodies are given as exact text, so the order of the entries counts as well. Plain GETs send
    // no body and no content type, except getAllowedDoublePrintValue, which declares JSON content
    // although its body is empty. updateAllowedDoublePrint sends a bare false, not an object.
    expectSends({
        {"getSalesReport", json | Header::AcceptJson, R"({"datedebut":"2024-03-01","dateFin":"2024-03-31"})"},
        {"getSalesReportBySeller", json | Header::AcceptJson,
         R"({"datedebut":"2024-03-01","dateFin":"2024-03-31","SellerId":"U-7"})"},
        {"getAllCaissiers", Header::Bearer, ""},
        {"getTodayCashIn", Header::Bearer, ""},
        {"getAllCashIn", Header::Bearer, ""},
        {"getTodaySubscriptions", Header::Bearer, ""},
        {"getAllSubscriptions", Header::Bearer, ""},
        {"getFinanceSummary", Header::Bearer, ""},
        {"getFinances", Header::Bearer, ""},
        {"sendFinance", json,
         R"({"storagelocationid":"S-1","amount":2500,"type":"Recette","category":"Vente","description":"Fond de caisse","reference":"REF-1","sessionId":"CRS-1"})"},
        {"getCurrentCashRegisterSession", Header::Bearer, ""},
        {"openCashRegisterSession", json,
         R"({"deviceId":"DEV-7","openingAmount":11500,"createdBy":"Diallo Awa","notes":"Début","denominationDetails":"[{\"denomination\":5000,\"count\":2},{\"denomination\":500,\"count\":3}]"})"},
        {"closeCashRegisterSession", json, R"({"closingAmount":187500.5,"notes":"Fin"})"},
        {"addCashRegisterTransaction", json, R"({"type":"Deposit","amount":5000,"description":"Monnaie"})"},
        {"getAutomaticCashRegister", Header::Bearer, ""},
        {"updateAutomaticCashRegister", json, R"({"isAutomaticCashRegister":true})"},
        {"getAllowedDoublePrintValue", json, ""},
        {"updateAllowedDoublePrint", json, "false"},
    });
}

TEST_F(ReportRequestsTest, OptionalBodyEntriesAreLeftOutWhenAbsentOrEmpty)
{
    // Static, so that the lambdas below can use it without a capture.
    static const std::vector<Json> noCounts;
    // An absent value and an empty string both leave their entry out, but a missing storage
    // location is sent as null. Zero is a value: closing with 0 still sends closingAmount. Numbers
    // keep their kind, so rec::Number(10) is written 10 and rec::Number(200.0) is written 200.0.
    struct Case {
        const char* path;
        std::function<void()> call;
        QByteArray body;
    } cases[] = {
        {"BeneficiaryFinance/AddFinance",
         [] {
             QCoro::waitFor(ReportRequests::sendFinance(rec::Number(1500.5), "", "", "", std::nullopt, QString("S-1"), "Depense"));
         },
         R"({"storagelocationid":"S-1","amount":1500.5,"type":"Depense"})"},
        {"BeneficiaryFinance/AddFinance",
         [] { QCoro::waitFor(ReportRequests::sendFinance(rec::Number(10), "", "Note", "", QString(""), std::nullopt, "Recette")); },
         R"({"storagelocationid":null,"amount":10,"type":"Recette","description":"Note"})"},
        {"CashRegisterSession/OpenSession",
         [] { QCoro::waitFor(RegisterRequests::sendSessionOpening(std::nullopt, noCounts, "DEV-7", QString(""), 0)); },
         R"({"deviceId":"DEV-7","openingAmount":0})"},
        {"CashRegisterSession/OpenSession", // blank notes go as they are: callers trim them
         [] { QCoro::waitFor(RegisterRequests::sendSessionOpening(QString("DEV-7"), noCounts, "DEV-7", QString("  "), 5000)); },
         R"({"deviceId":"DEV-7","openingAmount":5000,"createdBy":"DEV-7","notes":"  "})"},
        {"CashRegisterSession/CloseSession",
         [] { QCoro::waitFor(RegisterRequests::sendSessionClosing(rec::Number(0), std::nullopt)); },
         R"({"closingAmount":0})"},
        {"CashRegisterSession/AddTransaction",
         [] { QCoro::waitFor(RegisterRequests::sendCashMovement(rec::Number(200.0), QString(""), "Withdrawal")); },
         R"({"type":"Withdrawal","amount":200.0})"},
        {"Beneficiarys/UpdatedAllowedDoublePrint",
         [] { QCoro::waitFor(RegisterRequests::updateAllowedDoublePrint(true)); },
         "true"},
    };
    for (const Case& c : cases) {
        // The status plays no part in this test: the request is recorded before the 500 comes
        // back, and just its body is compared.
        backend->on("POST", kApi + c.path).reply(500, "{}");
        c.call();
        EXPECT_EQ(QString::fromUtf8(backend->lastRequest().body), QString::fromUtf8(c.body)) << c.path;
    }
}

TEST_F(ReportRequestsTest, SuccessRepliesGiveTheirRecords)
{
    // Shared by the row for today's subscriptions, which puts brackets around it to make a list of
    // one.
    const QByteArray subscription = readFixture("pos/subscription_sale.json");
    // The result column holds the short text of the parsed records, for example their ids in reply
    // order. A report object without sales, or with a null there, is an empty list and not a
    // failure. A write can also be refused inside a 200: the reply with isSuccess false gives
    // "refused: Solde", even though that object arrives wrapped in a JSON string.
    struct Case {
        const char* name;
        QByteArray reply;
        const char* result;
    } cases[] = {
        {"getSalesReport", R"({"sales":[{"SaleId":"S-1"},{"SaleId":"S-2"}],"count":2})", "[S-1,S-2]"},
        {"getSalesReport", "{}", "[]"},
        {"getSalesReport", R"({"sales":null})", "[]"},
        {"getSalesReportBySeller", R"({"sales":[{"SaleId":"S-3"}]})", "[S-3]"},
        {"getAllCaissiers", R"([{"beneficiaryUserAccountId":"U-1"},{"beneficiaryUserAccountId":"U-2"}])", "[U-1,U-2]"},
        {"getTodayCashIn", R"([{"BeneficiaryTransactionId":"BT-1"}])", "[BT-1]"},
        {"getAllCashIn", "[]", "[]"},
        {"getTodaySubscriptions", "[" + subscription + "]", "[T-77/1]"},
        {"getAllSubscriptions", R"([{"beneficiaryTransactionId":"T-1"},{"beneficiaryTransactionId":"T-2"}])", "[T-1/0,T-2/0]"},
        {"getFinanceSummary", R"({"totalRecettes":100,"totalDepenses":40.5,"balance":59.5})", "59.5"},
        {"getFinances", readFixture("pos/finance_operations.json"), "[F-1:Vente,F-2:-]"},
        // the whole reply is repaired: UTF-8 read as Latin-1 and sent again as UTF-8
        {"getFinances", QStringLiteral(R"([{"beneficiaryFinanceId":"F-3","category":"CafÃ©"}])").toUtf8(), "[F-3:Café]"},
        {"sendFinance", R"({"isSuccess":true,"message":"Enregistré"})", "done"},
        {"sendFinance", R"("{\"isSuccess\":false,\"message\":\"Solde\"}")", "refused: Solde"},
        {"getCurrentCashRegisterSession", R"({"id":"CRS-1","status":"Open","openingAmount":10000})", "CRS-1:Open"},
        {"openCashRegisterSession", R"({"sessionId":"CRS-2","status":"Open"})", "CRS-2:Open"},
        {"closeCashRegisterSession", readFixture("pos/cash_register_summary.json"), "CRS-42:-499.5"},
        {"addCashRegisterTransaction", R"({"beneficiaryFinanceId":"F-9","amount":5000,"type":"Deposit"})", "F-9:-"},
        {"updateAutomaticCashRegister", "", "true"},
        {"updateAutomaticCashRegister", "not json", "true"},
        {"getAllowedDoublePrintValue", "false", "false"},
        {"getAllowedDoublePrintValue", "true", "true"},
        {"updateAllowedDoublePrint", "<html>ok</html>", "true"},
    };
    for (const Case& c : cases) {
        // The signal is raised beforehand, because a success that wrongly cleared it would go
        // unnoticed if it started out false.
        unauthorized().setValue(true);
        EXPECT_EQ(answer(c.name, 200, c.reply), QString::fromUtf8(c.result)) << c.name << " " << c.reply.toStdString();
        EXPECT_TRUE(unauthorized().value()) << c.name << ": a success leaves the signal as it was";
    }
}

TEST_F(ReportRequestsTest, FailureStatusesGiveTheFailureValueAndApplyDropClear)
{
    for (const EndpointCase& op : operations()) {
        // 201 stands among the failures because these operations do not count it as a success,
        // though it is a 2xx.
        for (const int status : {401, 500, 201}) {
            // Stored anew for each status, since the 401 pass removes it and the following passes
            // must find it present.
            QCoro::waitFor(LocalStorage(StorageKeys::authData).setData(QStringLiteral(R"({"token":"t"})")));
            // The signal starts at the opposite of what is expected, so that each status has to
            // change it: 401 goes from false to true, 500 and 201 from true to false.
            unauthorized().setValue(status != 401);
            // A write refused by its status (4xx) is an answer: not recorded; after a 5xx or a
            // 2xx outside the success set it may have been recorded.
            const QString failure = !isWrite(op.name) ? failureOf(op.name)
                                    : status == 401   ? QStringLiteral("refused: ")
                                                      : QStringLiteral("unknown");
            // The body looks like a success on purpose: with isSuccess true and an empty sales
            // list, it is the status alone that must make the operation fail.
            EXPECT_EQ(answer(op.name, status, R"({"isSuccess":true,"sales":[]})"), failure)
                << op.name << " " << status;
            EXPECT_EQ(unauthorized().value(), status == 401) << op.name << " " << status;
            // An entry that was removed reads back as an invalid QVariant, which tells it from one
            // that is still stored.
            const bool stored = QCoro::waitFor(LocalStorage(StorageKeys::authData).getData()).isValid();
            EXPECT_EQ(stored, status != 401) << op.name << " " << status;
            // A 401 removes the stored auth data but not the session held in memory, so code that
            // reads the session after a failed request still finds one.
            EXPECT_TRUE(signedInRecord()) << op.name << ": the session in memory stays";
        }
    }
}

TEST_F(ReportRequestsTest, NoOpenSessionLeavesTheSignalAsItWas)
{
    // Both starting values are needed: false shows that the 404 does not raise the signal, true
    // that it does not clear it, unlike the 500 in the test above.
    for (const bool before : {false, true}) {
        unauthorized().setValue(before);
        EXPECT_EQ(answer("getCurrentCashRegisterSession", 404, R"({"message":"no session"})"), "absent");
        EXPECT_EQ(unauthorized().value(), before);
    }
    // Checked once after the loop, as the log then holds both passes. Having no open session is a
    // normal answer and must not be logged as an error.
    EXPECT_FALSE(logs->contains("Error in getCurrentCashRegisterSession"));
}

TEST_F(ReportRequestsTest, AnUnreadableReplyGivesTheFailureValueAndOneLine)
{
    // Each reply comes with status 200, so the content is what fails. The rows cover text that is
    // no JSON, a wrong outer shape, a wrong element and a wrong field deep inside one. For reports
    // a single bad sale loses the whole list, in contrast to the lenient lists, which skip it.
    struct Case {
        const char* name;
        QByteArray reply;
    } cases[] = {
        {"getSalesReport", R"([{"SaleId":"S-1"}])"}, // a bare list, not the report object
        {"getSalesReport", R"({"sales":[{"SaleId":"S-1"},3]})"},
        {"getSalesReport", R"({"sales":{"SaleId":"S-1"}})"},
        {"getSalesReport", R"({"sales":[{"SaleId":"S-1","Customer":5}]})"},
        {"getSalesReportBySeller", "<html>"},
        {"getAllCaissiers", R"({"data":[]})"},
        {"getAllCaissiers", R"([{"beneficiaryUserAccountId":7}])"},
        {"getTodayCashIn", R"([{"BeneficiaryTransactionId":"BT-1"},"BT-2"])"},
        {"getAllCashIn", "null"},
        {"getAllCashIn", "[\xff]"}, // not UTF-8 although JSON says so
        {"getTodaySubscriptions", R"([{"beneficiarySubscriptionMds":5}])"},
        {"getAllSubscriptions", "{}"},
        {"getFinanceSummary", "[]"},
        {"getFinances", R"({"data":[]})"},
        {"getCurrentCashRegisterSession", "[]"},
        {"getAutomaticCashRegister", "<html>"},
        {"getAllowedDoublePrintValue", "null"},
        {"getAllowedDoublePrintValue", R"({"value":true})"},
        {"getAllowedDoublePrintValue", R"("true")"},
    };
    for (const Case& c : cases) {
        // The log is emptied for each row, because the count below must cover this one call.
        logs->clear();
        EXPECT_EQ(answer(c.name, 200, c.reply), failureOf(c.name)) << c.name << " " << c.reply.toStdString();
        // This operation logs under another name than the one it has in the table.
        const QString name = qstrcmp(c.name, "getAllCaissiers") == 0 ? QStringLiteral("getAllSellers") : c.name;
        // Exactly one line is wanted: zero would hide the failure, and two would mean that it is
        // reported on two levels.
        EXPECT_EQ(logs->all().count(QStringLiteral("Error in ") + name + ": "), 1) << c.name << " " << c.reply.toStdString();
    }
    // A write whose 200 does not read may have been recorded: unknown, in one line.
    const std::pair<const char*, QByteArray> writes[] = {
        {"sendFinance", "[1]"},
        {"openCashRegisterSession", R"("CRS-1")"},
        {"closeCashRegisterSession", ""},
        {"addCashRegisterTransaction", "true"},
    };
    // For these writes the log line does not carry the operation's name, so the log is emptied
    // before each one to tie the line to its call. An empty body counts as unreadable too, as the
    // closing row shows.
    for (const auto& [name, reply] : writes) {
        logs->clear();
        EXPECT_EQ(answer(name, 200, reply), "unknown") << name;
        EXPECT_EQ(logs->all().count(QStringLiteral("A write's success reply does not read (")), 1) << name;
    }
}

TEST_F(ReportRequestsTest, ALongReportIsReadWholeAndInOrderOrFailsAsAShortOne)
{
    // Long enough to be read in parts at once.
    Json sales = Json::array();
    // The ids follow the index, S-0 to S-1999, so that a lost, doubled or swapped element shows up
    // at its position.
    for (int i = 0; i < 2000; ++i)
        sales.push_back({{"SaleId", "S-" + std::to_string(i)}, {"totalAmount", i}});
    backend->on("POST", kApi + "TransactionsDays/GetSalesReport").reply(200, rec::dumpUtf8(Json{{"sales", sales}}));
    const std::optional<std::vector<SaleHistoryModel>> read = QCoro::waitFor(ReportRequests::getSalesReport("2024-03-01", "2024-03-31"));
    ASSERT_TRUE(read);
    // The size is asserted before the loop, which indexes the vector without a bounds check.
    ASSERT_EQ(read->size(), 2000u);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ((*read)[size_t(i)].saleId, QStringLiteral("S-%1").arg(i));

    // One element that does not read, near the end: no list, and the error line a short report
    // with that element gives.
    const auto errorLineOf = [this](const Json& reported) {
        // Clearing first makes the single line found below belong to this call; the helper runs
        // twice per comparison.
        logs->clear();
        backend->on("POST", kApi + "TransactionsDays/GetSalesReport").reply(200, rec::dumpUtf8(Json{{"sales", reported}}));
        EXPECT_FALSE(QCoro::waitFor(ReportRequests::getSalesReport("2024-03-01", "2024-03-31")));
        const QStringList lines = logs->all().split(QLatin1Char('\n')).filter(QStringLiteral("Error in getSalesReport: "));
        EXPECT_EQ(lines.size(), 1);
        // value(0) gives an empty string when the list is empty, so a missing line ends in a
        // failed expectation and not in an access out of range.
        return lines.value(0);
    };
    // Two ways not to read: 3 is no object at all, while the second is an object whose Customer
    // has the wrong type.
    for (const Json& bad : {Json(3), Json{{"SaleId", "S-x"}, {"Customer", 5}}}) {
        Json broken = sales;
        // The copy keeps sales intact for the next round. Index 1900 of 2000 leaves good elements
        // on both sides of the bad one.
        broken[1900] = bad;
        // The bad element sits at index 1900 in one report and at index 1 in the other, yet the
        // lines must be equal. The message can therefore not depend on the position or on how the
        // list was split up.
        EXPECT_EQ(errorLineOf(broken), errorLineOf(Json::array({sales[0], bad}))) << bad.dump();
    }
}

TEST_F(ReportRequestsTest, AutomaticCashRegisterFlagIsSearchedInItsPlaces)
{
    // The flag is looked for in the reply itself, then under its own name, then in data, then in
    // result, and the first readable value wins. With "yes" under its name, false in data and true
    // in result, "yes" is passed over, data gives false and result is not used. Readable are
    // booleans, 0 and 1, and their texts in any case with blanks around them.
    struct Case {
        QByteArray reply;
        const char* result;
    } cases[] = {
        {"true", "true"},
        {R"("1")", "true"},
        {"1", "true"},
        {R"(" False ")", "false"},
        {R"({"isAutomaticCashRegister":"TRUE"})", "true"},
        {R"({"isAutomaticCashRegister":0})", "false"},
        {R"({"data":true})", "true"},
        {R"({"data":{"isAutomaticCashRegister":1}})", "true"},
        {R"({"result":{"isAutomaticCashRegister":true}})", "true"},
        {R"({"isAutomaticCashRegister":"yes","data":{"isAutomaticCashRegister":false},"result":true})", "false"},
        {R"({"data":"yes","result":"0"})", "false"},
        {R"({"data":"yes"})", "nothing"},
        {"{}", "nothing"},
        {"null", "nothing"},
    };
    for (const Case& c : cases) {
        unauthorized().setValue(true);
        logs->clear();
        EXPECT_EQ(answer("getAutomaticCashRegister", 200, c.reply), c.result) << c.reply.toStdString();
        EXPECT_TRUE(unauthorized().value()) << c.reply.toStdString();
        // A reply without a readable flag gives "nothing" quietly. That differs from a reply that
        // is no JSON, such as <html>, which does log an error line.
        EXPECT_FALSE(logs->contains("Error in ")) << c.reply.toStdString();
    }
}

TEST_F(ReportRequestsTest, TracedOperationsLogTheirTraffic)
{
    // The trace has three parts on lines of their own: name and status, verb and address, then the
    // reply body. It is written for a failure status here and for a success below.
    answer("getAutomaticCashRegister", 401, R"({"message":"expired"})");
    EXPECT_TRUE(logs->contains("getAutomaticCashRegister: 401\nGET " + kApi
                               + "Beneficiarys/GetIsAutomaticCashRegister/B-7\n{\"message\":\"expired\"}"));

    answer("updateAutomaticCashRegister", 200, "ok", "text/plain");
    EXPECT_TRUE(logs->contains("updateAutomaticCashRegister: 200\nPUT " + kApi + "Beneficiarys/UpdateIsAutomaticCashRegister\nok"));
}

TEST_F(ReportRequestsTest, IdentifiersAndQueryValuesCannotChangeTheEndpoint)
{
    // The slash, question mark and equals sign of the identifier are percent-encoded, so B/7?x=1
    // stays one path segment, B%2F7%3Fx%3D1, and does not open a deeper path or a query.
    backend->on("GET", kApi + "Beneficiarys/GetIsAutomaticCashRegister/B%2F7%3Fx%3D1").reply(200, "true");
    EXPECT_EQ(awaitedText(RegisterRequests::getAutomaticCashRegister("B/7?x=1")), "true");

    // The & and = inside the start date become %26 and %3D. Left as they are, the value would add
    // a second endDate and change the period asked for.
    const QString summary = kApi + "BeneficiaryFinance/GetSummary?startDate=2024-01-01%26endDate%3D2030&endDate=2024-01-31";
    backend->on("GET", summary).reply(200, R"({"balance":1})");
    EXPECT_EQ(awaitedText(ReportRequests::getFinanceSummary("2024-01-01&endDate=2030", "2024-01-31")), "1");
    // Compares the address that reached the backend, so that the escapes are known to have
    // survived the sending.
    EXPECT_EQ(backend->lastRequest().address, summary);

    logs->clear();
    // Percent-encoding does not help with "..", since dots are left as they are and the path would
    // climb one level. The identifier is refused instead, which reads as "nothing" with an error
    // line.
    EXPECT_EQ(awaitedText(RegisterRequests::getAutomaticCashRegister("..")), "nothing");
    EXPECT_TRUE(logs->contains("Error in getAutomaticCashRegister: "));
}

// The register's writes tell a refusal from no answer that tells: a gateway's answer leaves them
// unknown, a request that never left is known not sent.
TEST_F(ReportRequestsTest, ARegisterWriteAnsweredByAGatewayIsUnknownAndOneThatNeverLeftIsNotSent)
{
    // The calls return bare verdicts, so that three writes with different records can run through
    // the same two loops.
    const std::function<SentWrite::Verdict()> writes[] = {
        [] { return QCoro::waitFor(RegisterRequests::sendCashMovement(rec::Number(qint64(5000)), std::nullopt, "Deposit")).verdict; },
        [] { return QCoro::waitFor(RegisterRequests::sendSessionClosing(rec::Number(qint64(1000)), std::nullopt)).verdict; },
        [] { return QCoro::waitFor(RegisterRequests::sendSessionOpening(std::nullopt, {}, "DEV-9", std::nullopt, 1000)).verdict; },
    };
    // A 503 does not tell whether the request had already been passed on and carried out, so the
    // write has to be reported as unknown and not as refused.
    for (const char* path : {"CashRegisterSession/AddTransaction", "CashRegisterSession/CloseSession", "CashRegisterSession/OpenSession"})
        backend->on("POST", kApi + path).reply(503, "");
    for (const auto& write : writes)
        EXPECT_EQ(write(), SentWrite::Verdict::unknown);
    // This comes after the 503 round because it cuts off the host for the calls that follow.
    // Without a connection nothing can have been recorded, which makes notSent certain, where
    // unknown would leave the user to check.
    backend->refuse(QStringLiteral("tg.merchant-backend.test"));
    for (const auto& write : writes)
        EXPECT_EQ(write(), SentWrite::Verdict::notSent);
}
