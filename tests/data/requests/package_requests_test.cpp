/*
 * Checks the package and service package calls of CatalogueRequests against a test backend. One
 * table, endpoints(), ties a name to a verb, an address and a closure that makes the call and
 * turns its result into text; the fixture hands it to EndpointTableTest, and most tests then pick
 * a call by that name and supply only the reply. The tests follow a call from what is sent,
 * through success, failure status and unreadable body, to identifiers that must not alter the
 * address. A renamed row has to be renamed in the tests that use it, since the same names are also
 * looked for in the log.
 */
#include "app/data/requests/catalogue_requests.h"

#include "app/data/local_storage.h"
#include "app/data/requests/request_frame.h"
#include "app/data/storage_keys.h"
#include "app/utils/globals.h"
#include "support/endpoint_table.h"
#include "support/fixtures.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <functional>

using rec::Json;

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");

// The three lists have one entry for each product. Quantities are built from integers and are
// expected in the body as 1 and 2, while prices are reals, so 1000.0 keeps its decimal part.
CreatePackageRequest newPackage()
{
    CreatePackageRequest r;
    r.label = QStringLiteral("Menu midi");
    r.storageLocationId = QStringLiteral("S-1");
    r.productIds = {QStringLiteral("P-100"), QStringLiteral("P-200")};
    r.quantities = {rec::Number(1), rec::Number(2)};
    r.sellingPrices = {1000.0, 3500.5};
    return r;
}

// The spaces around the label are deliberate: the expected body has "Menu soir" without them.
// Fields left unset do not appear in the body at all.
UpdatePackageRequest packageChange()
{
    UpdatePackageRequest r;
    r.label = QStringLiteral(" Menu soir ");
    r.removeProductIds = QStringList{QStringLiteral("P-100")};
    return r;
}

CreateServicePackageRequest newServicePackage()
{
    CreateServicePackageRequest r;
    r.reference = QStringLiteral("FORFAIT-COIF");
    r.label = QStringLiteral("Forfait coiffure");
    r.productIds = {QStringLiteral("S-1")};
    r.totalConsumptions = {6};
    r.sellingPrices = {1500.0};
    return r;
}

// A null QString still counts as a given value, so the body is {"description":""}; a field that
// was never assigned leaves no key. That difference separates clearing a text from not touching
// it.
UpdateServicePackageRequest servicePackageChange()
{
    UpdateServicePackageRequest r;
    r.description = QString(); // the empty text clears the description
    return r;
}

// Each endpoint, called with the arguments of the body column.
std::vector<EndpointCase> endpoints()
{
    // The arguments are fixed inside the closures, and the expected bodies further down depend on
    // them, so the two change together. The last row turns its verdict into text itself:
    // Verdict::done gives "done" and every other verdict "not done".
    return {
        {"getAllPackages", "GET", kApi + "Packages/GetAllPackages", [] { return awaitedText(CatalogueRequests::getAllPackages()); }},
        {"getPackageDetails", "GET", kApi + "Packages/PK-1", [] { return awaitedText(CatalogueRequests::getPackageDetails("PK-1")); }},
        {"sendCreatePackage", "POST", kApi + "Packages/CreatePackage",
         [] { return awaitedText(CatalogueRequests::sendCreatePackage(newPackage())); }},
        {"sendPackageUpdate", "PUT", kApi + "Packages/updatePackage/PK-1",
         [] { return awaitedText(CatalogueRequests::sendPackageUpdate("PK-1", packageChange())); }},
        {"getAllServicePackages", "GET", kApi + "ServicePackages/GetAllServicePackages",
         [] { return awaitedText(CatalogueRequests::getAllServicePackages()); }},
        {"getServicePackageDetails", "GET", kApi + "ServicePackages/SP-9",
         [] { return awaitedText(CatalogueRequests::getServicePackageDetails("SP-9")); }},
        {"sendCreateServicePackage", "POST", kApi + "ServicePackages/CreateServicePackage",
         [] { return awaitedText(CatalogueRequests::sendCreateServicePackage(newServicePackage())); }},
        {"sendServicePackageUpdate", "PUT", kApi + "ServicePackages/UpdateServicePackage/SP-9",
         [] { return awaitedText(CatalogueRequests::sendServicePackageUpdate("SP-9", servicePackageChange())); }},
        {"sendServicePackageDeletion", "DELETE", kApi + "ServicePackages/SP-9",
         [] { return awaitedText(CatalogueRequests::sendServicePackageDeletion("SP-9")); }},
        {"getCustomerServicePackages", "GET", kApi + "ServicePackages/CustomerServicePackages/C-3",
         [] { return awaitedText(CatalogueRequests::getCustomerServicePackages("C-3")); }},
        {"consumeServicePackageService", "POST", kApi + "ServicePackages/Consume",
         [] { return QCoro::waitFor(CatalogueRequests::sendServicePackageUse("CSC-1")).verdict == SentWrite::Verdict::done ? "done" : "not done"; }},
    };
}

} // namespace

