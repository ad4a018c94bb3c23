/*
 * Runs the customer, loyalty card and terminal requests against a scripted backend and checks both
 * what goes out and what each reply becomes. A table pairs an operation's verb and address with a
 * closure that waits for the request and boils its result down to a short text. Reads come out as
 * ids such as "[C-3]" or as "nothing", writes as "done", "refused: ..." or "unknown". The tests
 * look rows up by name, so a name in a case list has to match the table exactly. Tests that watch
 * the session or the unauthorized flag set them first.
 */
#include "app/data/requests/customer_requests.h"

#include "app/data/local_storage.h"
#include "app/data/requests/request_frame.h"
#include "app/data/storage_keys.h"
#include "app/utils/globals.h"
#include "support/backend_fixture.h"
#include "support/endpoint_table.h"
#include "support/fixtures.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
// Built from kApi, so it has to stay below it: within one file, globals are initialised in the
// order they are defined.
const QString kCustomers = kApi + "BeneficiaryCustomers/";

// Fills in four fields and leaves the rest unset. The request test relies on that: it expects
// "Kossi" under Firstname and null under Address.
CreateCustomerModel kossi()
{
    CreateCustomerModel c;
    c.firstname = QStringLiteral("Kossi");
    c.name = QStringLiteral("Mensah");
    c.tel1 = QStringLiteral("90000001");
    c.gendercode = QStringLiteral("M");
    return c;
}

// Reduces customers to their ids, so that one text comparison covers both outcomes: "[C-3]" for a
// list that was read, "nothing" for one that was not.
QString customerIds(const std::optional<std::vector<CustomerModel>>& customers)
{
    return describeList(customers, [](const CustomerModel& c) { return c.customerid; });
}

// Each closure blocks until its request has ended, so a reply must be scripted on the backend
// before it is run. The ids used here (C-3, CR-9, L-9, B-7, 90000001) come back in the expected
// addresses and bodies; change them together.
std::vector<EndpointCase> endpoints()
{
    return {
        {"getCustomers", "GET", kCustomers + "GetAllCustomerBeneficiary",
         [] { return customerIds(QCoro::waitFor(CustomerRequests::getCustomers())); }},
        {"sendCreateCustomer", "POST", kCustomers + "CreateBeneficiaryCustomer",
         [] { return resultText(QCoro::waitFor(CustomerRequests::sendCreateCustomer(kossi()))); }},
        {"sendCustomerUpdate", "PUT", kCustomers + "UpdateBeneficiaryCustomer/C-3",
         [] { return resultText(QCoro::waitFor(CustomerRequests::sendCustomerUpdate("C-3", kossi()))); }},
        {"searchCustomerByPhoneOrLoyaltyCard", "GET", kCustomers + "SearchCustomerByPhoneOrLoyaltyCard/90000001",
         [] { return customerIds(QCoro::waitFor(CustomerRequests::searchCustomerByPhoneOrLoyaltyCard("90000001"))); }},
        {"getCardNotAssigned", "GET", kApi + "Cards/GetBenefCardNotAssign",
         [] {
             return describeList(QCoro::waitFor(CustomerRequests::getCardNotAssigned()),
                                 [](const LoyaltyCard& c) { return c.loyaltycardid; });
         }},
        {"sendCardAffiliation", "POST", kApi + "Cards/AffiliationCard",
         [] { return resultText(QCoro::waitFor(CustomerRequests::sendCardAffiliation("CR-9", "L-9", "C-3"))); }},
        {"getAllTpe", "GET", kApi + "TpeAccountApi/GetAllTpe",
         [] { return describeList(QCoro::waitFor(CustomerRequests::getAllTpe()), [](const TpeModel& t) { return t.id; }); }},
        {"sendTerminalToggle", "POST", kApi + "TpeAccountApi/ToggleStatus/B-7",
         [] { return resultText(QCoro::waitFor(CustomerRequests::sendTerminalToggle("B-7"))); }},
    };
}

