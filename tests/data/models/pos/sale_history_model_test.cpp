/*
 * Drives the sale record through reading, completion of amounts, writing, copying, hashing and
 * text form. fromMap looks a value up under several keys, converts it and fills in missing amounts
 * from lines and payments; the written form carries the completed record and has to read back as
 * an equal one. copyWith works on the finished record and skips completion. Flags are converted
 * leniently, whereas an amount that cannot be held stops the read with an exception.
 */
#include "app/data/models/pos/sale_history_model.h"

#include "support/record_asserts.h"

#include <gtest/gtest.h>

#include <functional>

using rec::Json;

namespace {

// Payments of the given amounts, and lines of (quantity, unit price).
Json sale(Json base, std::initializer_list<double> payments, std::initializer_list<std::pair<int, int>> lines)
{
    Json paymentMaps = Json::array();
    for (double amount : payments)
        paymentMaps.push_back({{"amount", amount}});
    Json lineMaps = Json::array();
    for (const auto& [quantity, price] : lines)
        lineMaps.push_back({{"quantity", quantity}, {"productAmount", price}, {"sellingprice", price}});
    // Lists already in the base are kept. The promotion case depends on this: it brings its own
    // salesProducts and passes no lines, which would otherwise replace them with an empty array.
    if (!base.contains("beneficiaryTransactions"))
        base["beneficiaryTransactions"] = paymentMaps;
    if (!base.contains("salesProducts"))
        base["salesProducts"] = lineMaps;
    return base;
}

} // namespace

TEST(SaleHistoryModel, ReadsABackendSaleUnderItsOtherKeysAndWritesTheFirstOnes)
{
    const SaleHistoryModel s = SaleHistoryModel::fromMap(fixtureJson("pos/sale_history_reply.json"));
    expectSameJson(s.toMap(), fixtureJson("pos/sale_history_written.json"));

    // The written text carries completed amounts and effective line prices, so reading it must not
    // complete or reduce them a second time.
    const SaleHistoryModel back = SaleHistoryModel::fromJson(s.toJson());
    EXPECT_EQ(back, s);
    EXPECT_EQ(back.hashCode(), s.hashCode());
    EXPECT_EQ(SaleHistoryModel::fromJson(back.toJson()), s) << "a cached sale stays the same sale";
}

// A delivered total or paid sum above 0 is kept; otherwise the total comes from the lines, or from
// the paid sum when there are none, and the paid sum from the payments. Two at 1000 make 2000,
// less 1500 paid leaves 500. The promotion row gives 3 x 1000 less 20 percent, 2400. An overpaid
// 1000 - 1500 is held at 0 instead of -500, and isFullyPaid sets the rest to 0 even when 300 was
// delivered.
TEST(SaleHistoryModel, CompletesTheAmountsTheBackendLeftOut)
{
    struct Case {
        const char* name;
        Json map;
        double totalAmount, totalPaid, remainingAmount;
    };
    // A key that is present with null ends the lookup: amountPaid 500 is not consulted, the
    // payments give 300, and with no lines the total follows at 300.
    const Case cases[] = {
        {"from lines and payments", sale({}, {1500}, {{2, 1000}}), 2000, 1500, 500},
        {"fully paid", sale({{"isFullyPaid", "oui"}}, {1500}, {{2, 1000}}), 2000, 1500, 0},
        {"fully paid beats a delivered rest", sale({{"isFullyPaid", true}, {"remainingAmount", 300}}, {}, {}), 0, 0,
         0},
        {"no lines: total is what was paid", sale({}, {700}, {}), 700, 700, 0},
        {"line after promotion",
         sale({{"salesProducts", Json::parse(R"([{"quantity": 3, "productAmount": 1000, "promoRate": 20}])")}}, {},
              {}),
         2400, 0, 2400},
        {"numeric text", sale({{"TotalAmount", "1500"}}, {}, {}), 1500, 0, 1500},
        {"null stops the key search", sale({{"totalPaid", nullptr}, {"amountPaid", 500}}, {300}, {}), 300, 300, 0},
        {"delivered amounts are kept", sale({{"totalAmount", 5000}, {"totalPaid", 100}}, {1500}, {{2, 1000}}), 5000,
         100, 4900},
        {"delivered rest of 0 is recomputed", sale({{"remainingAmount", 0}}, {500}, {{1, 800}}), 800, 500, 300},
        {"overpaid", sale({{"totalAmount", 1000}}, {1500}, {}), 1000, 1500, 0},
        {"free line counts 0", sale({}, {}, {{4, 0}, {1, 250}}), 250, 0, 250},
        {"nothing", Json::object(), 0, 0, 0},
    };
    for (const Case& c : cases) {
        const SaleHistoryModel s = SaleHistoryModel::fromMap(c.map);
        EXPECT_EQ(s.totalAmount.toDouble(), c.totalAmount) << c.name;
        EXPECT_EQ(s.totalPaid.toDouble(), c.totalPaid) << c.name;
        EXPECT_EQ(s.remainingAmount.toDouble(), c.remainingAmount) << c.name;
    }
    // An amount below zero is no amount: the sale is not read rather than shown at 0.
    for (const char* key : {"totalAmount", "totalPaid", "remainingAmount"})
        EXPECT_THROW(SaleHistoryModel::fromMap(sale({{key, -5}}, {100}, {{1, 400}})), rec::TypeError) << key;
}