// GoogleTest builds a new fixture object for each test, so the table is built afresh each time and
// no test can pass a changed one to the next.
class PackageRequestsTest : public EndpointTableTest {
protected:
    PackageRequestsTest() : EndpointTableTest(endpoints()) {}
};

TEST_F(PackageRequestsTest, EachEndpointSendsItsVerbAddressHeadersAndBody)
{
    // The JSON content type does not follow from having a body: the two detail reads carry it with
    // an empty body, while the list reads and the deletion send the bearer header alone.
    constexpr unsigned json = Header::Bearer | Header::JsonContent;
    expectSends({
        {"getAllPackages", Header::Bearer, ""},
        {"getPackageDetails", json, ""},
        {"sendCreatePackage", json,
         R"({"label":"Menu midi","storageLocationId":"S-1","productIds":["P-100","P-200"],"quantities":[1,2],"sellingPrices":[1000.0,3500.5]})"},
        {"sendPackageUpdate", json, R"({"label":"Menu soir","removeProductIds":["P-100"]})"},
        {"getAllServicePackages", Header::Bearer, ""},
        {"getServicePackageDetails", json, ""},
        {"sendCreateServicePackage", json,
         R"({"reference":"FORFAIT-COIF","label":"Forfait coiffure","productIds":["S-1"],"totalConsumptions":[6],"sellingPrices":[1500.0]})"},
        {"sendServicePackageUpdate", json, R"({"description":""})"},
        {"sendServicePackageDeletion", Header::Bearer, ""},
        {"getCustomerServicePackages", Header::Bearer, ""},
        {"consumeServicePackageService", json, R"({"customerServicePackageContentId":"CSC-1"})"},
    });
}

// The two list reads differ in strictness. For packages one unreadable element loses the whole
// list, while for service packages the element is skipped and the rest kept. A reply of the wrong
// type gives "nothing" for packages but an empty list for service packages. Where several keys
// could hold the list, an empty data still wins over packages, and a null data lets items be used.
TEST_F(PackageRequestsTest, SuccessRepliesGiveTheirResults)
{
    // Results are compared as text: a list shows its identifiers in brackets, "[V-1:2]" adds the
    // number of services, and a write gives "done" or "refused: " with the backend's message. A
    // create with isSuccess false is refused in spite of its status 200, while an update is done
    // even with an empty body or a list.
    struct Case {
        const char* name;
        int status;
        QByteArray reply;
        const char* result;
        const char* line; // a developer-log line it writes; nullptr: none of its own
    } cases[] = {
        {"getAllPackages", 200, R"([{"code":"PK-1"},{"code":"PK-2"}])", "[PK-1,PK-2]", nullptr},
        {"getAllPackages", 200, R"({"packages":[{"code":"PK-3"}]})", "[PK-3]", nullptr},
        {"getAllPackages", 200, R"({"data":[],"packages":[{"code":"PK-3"}]})", "[]", nullptr},
        {"getAllPackages", 200, R"({"data":null,"items":[{"code":"PK-4"}]})", "[PK-4]", nullptr},
        // A list with a package that does not read, or a reply without the list, is no list.
        {"getAllPackages", 200, R"([{"code":"PK-1"},"PK-2",{"code":5}])", "nothing",
         "getAllPackages: skip malformed package item: "},
        {"getAllPackages", 200, R"({"data":{}})", "nothing", "getAllPackages: unexpected response shape (map without list)"},
        {"getAllPackages", 200, R"("PK-1")", "nothing", "getAllPackages: unexpected response type string"},
        {"getAllServicePackages", 200, R"({"servicePackages":[{"servicePackageId":"SP-1"}]})", "[SP-1]", nullptr},
        {"getAllServicePackages", 200, R"([{"id":"SP-2"},"SP-3"])", "[SP-2]", nullptr},
        {"getAllServicePackages", 200, R"([{"id":{}},{"id":"SP-4"}])", "[SP-4]",
         "getAllServicePackages: skip malformed item: "},
        {"getAllServicePackages", 200, "3", "[]", "getAllServicePackages: unexpected response type number"},
        {"getPackageDetails", 200, readFixture("pos/package_details.json"), "PK-1:2", nullptr},
        {"getServicePackageDetails", 200, readFixture("pos/service_package_details.json"), "SP-9:2", nullptr},
        {"sendCreatePackage", 200, R"({"isSuccess":true,"code":"PK-9"})", "done", nullptr},
        {"sendCreatePackage", 201, R"({"code":"PK-9"})", "done", nullptr},
        {"sendCreatePackage", 200, R"({"isSuccess":false,"message":"Nom pris"})", "refused: Nom pris", nullptr},
        {"sendCreateServicePackage", 201, R"({"id":"SP-10"})", "done", nullptr},
        {"sendPackageUpdate", 200, "", "done", nullptr},
        {"sendPackageUpdate", 201, R"({"isSuccess":true})", "done", nullptr},
        {"sendPackageUpdate", 200, "[1]", "done", nullptr},
        {"sendServicePackageUpdate", 200, "null", "done", nullptr},
        {"sendServicePackageUpdate", 201, R"({"id":"SP-9"})", "done", nullptr},
        {"sendServicePackageDeletion", 204, "", "done", nullptr},
        {"getCustomerServicePackages", 200, R"([{"saleReference":"V-1","services":[{"id":"CSC-1"},{"id":"CSC-2"}]}])",
         "[V-1:2]", nullptr},
        {"getCustomerServicePackages", 200, R"([{"saleReference":"V-1"},3,{"services":5}])", "[V-1:0]",
         "getCustomerServicePackages: skip malformed item: "},
        {"getCustomerServicePackages", 200, R"({"data":[{"saleReference":"V-1"}]})", "[]",
         "getCustomerServicePackages: unexpected response type object"},
        {"consumeServicePackageService", 200, "not json", "done", nullptr},
    };
    for (const Case& c : cases) {
        // Starts raised, so that a success which lowered the signal would be noticed.
        unauthorized().setValue(true);
        logs->clear();
        EXPECT_EQ(answer(c.name, c.status, c.reply), QString::fromUtf8(c.result)) << c.name << " " << c.reply.toStdString();
        EXPECT_TRUE(unauthorized().value()) << c.name << ": a success leaves the signal as it was";
        // Exactly one line is expected even with two bad elements: in the customer list the bare 3
        // is dropped without a word and only the object that does not read is logged. A row
        // without a line demands that the call's name is absent from the log.
        if (c.line)
            EXPECT_EQ(logs->all().count(QString::fromUtf8(c.line)), 1) << c.name << " " << c.reply.toStdString();
        else
            EXPECT_FALSE(logs->contains(QString::fromLatin1(c.name))) << c.name << " " << c.reply.toStdString();
    }
}