// Raw bytes of a single object, not of a list: the cases add the brackets or the wrapping key
// themselves, as in "[" + kCustomer + "]".
const QByteArray kCustomer = readFixture("pos/customer_reply.json");
const QByteArray kCard = readFixture("pos/loyalty_card_reply.json");
// The second user has no login and is inactive, yet the expected result is "[U-1,U-2]": neither
// point drops a terminal from the list.
const QByteArray kUsers = R"([{"id":"U-1","login":"caisse1"},{"id":"U-2","isActive":false}])";

// Reads the stored session back; an invalid value means that it has been cleared.
bool sessionStored()
{
    return QCoro::waitFor(LocalStorage(StorageKeys::authData).getData()).isValid();
}

} // namespace

class CustomerRequestsTest : public EndpointTableTest {
protected:
    CustomerRequestsTest() : EndpointTableTest(endpoints()) {}
};

TEST_F(CustomerRequestsTest, EachOperationSendsItsVerbAddressHeadersAndBody)
{
    const std::pair<QByteArray, QByteArray> bearer{"Authorization", "Bearer tok-SECRET-session"};
    const std::pair<QByteArray, QByteArray> json{"Content-Type", "application/json"};
    // Both lists name headers that must be absent. Content-Type is missing from the second because
    // the writes that use it are expected to carry that header.
    const std::vector<QByteArray> bearerOnly{"X-Tenant", "Content-Type", "Accept"};
    const std::vector<QByteArray> noExtras{"X-Tenant", "Accept"};
    // Includes keys for fields that kossi() leaves unset: an unset field still has its key in the
    // body.
    const std::vector<std::string> customerKeys{"Firstname", "Address",    "Dateofbirth", "Tel1",       "Mob1",
                                                "Email1",    "Gendercode", "Name",        "Nationality"};
    // The order of these rows matters, because the checks after the loop pick requests by
    // position. sendTerminalToggle names no body keys, as its id travels in the address, but it
    // still declares a JSON content type.
    const ExpectedRequestShape cases[] = {
        {"getCustomers", {bearer}, bearerOnly, {}},
        {"sendCreateCustomer", {bearer, json}, noExtras, customerKeys},
        {"sendCustomerUpdate", {bearer, json}, noExtras, customerKeys},
        {"searchCustomerByPhoneOrLoyaltyCard", {bearer}, bearerOnly, {}},
        {"getCardNotAssigned", {bearer}, bearerOnly, {}},
        {"sendCardAffiliation", {bearer, json}, noExtras, {"CardReference", "Loyaltycardid", "CustomerId"}},
        {"getAllTpe", {bearer}, bearerOnly, {}},
        {"sendTerminalToggle", {bearer, json}, noExtras, {}},
    };
    for (const ExpectedRequestShape& c : cases)
        ::expectSends(*backend, operation(c.name), c);

    // Requests are counted from zero in the order of the cases above, one for each: 5 is
    // sendCardAffiliation and 1 is sendCreateCustomer. A row inserted before them shifts both
    // numbers.
    EXPECT_EQ(backend->requests().at(5).json(),
              nlohmann::ordered_json::parse(R"({"CardReference":"CR-9","Loyaltycardid":"L-9","CustomerId":"C-3"})"));
    EXPECT_EQ(backend->requests().at(1).json().at("Firstname"), "Kossi");
    EXPECT_TRUE(backend->requests().at(1).json().at("Address").is_null()) << "an unset field goes as null";
}

