/*
 * Runs the catalogue calls against a scripted backend and checks the request that goes out, the
 * text form of the result and the log lines. The table from endpoints() ties a name to a verb, an
 * address and a closure that makes the call; the fixture hands it to its base class, so the other
 * tables can refer to a call by that name. The scripted replies, the captured log and the
 * unauthorized signal are shared by the cases of one test, so loops that look at the log clear it
 * before each case, and the signal is raised before a call that may lower it.
 */
#include "app/data/requests/catalogue_requests.h"

#include "app/utils/globals.h"
#include "support/endpoint_table.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using rec::Json;

namespace {

// Ends in a slash because the paths are appended to it directly. The connection test refuses this
// same host by its literal name, so the two must change together.
const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");

// The expected bodies call toJson() on this same model, so they check that the request carries the
// model's own serialisation rather than pinning the field names. The code is also the path segment
// expected in the UpdateCategory address.
CreateCategoryModel drinks()
{
    CreateCategoryModel m;
    m.productcategorycode = QStringLiteral("BOISSONS");
    m.name = QStringLiteral("Boissons");
    m.isActive = true;
    return m;
}

CreateProductModel juice()
{
    CreateProductModel m;
    m.name = QStringLiteral("Jus de bissap");
    m.productCategoryCode = QStringLiteral("BOISSONS");
    m.sellingPrice = 1500;
    m.quantity = 12;
    return m;
}

// Starts from a complete product fixture and replaces just the id, so a test can spoil one field
// and know that field is the cause. The fixture is read and parsed anew on each call, so changing
// one product leaves the others untouched.
Json productJson(const char* id)
{
    Json product = rec::parse(readFixture(QStringLiteral("pos/product.json")));
    product["productid"] = id;
    return product;
}

// Without a wrapper the body is a bare array; with "products" it becomes {"products":[...]}, which
// lets the tests feed both reply shapes. Items need not be objects: some tests slip in 42 or "P-2"
// to plant a malformed entry.
QByteArray productList(std::initializer_list<Json> items, const char* wrapper = nullptr)
{
    const Json list(items);
    if (!wrapper)
        return rec::dumpUtf8(list);
    Json map = Json::object();
    map[wrapper] = list;
    return rec::dumpUtf8(map);
}

// The name is the key by which the other tables find a row, so renaming one here means renaming it
// there. It is not always the name the log uses: sendCategoryUpdate logs as updateCategory, and
// GetAllCategoryForProductCreation logs as getAllCategories. The closures capture nothing and make
// the call when run, not when the table is built.
std::vector<EndpointCase> endpoints()
{
    return {
        {"getAllCategories", "GET", kApi + "Category/GetAllCategory",
         [] { return awaitedText(CatalogueRequests::getAllCategories()); }},
        {"GetAllCategoryForProductCreation", "GET", kApi + "Category/GetAllCategoryForProductCreation",
         [] { return awaitedText(CatalogueRequests::GetAllCategoryForProductCreation()); }},
        {"sendCreateCategory", "POST", kApi + "Category/CreateCategory",
         [] { return awaitedText(CatalogueRequests::sendCreateCategory(drinks())); }},
        {"sendCategoryUpdate", "PUT", kApi + "Category/UpdateCategory/BOISSONS",
         [] { return awaitedText(CatalogueRequests::sendCategoryUpdate("BOISSONS", drinks())); }},
        {"getAllProducts", "GET", kApi + "Products/GetAllProducts",
         [] { return awaitedText(CatalogueRequests::getAllProducts()); }},
        {"getVariants", "GET", kApi + "Products/GetVariants/P-1",
         [] { return awaitedText(CatalogueRequests::getVariants("P-1")); }},
        {"sendCreateProduct", "POST", kApi + "Products/CreateProduct",
         [] { return awaitedText(CatalogueRequests::sendCreateProduct(juice())); }},
        {"sendProductUpdate", "PUT", kApi + "Products/UpdateProduct/P-1",
         [] { return awaitedText(CatalogueRequests::sendProductUpdate("P-1", juice())); }},
        {"sendSupply", "POST", kApi + "Products/Supplying", [] { return awaitedText(CatalogueRequests::sendSupply(24, "P-1")); }},
        {"getConsigneContainers", "GET", kApi + "Products/GetConsigneContainers",
         [] { return awaitedText(CatalogueRequests::getConsigneContainers()); }},
        {"getConsigneModuleActive", "GET", kApi + "Products/GetConsigneModuleActive",
         [] { return awaitedText(CatalogueRequests::getConsigneModuleActive()); }},
        {"getBeneficiaryUnits", "GET", kApi + "BeneficiaryUnit",
         [] { return awaitedText(CatalogueRequests::getBeneficiaryUnits()); }},
        {"sendUnitCreation", "POST", kApi + "BeneficiaryUnit",
         [] { return awaitedText(CatalogueRequests::sendUnitCreation("Casier", true)); }},
        {"sendUnitUpdate", "PUT", kApi + "BeneficiaryUnit/7",
         [] { return awaitedText(CatalogueRequests::sendUnitUpdate("7", false, "Litre")); }},
        {"sendUnitDeletion", "DELETE", kApi + "BeneficiaryUnit/7",
         [] { return awaitedText(CatalogueRequests::sendUnitDeletion("7")); }},
    };
}

} // namespace