// A read accepts 200 alone, so even 201 gives "nothing". The detail reads also log the status, the
// request and the reply text, whereas the list reads log nothing under their name.
TEST_F(PackageRequestsTest, FailureStatusesGiveTheFailureValueWithTheRowsRuleAndLine)
{
    struct Case {
        const char* name;
        int notOk; // a status just outside the success set, beside 401 and 500
        // Whether a 401 raises the unauthorized signal and clears the stored sign-in.
        bool dropClear;
        const char* result;
        QString line; // up to the reply text, %1: the status; empty: no line
    } cases[] = {
        {"getAllPackages", 201, true, "nothing", {}},
        {"getPackageDetails", 201, true, "nothing", "Erreur HTTP : %1\nGET " + kApi + "Packages/PK-1\n"},

        {"getAllServicePackages", 201, true, "nothing", {}},
        {"getServicePackageDetails", 201, true, "nothing", "Erreur HTTP : %1\nGET " + kApi + "ServicePackages/SP-9\n"},

        {"getCustomerServicePackages", 201, true, "nothing", {}},
    };
    for (const Case& c : cases) {
        for (const int status : {401, 500, c.notOk}) {
            // Stored again for every status, because the 401 that comes first removes it and the
            // later statuses must show that they leave it in place.
            QCoro::waitFor(LocalStorage(StorageKeys::authData).setData(QStringLiteral(R"({"token":"t"})")));
            // The signal starts at the opposite of what a dropClear row expects, so the call
            // itself must change it.
            const bool before = status != 401;
            unauthorized().setValue(before);
            logs->clear();
            EXPECT_EQ(answer(c.name, status, "refusé", "text/plain; charset=utf-8"), c.result) << c.name << " " << status;
            const bool drops = c.dropClear && status == 401;
            // For a dropClear row a 401 starts at false and must end at true, while a 500 or 201
            // starts at true and must end at false. A row without dropClear would expect the
            // starting value back.
            EXPECT_EQ(unauthorized().value(), drops || (before && !c.dropClear)) << c.name << " " << status;
            const bool stored = QCoro::waitFor(LocalStorage(StorageKeys::authData).getData()).isValid();
            EXPECT_EQ(stored, !drops) << c.name << " " << status;
            if (c.line.isEmpty())
                EXPECT_FALSE(logs->contains(QString::fromLatin1(c.name))) << c.name << " " << status;
            else
                EXPECT_TRUE(logs->contains(c.line.arg(status) + (status == 204 ? "" : "refusé"))) // 204 has no body
                    << c.name << " " << status;
            // That line belongs to replies that could not be read; a failure status with a plain
            // text body must not produce it.
            EXPECT_FALSE(logs->contains("Error in ")) << c.name << " " << status;
        }
    }
    // The writes: a 401 is refused in the backend's words, a 500 leaves them unknown.
    const std::pair<const char*, Rule401> writes[] = {{"sendCreatePackage", Rule401::None},
                                                      {"sendPackageUpdate", Rule401::DropClear},
                                                      {"sendServicePackageUpdate", Rule401::DropClear},
                                                      {"sendServicePackageDeletion", Rule401::None}};
    // The rule follows the operation: both updates use DropClear, while creation and deletion use
    // None.
    for (const auto& [name, rule] : writes) {
        for (const auto& [status, result] : {std::pair{401, "refused: Session expirée"}, std::pair{500, "unknown"}}) {
            // An earlier pass may have cleared the sign-in, so each check begins with one stored.
            QCoro::waitFor(LocalStorage(StorageKeys::authData).setData(QStringLiteral(R"({"token":"t"})")));
            expectFailureRule(*backend, operation(name), status, rule, result, R"({"message":"Session expirée"})");
        }
    }
}