TEST_F(CustomerRequestsTest, SuccessRepliesGiveTheirRecordsOrFlags)
{
    // Lists may come bare or under a key, and a customer search also accepts one lone customer.
    // For getAllTpe a null "data" does not end the search: the list is then taken from "tpes". For
    // a customer update, an empty body or "[false]" still counts as done; it takes an object with
    // isSuccess false to make a refusal, whose message is passed on.
    const std::vector<ReplyCase> cases{
        {"getCustomers", 200, "[" + kCustomer + "]", "[C-3]"},
        {"getCustomers", 200, R"({"customer":[)" + kCustomer + "]}", "[C-3]"},
        {"sendCreateCustomer", 200, R"({"isSuccess":true})", "done"},
        {"sendCreateCustomer", 200, R"({"isSuccess":false,"message":"Existe déjà"})", "refused: Existe déjà"},
        {"sendCustomerUpdate", 200, "", "done"},
        {"sendCustomerUpdate", 201, R"({"isSuccess":true})", "done"},
        {"sendCustomerUpdate", 200, R"({"isSuccess":false,"message":"Téléphone pris"})", "refused: Téléphone pris"},
        {"sendCustomerUpdate", 200, "[false]", "done"},
        {"searchCustomerByPhoneOrLoyaltyCard", 200, "[" + kCustomer + "]", "[C-3]"},
        {"searchCustomerByPhoneOrLoyaltyCard", 200, R"({"customer":[)" + kCustomer + "]}", "[C-3]"},
        {"searchCustomerByPhoneOrLoyaltyCard", 200, kCustomer, "[C-3]"},
        {"searchCustomerByPhoneOrLoyaltyCard", 200, "\"none\"", "nothing"},
        {"getCardNotAssigned", 200, "[" + kCard + "]", "[L-9]"},
        {"sendCardAffiliation", 200, R"({"isSuccess":true})", "done"},
        {"sendCardAffiliation", 200, R"({"isSuccess":false,"message":"Carte déjà affectée"})", "refused: Carte déjà affectée"},
        {"getAllTpe", 200, kUsers, "[U-1,U-2]"},
        {"getAllTpe", 200, R"({"data":)" + kUsers + "}", "[U-1,U-2]"},
        {"getAllTpe", 200, R"({"data":null,"tpes":)" + kUsers + "}", "[U-1,U-2]"},
        {"getAllTpe", 200, R"({"count":0})", "nothing", "Error in getAllTpe: "}, // an object without the list is none
    };
    expectResults(*backend, *logs, operations(), cases);
}

TEST_F(CustomerRequestsTest, FailureRepliesGiveTheFailureValueAndApplyTheRule)
{
    struct Case {
        const char* name;
        const char* failure;
    } cases[] = {
        {"getCustomers", "nothing"},
        {"searchCustomerByPhoneOrLoyaltyCard", "nothing"},
        {"getCardNotAssigned", "nothing"},
        {"getAllTpe", "nothing"},
    };
    for (const Case& c : cases)
        expectFailureReplies(*backend, operation(c.name), Rule401::DropClear, QString::fromUtf8(c.failure),
                             R"({"isSuccess":true})");
    // The writes: a 401 is refused, a 500 leaves them unknown.
    for (const char* name : {"sendCustomerUpdate", "sendCardAffiliation"}) {
        for (const auto& [status, result] : {std::pair{401, "refused: Session expirée"}, std::pair{500, "unknown"}}) {
            // Stored anew for each status, since the 401 pass may have cleared it before the 500
            // pass starts.
            QCoro::waitFor(LocalStorage(StorageKeys::authData).setData(QStringLiteral(R"({"isSuccess":true})")));
            expectFailureRule(*backend, operation(name), status, Rule401::DropClear, result, R"({"message":"Session expirée"})");
        }
    }
    // Outside the success sets although 2xx: nothing tells.
    for (const char* name : {"sendCustomerUpdate"}) {
        // Starts at true so that false afterwards proves the operation itself lowered the flag.
        unauthorized().setValue(true);
        // An empty body with status 200 is "done" for this same operation, so it is the status 204
        // that makes the outcome "unknown" here.
        backend->on(operation(name).method, operation(name).address).reply(204, "");
        EXPECT_EQ(operation(name).run(), "unknown") << name;
        EXPECT_FALSE(unauthorized().value()) << name;
    }
}