// GoogleTest makes a new fixture object for each test, so the endpoint table is rebuilt every time
// and no test sees a row altered by another.
class CatalogueRequestsTest : public EndpointTableTest {
protected:
    CatalogueRequestsTest() : EndpointTableTest(endpoints()) {}
};

TEST_F(CatalogueRequestsTest, EachEndpointSendsItsVerbAddressHeadersAndBody)
{
    // The header masks are bit flags. The writes that carry a body add the JSON content type, the
    // two consigne reads add the tenant, and sendUnitDeletion has no body and so expects the
    // bearer alone.
    const unsigned json = Header::Bearer | Header::JsonContent;
    const unsigned tenant = Header::Bearer | Header::Tenant;
    expectSends({
        {"getAllCategories", Header::Bearer, ""},
        {"GetAllCategoryForProductCreation", Header::Bearer, ""},
        {"sendCreateCategory", json, drinks().toJson().toUtf8()},
        {"sendCategoryUpdate", json, drinks().toJson().toUtf8()},
        {"getAllProducts", Header::Bearer, ""},
        {"getVariants", Header::Bearer, ""},
        {"sendCreateProduct", json, juice().toJson().toUtf8()},
        {"sendProductUpdate", json, juice().toJson().toUtf8()},
        {"sendSupply", json, R"({"Quantity":24,"Productid":"P-1"})"},
        {"getConsigneContainers", tenant, ""},
        {"getConsigneModuleActive", tenant, ""},
        {"getBeneficiaryUnits", Header::Bearer, ""},
        {"sendUnitCreation", json, R"({"value":"Casier","isDecimal":true})"},
        {"sendUnitUpdate", json, R"({"value":"Litre","isDecimal":false})"},
        {"sendUnitDeletion", Header::Bearer, ""},
    });
}

TEST_F(CatalogueRequestsTest, AnIdentifierIsSentAsOnePathSegment)
{
    // Left unescaped, "P/1?x" would split into two path segments and a query. The slash must
    // travel as %2F and the question mark as %3F, so that the whole identifier stays in the last
    // segment.
    backend->on("GET", kApi + "Products/GetVariants/P%2F1%3Fx").reply(200, "[]");
    EXPECT_EQ(awaitedText(CatalogueRequests::getVariants("P/1?x")), "[]");
    EXPECT_EQ(backend->lastRequest().address, kApi + "Products/GetVariants/P%2F1%3Fx");
}