// Covers bodies that are not JSON, an empty body, JSON of the wrong type, and a field of the wrong
// type such as a code given as 5. All of them arrive with status 200, so it is the reading that
// fails and not the status check.
TEST_F(PackageRequestsTest, AnUnreadableReplyGivesTheFailureValueAndOneLine)
{
    struct Case {
        const char* name;
        int status;
        QByteArray reply;
    } cases[] = {
        {"getAllPackages", 200, "<html>"},
        {"getPackageDetails", 200, "[]"},
        {"getPackageDetails", 200, R"({"code":5})"},

        {"getAllServicePackages", 200, ""},
        {"getServicePackageDetails", 200, R"({"id":{}})"},
        {"getCustomerServicePackages", 200, "<html>"},
    };
    for (const Case& c : cases) {
        logs->clear();
        EXPECT_EQ(answer(c.name, c.status, c.reply), "nothing") << c.name << " " << c.reply.toStdString();
        // Counting instead of searching shows that the failure is logged once and not again
        // further up.
        EXPECT_EQ(logs->all().count(QStringLiteral("Error in ") + c.name + ": "), 1) << c.name << " " << c.reply.toStdString();
    }
}

TEST_F(PackageRequestsTest, AnIdentifierStaysOnePathSegment)
{
    // Slash, question mark and equals sign are sent as %2F, %3F and %3D. Unencoded, the slash
    // would begin a new path segment and the question mark a query. The 0 after the colon belongs
    // to a package without contents.
    backend->on("GET", kApi + "Packages/PK%2F1%3Fx%3D1").reply(200, R"({"code":"PK/1?x=1"})");
    EXPECT_EQ(awaitedText(CatalogueRequests::getPackageDetails("PK/1?x=1")), "PK/1?x=1:0");
    // With its slash encoded, "../Packages" is one odd name under ServicePackages and no step up
    // to the packages.
    backend->on("DELETE", kApi + "ServicePackages/..%2FPackages").reply(204);
    EXPECT_EQ(awaitedText(CatalogueRequests::sendServicePackageDeletion("../Packages")), "done");

    // Percent-encoding cannot help with these identifiers: an empty one leaves the bare collection
    // address, and "." and ".." are path steps made of characters that need no encoding. Reads
    // answer "nothing" and writes "not sent". The names are those found in the log, which for the
    // deletion and the update differ from the method names.
    struct Case {
        const char* name;
        std::function<QString()> call;
        const char* result;
    } refused[] = {
        {"getServicePackageDetails", [] { return awaitedText(CatalogueRequests::getServicePackageDetails("")); }, "nothing"},
        {"deleteServicePackage", [] { return awaitedText(CatalogueRequests::sendServicePackageDeletion("..")); }, "not sent"},
        {"getCustomerServicePackages", [] { return awaitedText(CatalogueRequests::getCustomerServicePackages(".")); }, "nothing"},
        {"updatePackage", [] { return awaitedText(CatalogueRequests::sendPackageUpdate("", packageChange())); }, "not sent"},
    };
    // Taken after the two calls above, which do send, so that only requests from the refused
    // identifiers could change it.
    const std::size_t sentBefore = backend->requests().size();
    for (const Case& c : refused) {
        logs->clear();
        EXPECT_EQ(c.call(), c.result) << c.name;
        EXPECT_TRUE(logs->contains(QStringLiteral("Error in ") + c.name + ": ")) << c.name;
    }
    EXPECT_EQ(backend->requests().size(), sentBefore) << "nothing is sent for a refused identifier";
}