TEST_F(CustomerRequestsTest, DecodeFirstOperationsFailOnAReplyThatIsNotJsonWhateverItsStatus)
{
    // The bracket reply is well-formed JSON, 60000 levels deep, so it has to be refused for its
    // depth and not for its syntax. 1e400 is valid as text too, but lies beyond the largest
    // double, about 1.8e308.
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        const char* line;
    } cases[] = {
        {"getCustomers", 401, "", "Error in getCustomers: "},
        {"getCustomers", 500, "<html>", "Error in getCustomers: "},
        {"getCardNotAssigned", 401, "", "Erreur dans getCardNotAssigned: "},
        {"getCardNotAssigned", 502, "Bad gateway", "Erreur dans getCardNotAssigned: "},
        // Hostile replies: nested deep enough to exhaust the stack, a number out of range.
        {"getCustomers", 200, QByteArray(60000, '[') + QByteArray(60000, ']'), "Error in getCustomers: "},
        {"getCardNotAssigned", 200, R"({"data": [{"reference": 1e400}]})", "Erreur dans getCardNotAssigned: "},
    };
    for (const Case& c : cases) {
        // The session and the flag are set before each row because the test is about them staying
        // as they are: with an undecodable body, even a 401 must neither clear the session nor
        // lower the flag.
        QCoro::waitFor(LocalStorage(StorageKeys::authData).setData(QStringLiteral(R"({"isSuccess":true})")));
        unauthorized().setValue(true);
        backend->on("GET", operation(c.name).address).reply(c.status, c.body);
        // Several rows expect the same error line, so without this a line left by an earlier row
        // could satisfy a later one.
        logs->clear();
        EXPECT_EQ(operation(c.name).run(), "nothing") << c.name << " " << c.status;
        EXPECT_TRUE(sessionStored()) << c.name << " " << c.status << ": no 401 rule";
        EXPECT_TRUE(unauthorized().value()) << c.name << " " << c.status;
        EXPECT_TRUE(logs->contains(QString::fromUtf8(c.line))) << c.name;
    }
}

TEST_F(CustomerRequestsTest, MalformedRepliesGiveTheFailureValueAndTheOperationsErrorLine)
{
    // A read that cannot be decoded gives "nothing", but a write gives "unknown": the server
    // answered 200 and may have acted, so neither success nor refusal can be reported. A "data"
    // wrapper that getAllTpe accepts is an error for getCardNotAssigned, even around an empty
    // list.
    const std::vector<ReplyCase> cases{
        {"getCustomers", 200, R"({"customer":{}})", "nothing",
         "Error in getCustomers: Unexpected response shape for customers"},
        {"getCustomers", 200, "[1]", "nothing", "Error in getCustomers: "},
        {"sendCustomerUpdate", 200, "<html>", "unknown", "A write's success reply does not read ("},
        {"searchCustomerByPhoneOrLoyaltyCard", 200, R"([{"customerid":7}])", "nothing",
         "Error in searchCustomerByPhoneOrLoyaltyCard: "},
        {"getCardNotAssigned", 200, R"({"data":[]})", "nothing", "Erreur dans getCardNotAssigned: "},
        {"sendCardAffiliation", 200, "[]", "unknown", "A write's success reply does not read ("},
        {"getAllTpe", 200, R"({"data":{}})", "nothing", "Error in getAllTpe: "},
        {"getAllTpe", 200, "true", "nothing", "Error in getAllTpe: "},
    };
    expectResults(*backend, *logs, operations(), cases);
}

TEST_F(CustomerRequestsTest, TracedOperationsLogStatusRequestAndReply)
{
    // The search logs three separate lines under the shorter name "searchCustomer", while
    // getCardNotAssigned logs one message that spans three lines.
    const std::vector<TraceCase> cases{
        {"searchCustomerByPhoneOrLoyaltyCard",
         404,
         "absent",
         {"searchCustomer URL: " + operation("searchCustomerByPhoneOrLoyaltyCard").address, "searchCustomer status: 404",
          "searchCustomer body: absent"}},
        {"getCardNotAssigned", 500, "{}", {"Erreur HTTP : 500\nGET " + operation("getCardNotAssigned").address + "\n{}"}},
    };
    expectLogLines(*backend, *logs, operations(), cases);
}

TEST_F(CustomerRequestsTest, ASearchTermIsOnePathSegment)
{
    // The slash of the term must arrive as %2F and the question mark as %3F. Sent as they are,
    // "FID/0001?all" would become two path segments and a query.
    const QString address = kCustomers + "SearchCustomerByPhoneOrLoyaltyCard/FID%2F0001%3Fall";
    backend->on("GET", address).reply(200, "[" + kCustomer + "]");
    EXPECT_EQ(customerIds(QCoro::waitFor(CustomerRequests::searchCustomerByPhoneOrLoyaltyCard("FID/0001?all"))), "[C-3]");
    EXPECT_EQ(backend->lastRequest().address, address);
}