TEST_F(CatalogueRequestsTest, SuccessRepliesGiveTheirResults)
{
    // The fixture holds a single category object; the brackets turn it into the list the reader
    // expects, which then gives "[BOISSONS]".
    const QByteArray categories = "[" + readFixture(QStringLiteral("pos/category_tree.json")) + "]";
    // A 2xx status does not settle a write by itself. {"message":"Nom requis"} without isSuccess
    // is a refusal for sendCreateProduct, and isSuccess false is one for sendCategoryUpdate, while
    // an empty body or "[1]" counts as done for that same update.
    struct Case {
        const char* name;
        int status;
        // The bodies vary the shapes a reader must accept. For getAllProducts a null "data" does
        // not end the search, so "items" is still found and gives P-3; for getConsigneContainers
        // the id may be spelled Productid or productId, and null data or a bare 7 reads as an
        // empty list.
        QByteArray body;
        // Lists come out as their ids, and writes as "done" or "refused: " plus the server's
        // message. For getConsigneModuleActive the answer is "false" just when active is the
        // boolean false: the string "false" and a bare false both give "true".
        const char* result;
    } cases[] = {
        {"getAllCategories", 200, categories, "[BOISSONS]"},
        {"GetAllCategoryForProductCreation", 200, "[]", "[]"},
        {"sendCreateCategory", 200, R"({"isSuccess":true,"message":"Créée"})", "done"},
        {"sendCreateProduct", 200, R"({"message":"Nom requis"})", "refused: Nom requis"},
        {"sendCategoryUpdate", 201, "", "done"},
        {"sendCategoryUpdate", 200, "[1]", "done"},
        {"sendCategoryUpdate", 200, R"({"isSuccess":false,"message":"Nom pris"})", "refused: Nom pris"},
        {"sendProductUpdate", 200, R"({"isSuccess":true,"id":"P-1"})", "done"},
        {"sendProductUpdate", 200, "", "done"},
        {"getAllProducts", 200, productList({productJson("P-1"), productJson("P-2")}), "[P-1,P-2]"},
        {"getAllProducts", 200, R"({"data":null,"items":[{"productid":"P-3"}]})", "[P-3]"},
        {"getVariants", 200, productList({productJson("P-1-S")}, "data"), "[P-1-S]"},
        {"sendSupply", 200, R"({"isSuccess":true,"message":"Stock mis à jour"})", "done"},
        {"getConsigneContainers", 200, R"([{"Productid":"C-1","Name":"Casier","ConsigneAmount":1000}])", "[C-1]"},
        {"getConsigneContainers", 200, R"({"data":[{"productId":"C-2"}]})", "[C-2]"},
        {"getConsigneContainers", 200, R"({"data":null})", "[]"},
        {"getConsigneContainers", 200, "7", "[]"},
        {"getConsigneModuleActive", 200, R"({"active":false})", "false"},
        {"getConsigneModuleActive", 200, R"({"active":true})", "true"},
        {"getConsigneModuleActive", 200, R"({"active":"false"})", "true"},
        {"getConsigneModuleActive", 200, "false", "true"},
        {"getBeneficiaryUnits", 200, R"([{"id":7,"code":"KG","value":"Kilo","isDecimal":true}])", "[7]"},
        {"sendUnitCreation", 201, R"({"id":12})", "done"},
        {"sendUnitUpdate", 204, "", "done"},
        {"sendUnitDeletion", 204, "", "done"},
        {"sendUnitDeletion", 409, R"({"message":"Unité utilisée"})", "refused: Unité utilisée"},
    };
    for (const Case& c : cases) {
        logs->clear();
        EXPECT_EQ(answer(c.name, c.status, c.body), QString::fromUtf8(c.result)) << c.name << " " << c.body.toStdString();
        // This holds for the 409 row too: a refusal by the server is an ordinary answer and must
        // not be logged as an error.
        EXPECT_FALSE(logs->contains(QStringLiteral("Error in "))) << c.name << " " << c.body.toStdString();
    }
}