TEST(SaleHistoryModel, KeyLookupAndLenientConversions)
{
    struct Case {
        const char* map;
        // Renders one field as text, which lets flags, counts and optional values share a single
        // table and keeps null apart from false.
        std::function<QString(const SaleHistoryModel&)> field;
        const char* expected;
    };
    const auto lineCount = [](const SaleHistoryModel& s) { return QString::number(s.salesProducts.size()); };
    const auto paymentCount = [](const SaleHistoryModel& s) {
        return QString::number(s.beneficiaryTransactions.size());
    };
    // An absent or null isCashedIn stays null, while text that is not recognised, such as
    // "peut-être", reads as false. In lists, entries that are not objects are dropped, so the
    // three transactions count as 2 payments, and an object in place of the list counts as 0
    // lines.
    const Case cases[] = {
        {R"({"salesProducts": null, "saleProducts": [{"quantity": 1}]})", lineCount, "0"},
        {R"({"SaleProducts": [{"quantity": 1}, "text", 5]})", lineCount, "1"},
        {R"({"salesProducts": {"quantity": 1}})", lineCount, "0"},
        {R"({"transactions": [{"amount": 1}, [], {"amount": "3"}]})", paymentCount, "2"},
        {R"({"isCashedIn": "non"})", [](auto& s) { return rec::display(s.isCashedIn); }, "false"},
        {R"({"isCashedIn": null, "IsCashedIn": true})", [](auto& s) { return rec::display(s.isCashedIn); }, "null"},
        {R"({"IsCashedIn": "peut-être"})", [](auto& s) { return rec::display(s.isCashedIn); }, "false"},
        {R"({})", [](auto& s) { return rec::display(s.isCashedIn); }, "null"},
        {R"({"sellerName": ""})", [](auto& s) { return rec::display(s.sellerName); }, ""},
        {R"({"SellerName": null})", [](auto& s) { return rec::display(s.sellerName); }, "null"},
        {R"({"salesId": 77})", [](auto& s) { return s.saleId; }, "77"},
        {R"({"Date": "2024-03-01"})", [](auto& s) { return s.date; }, "2024-03-01"},
        {R"({"referenceticket": "TK"})", [](auto& s) { return s.referenceTicket; }, "TK"},
        {R"({"customer": null})", [](auto& s) { return rec::display(s.customer.has_value()); }, "false"},
        {R"({"userLocationLng": "1.5"})", [](auto& s) { return rec::display(s.userlocationLng); }, "1.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.field(SaleHistoryModel::fromMap(Json::parse(c.map))), QString::fromUtf8(c.expected)) << c.map;
}

TEST(SaleHistoryModel, EmptyMapGivesDefaultsAndWritesNullForTheUnreportedOnes)
{
    const SaleHistoryModel s = SaleHistoryModel::fromMap(Json::object());
    EXPECT_EQ(s, SaleHistoryModel{});
    const Json written = s.toMap();
    ASSERT_EQ(written.size(), 22u);
    EXPECT_TRUE(written["isCashedIn"].is_null());
    EXPECT_TRUE(written["sellerName"].is_null());
    EXPECT_TRUE(written["customer"].is_null());
    // Nulls written for unset fields read back as unset, so the round trip does not turn an
    // unknown flag into false.
    EXPECT_EQ(SaleHistoryModel::fromMap(written), s);
}

// The row with quantity 1000000 and price 10000000 has a line product of 10^13, and the read
// throws instead of cutting it down. "1 500" is refused because of its space.
TEST(SaleHistoryModel, AWrongCustomerOrTextFailsTheWholeRead)
{
    // An amount or quantity the application cannot hold is a fault, never an amount: shown
    // neither clamped nor as 0.
    for (const char* map : {R"({"totalAmount": 1e308})", R"({"TotalPaid": "NaN"})", R"({"remainingAmount": "abc"})",
                            R"({"totalAmount": "1 500"})", R"({"salesProducts": [{"quantity": 1e308, "productAmount": 10}]})",
                            R"({"salesProducts": [{"quantity": 1, "productAmount": "NaN"}]})",
                            R"({"beneficiaryTransactions": [{"amount": "x"}]})",
                            R"({"salesProducts": [{"quantity": 1000000, "productAmount": 10000000}]})"})
        EXPECT_THROW((void)SaleHistoryModel::fromMap(Json::parse(map)), rec::TypeError) << map;

    // A null customer means no customer, but text in its place throws, and a wrong kind inside the
    // customer fails the sale as well.
    EXPECT_THROW((void)SaleHistoryModel::fromMap(Json::parse(R"({"customer": "C-3"})")), rec::TypeError);
    EXPECT_THROW((void)SaleHistoryModel::fromMap(Json::parse(R"({"Customer": {"name": 5}})")), rec::TypeError);
    EXPECT_THROW((void)SaleHistoryModel::fromJson("[1, 2]"), rec::FormatError);
    EXPECT_THROW((void)SaleHistoryModel::fromJson("{\"saleId\": "), rec::FormatError);
}

TEST(SaleHistoryModel, CopyWithReplacesTheGivenFieldsWithoutCompletingAgain)
{
    const SaleHistoryModel s = SaleHistoryModel::fromMap(fixtureJson("pos/sale_history_reply.json"));
    EXPECT_EQ(s.copyWith({}), s);

    // The rest has to be given along with the paid sum, because copyWith does not derive it: 3400
    // paid of 3400 leaves 0. Designated initialisers must follow the declaration order of the
    // fields.
    const SaleHistoryModel paid =
        s.copyWith({.isFullyPaid = true, .remainingAmount = rec::Number(0), .totalPaid = rec::Number(3400)});
    EXPECT_TRUE(paid.isFullyPaid);
    EXPECT_EQ(paid.totalPaid, rec::Number(3400));
    EXPECT_EQ(paid.remainingAmount, rec::Number(0));
    EXPECT_EQ(paid.totalAmount, s.totalAmount);
    EXPECT_EQ(paid.customer, s.customer);

    // An engaged optional holding an empty vector replaces the lines with none; leaving the field
    // out would keep them.
    const SaleHistoryModel emptied = s.copyWith({.salesProducts = std::vector<SoldProductModel>{}});
    EXPECT_TRUE(emptied.salesProducts.empty());
    EXPECT_EQ(emptied.totalAmount, s.totalAmount) << "amounts are not completed again";
    EXPECT_EQ(emptied.beneficiaryTransactions, s.beneficiaryTransactions);
}

TEST(SaleHistoryModel, TextFormListsTheFieldsInDeclarationOrder)
{
    const QString text = SaleHistoryModel::fromMap(fixtureJson("pos/sale_history_reply.json")).toString();
    EXPECT_TRUE(text.startsWith("SaleHistoryModel(saleId: S-2024-001, reference: 48151623, "
                                "date: 2024-03-01T14:05:00, totalAmount: 3400, totalPaid: 2000, "
                                "remainingAmount: 1400,"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("customer: CustomerModel(customerid: C-3"));
    EXPECT_TRUE(text.contains("salesProducts: [SoldProduct(quantity: 2"));
    EXPECT_TRUE(text.endsWith("isCashedIn: true, sellerName: Awa)"));
}

// A history kept as delivered may carry 1 once and 1.0 another time: the records are equal and
// so must hash alike (a set or a cache keyed by sale would hold the same sale twice).
TEST(SaleHistoryModel, EqualRecordsHashAlikeWhateverTheNumberKind)
{
    SaleHistoryModel a = SaleHistoryModel::fromMap(fixtureJson("pos/sale_history_reply.json"));
    SaleHistoryModel b = a;
    // Integers and doubles are paired in the object, in the nested array and in the object inside
    // it, so the hash has to treat them alike at each depth.
    a.saleStatusHistory = Json::parse(R"([{"status":1,"at":[2,{"n":3}]}])");
    b.saleStatusHistory = Json::parse(R"([{"status":1.0,"at":[2.0,{"n":3.0}]}])");
    ASSERT_EQ(a, b);
    EXPECT_EQ(a.hashCode(), b.hashCode());
    b.saleStatusHistory = Json::parse(R"([{"status":2,"at":[2,{"n":3}]}])");
    // Unequal records may share a hash in general; this pair shows that the history takes part in
    // the hash.
    EXPECT_NE(a.hashCode(), b.hashCode());
}