// A list that holds something its reader refuses, or a reply without the list, is no list: never
// a shorter or an empty one (a screen keeps the list it showed).
TEST_F(CatalogueRequestsTest, AListThatDoesNotReadWholeIsNoList)
{
    // The first body has a readable product followed by 42, the second has no list at all. Both
    // must give "nothing", which callers can tell apart from the "[]" of a catalogue that is
    // really empty.
    const struct {
        const char* name;
        QByteArray body;
    } cases[] = {
        {"getAllProducts", productList({productJson("P-1"), 42}, "products")},
        {"getAllProducts", "{}"},
    };
    for (const auto& c : cases) {
        logs->clear();
        EXPECT_EQ(answer(c.name, 200, c.body), QStringLiteral("nothing")) << c.name << " " << c.body.toStdString();
        EXPECT_TRUE(logs->contains(QStringLiteral("Error in ") + QString::fromLatin1(c.name))) << c.name;
    }
    // Units are checked through readBeneficiaryUnits because getBeneficiaryUnits turns a failure
    // into "[]", which would look like an empty list. The ReadResult keeps them apart: no value,
    // and a failure reason of refused.
    for (const char* units : {R"([{"id":7,"code":"KG","value":"Kilo","isDecimal":true},3])", R"({"data":[{"id":7}]})"}) {
        backend->on("GET", kApi + "BeneficiaryUnit").reply(200, units);
        const ReadResult<std::vector<BeneficiaryUnitModel>> read = QCoro::waitFor(CatalogueRequests::readBeneficiaryUnits());
        EXPECT_FALSE(read.value) << units;
        EXPECT_EQ(read.failure, ReadFailure::refused) << units;
    }
}

TEST_F(CatalogueRequestsTest, FailureRepliesGiveTheFailureValueAndApplyTheRows401Rule)
{
    // A write answered with 401 is a refusal carrying the message, but with 500 its outcome is
    // "unknown", since the server may or may not have applied it. The module flag stays "true" on
    // both, so a failed read never switches the module off, and the units fall back to "[]".
    struct Case {
        const char* name;
        Rule401 rule;
        const char* on401;
        const char* on500;
    } cases[] = {
        {"getAllCategories", Rule401::DropClearAlways, "nothing", "nothing"},
        {"GetAllCategoryForProductCreation", Rule401::DropClearAlways, "nothing", "nothing"},
        {"sendCategoryUpdate", Rule401::DropClear, "refused: expired", "unknown"},
        {"getAllProducts", Rule401::DropClear, "nothing", "nothing"},
        {"getVariants", Rule401::DropClear, "nothing", "nothing"},
        {"sendProductUpdate", Rule401::DropClear, "refused: expired", "unknown"},
        {"getConsigneContainers", Rule401::DropClear, "nothing", "nothing"},
        {"getConsigneModuleActive", Rule401::None, "true", "true"},
        {"getBeneficiaryUnits", Rule401::DropOnly, "[]", "[]"},
        {"sendUnitCreation", Rule401::DropOnly, "refused: expired", "unknown"},
        {"sendUnitUpdate", Rule401::DropOnly, "refused: expired", "unknown"},
        {"sendUnitDeletion", Rule401::DropOnly, "refused: expired", "unknown"},
    };
    for (const Case& c : cases) {
        expectFailureReply(c.name, 401, c.rule, QString::fromUtf8(c.on401));
        expectFailureReply(c.name, 500, c.rule, QString::fromUtf8(c.on500));
    }
}

TEST_F(CatalogueRequestsTest, ASuccessLowersTheSignalOnlyWhereTheRuleSaysSo)
{
    // The category lists lower it on any reply, even one they cannot read.
    for (const QByteArray& body : {QByteArray("[]"), QByteArray(R"({"categories":[]})")}) {
        // The signal is raised first, since a lowered one would pass the check without the call
        // having done anything.
        unauthorized().setValue(true);
        backend->on("GET", kApi + "Category/GetAllCategory").reply(200, body);
        QCoro::waitFor(CatalogueRequests::getAllCategories());
        EXPECT_FALSE(unauthorized().value()) << body.toStdString();
    }
    // getAllProducts follows DropClear rather than DropClearAlways, so even a readable 200 must
    // leave the raised signal as it is.
    unauthorized().setValue(true);
    backend->on("GET", kApi + "Products/GetAllProducts").reply(200, "[]");
    QCoro::waitFor(CatalogueRequests::getAllProducts());
    EXPECT_TRUE(unauthorized().value());
}

TEST_F(CatalogueRequestsTest, AReplyOfTheWrongKindGivesTheFailureValueAndOneLine)
{
    // Two kinds of wrong reply are mixed here: text that is not JSON, such as "<html>", and valid
    // JSON of an unexpected shape. getVariants answers the second kind with an empty list and its
    // own log line, where getAllCategories and getConsigneContainers give "nothing".
    struct Case {
        const char* name;
        QByteArray body;
        const char* result; // the start of the result
        // A write whose 200 body does not parse is neither done nor refused, hence "unknown" and a
        // line common to the writes. An empty body is different: the success table counts it as
        // done.
        const char* line;
    } cases[] = {
        {"getAllCategories", R"({"data":[]})", "nothing", "Error in getAllCategories: "},
        {"GetAllCategoryForProductCreation", "[1]", "nothing", "Error in getAllCategories: "},
        {"sendCategoryUpdate", "<html>", "unknown", "A write's success reply does not read ("},
        {"getAllProducts", "<html>", "nothing", "Error in getAllProducts: "},
        {"getVariants", "\"P-1\"", "[]", "getVariants: unexpected response type string"},
        {"getVariants", R"({"data":{}})", "[]", "getVariants: unexpected response shape (map without list)"},
        {"sendProductUpdate", "{oops", "unknown", "A write's success reply does not read ("},
        {"getConsigneContainers", R"({"data":{}})", "nothing", "Error in getConsigneContainers: "},
        {"getConsigneContainers", "[1]", "nothing", "Error in getConsigneContainers: "},
        {"getConsigneModuleActive", "<html>", "true", "Error in getConsigneModuleActive: "},
        {"getBeneficiaryUnits", R"([{"id":7,"isDecimal":"yes"}])", "[]", "Error in getBeneficiaryUnits: "},
        {"sendUnitCreation", "oops", "unknown", "A write's success reply does not read ("},
    };
    for (const Case& c : cases) {
        logs->clear();
        const QString result = answer(c.name, 200, c.body);
        EXPECT_TRUE(result.startsWith(QString::fromUtf8(c.result))) << c.name << ": " << result.toStdString();
        EXPECT_TRUE(logs->contains(QString::fromUtf8(c.line))) << c.name << ": " << logs->all().toStdString();
    }
}

TEST_F(CatalogueRequestsTest, WithoutAConnectionEachGivesItsFailureValue)
{
    // Must name the host used in kApi, otherwise the calls would not meet the refused connection.
    backend->refuse(QStringLiteral("tg.merchant-backend.test"));
    struct Case {
        const char* name;
        const char* result; // the start of the result
        // The failing call is logged under an inner name, so sendUnitCreation is looked for as
        // createBeneficiaryUnit. "not sent" also differs from the "unknown" of a 500: here the
        // request never reached the server.
        const char* line;
    } cases[] = {
        {"getAllCategories", "nothing", "Error in getAllCategories: "},
        {"GetAllCategoryForProductCreation", "nothing", "Error in getAllCategories: "},
        {"sendCategoryUpdate", "not sent", "Error in updateCategory: "},
        {"getAllProducts", "nothing", "Error in getAllProducts: "},
        {"getVariants", "nothing", "Error in getVariants: "},
        {"sendProductUpdate", "not sent", "Error in updateProduct: "},
        {"getConsigneContainers", "nothing", "Error in getConsigneContainers: "},
        {"getConsigneModuleActive", "true", "Error in getConsigneModuleActive: "},
        {"getBeneficiaryUnits", "[]", "Error in getBeneficiaryUnits: "},
        {"sendUnitCreation", "not sent", "Error in createBeneficiaryUnit: "},
        {"sendUnitUpdate", "not sent", "Error in updateBeneficiaryUnit: "},
        {"sendUnitDeletion", "not sent", "Error in deleteBeneficiaryUnit: "},
    };
    for (const Case& c : cases) {
        logs->clear();
        // The row's closure is run directly, without answer(), because there is no status or body
        // to script when the connection is refused.
        const QString result = operation(c.name).run();
        EXPECT_TRUE(result.startsWith(QString::fromUtf8(c.result))) << c.name << ": " << result.toStdString();
        EXPECT_TRUE(logs->contains(QString::fromUtf8(c.line))) << c.name;
    }
}

TEST_F(CatalogueRequestsTest, TheCatalogueIsReadWholeOrNotAtAll)
{
    // A text where the price should be a number spoils this product alone; its other fields stay
    // those of the fixture.
    Json unreadable = productJson("P-9");
    unreadable["sellingprice"] = "cher";
    backend->on("GET", kApi + "Products/GetAllProducts")
        .reply(200, productList({productJson("P-1"), unreadable, "P-2", productJson("P-3")}, "products"));
    EXPECT_EQ(awaitedText(CatalogueRequests::getAllProducts()), "nothing") << "never the products that could be read";
    // The list holds two bad entries, P-9 and the bare string "P-2", yet exactly one skip line is
    // expected for the whole read.
    EXPECT_EQ(logs->lines().filter(QStringLiteral("getAllProducts: skip malformed product item: ")).size(), 1);
    // The variants of a product keep what they can read.
    backend->on("GET", kApi + "Products/GetVariants/P-1")
        .reply(200, productList({productJson("P-1"), unreadable, "P-2", productJson("P-3")}, "products"));
    // The same body now gives the two readable products in their original order. "P-2" is absent
    // because it is a plain string in the list, not a product with that id.
    EXPECT_EQ(awaitedText(CatalogueRequests::getVariants(QStringLiteral("P-1"))), "[P-1,P-3]");

    // The whole reply is repaired before it is read.
    Json mangled = productJson("P-4");
    // This is what "Café" looks like when the two UTF-8 bytes of é, C3 and A9, are each read as a
    // Latin-1 character: Ã and ©. The reader must join them back into é.
    mangled["name"] = "CafÃ© touba";
    backend->on("GET", kApi + "Products/GetAllProducts").reply(200, productList({mangled}), "text/plain");
    const auto products = QCoro::waitFor(CatalogueRequests::getAllProducts());
    // An ASSERT rather than an EXPECT, because the next line takes front(), which is undefined on
    // a missing or empty list.
    ASSERT_TRUE(products && products->size() == 1);
    EXPECT_EQ(products->front().name, QStringLiteral("Café touba"));
}

TEST_F(CatalogueRequestsTest, CreationsAndChangesTraceTheirReplies)
{
    // The body is plain text, not JSON, and still has to appear as the reason of the refusal.
    // Unlike a 500, a 422 means the server turned the change down, so the result is not "unknown".
    backend->on("PUT", kApi + "Products/UpdateProduct/P-1").reply(422, "refusé");
    logs->clear();
    EXPECT_EQ(awaitedText(CatalogueRequests::sendProductUpdate("P-1", juice())), "refused: refusé");
    // The log must hold the body that was sent as well as the outcome, so that a refused change
    // can be matched with the data that caused it.
    EXPECT_TRUE(logs->contains("body " + juice().toJson()));
    EXPECT_TRUE(logs->contains(QStringLiteral("updateProduct: HTTP 422, refused")));
}
