// Hostile replies to each list a screen shows: none of them becomes a list. A reply that is not
// JSON, of another shape, with an element that does not read, or with an amount or a quantity
// the application cannot hold is a failed read: nothing (the catalogue: a list that is not whole,
// which never replaces the cached one).
#include "app/data/requests/catalogue_requests.h"
#include "app/data/requests/customer_requests.h"
#include "app/data/requests/order_requests.h"
#include "app/data/requests/report_requests.h"
#include "app/data/requests/sale_requests.h"
#include "app/data/requests/ticketing_requests.h"
#include "app/data/requests/host_country.h"
#include "app/data/requests/others_requests.h"

#include "app/utils/globals.h"
#include "support/backend_fixture.h"
#include "support/record_asserts.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using rec::Json;

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");

// One element with the value at `pointer` replaced.
Json poisoned(Json element, const char* pointer, Json value)
{
    // The element is a copy, so the caller's stays intact for the next value. A pointer to a
    // missing key creates that key instead of failing, so a misspelt one poisons nothing the
    // application reads.
    element[Json::json_pointer(pointer)] = std::move(value);
    return element;
}

QByteArray listOf(std::initializer_list<Json> elements)
{
    // A single element still gives an array: listOf({product}) is the text of [product].
    return rec::dumpUtf8(Json(elements));
}

// One list and one spot in it to poison. The good reply shows that the row works at all; the
// hostile ones are derived from that reply and from the element.
struct HostileList {
    const char* name;
    QByteArray method;
    QString address;
    QByteArray goodReply;
    // "read": the reply became the list; "failed": it did not.
    std::function<const char*()> read;
    // The element whose amount or quantity is poisoned, where, and how the elements are carried.
    Json element;
    // A JSON pointer that starts at the element, not at the whole reply:
    // "/salesProducts/0/quantity" is the quantity of the first line of one sale.
    const char* amountPointer;
    // Puts the poisoned element back into the shape this endpoint answers with, so that the bad
    // value is the reason for the failure and not a missing wrapper.
    std::function<QByteArray(const Json& element)> carry;
    bool belowZeroAllowed = false; // the amount is a difference or a balance, which may be below zero
};

// The replies of one list: each stands for a way a backend or a proxy answers 200 badly.
std::vector<std::pair<const char*, QByteArray>> hostileReplies(const HostileList& list)
{
    // Half of a good reply can never parse, since the bracket that opens it is closed by its last
    // character. "null" and [1, 2, 3] do parse, so they have to be refused for their shape, and
    // null must not pass for an empty list.
    std::vector<std::pair<const char*, QByteArray>> replies = {
        {"truncated JSON", list.goodReply.left(list.goodReply.size() / 2)},
        {"an HTML error page", "<html><body><h1>502 Bad Gateway</h1></body></html>"},
        {"an empty body", ""},
        {"null", "null"},
        {"a list of numbers", "[1, 2, 3]"},
    };
    // 1e308 still fits a double, so the JSON parser lets it through and the refusal has to come
    // from the reading of the amount. JSON has no NaN number, so that one travels as text.
    for (const auto& [name, value] : std::initializer_list<std::pair<const char*, Json>>{
             {"an amount of 1e308", 1e308},
             {"an amount of \"NaN\"", "NaN"},
             {"an amount in words", "mille"}})
        replies.emplace_back(name, list.carry(poisoned(list.element, list.amountPointer, value)));
    // Adds three replies to the eight above, eleven in all. The largest unsigned value is not
    // negative as sent, but it becomes -1 when forced into a qint64.
    if (!list.belowZeroAllowed) {
        for (const auto& [name, value] : std::initializer_list<std::pair<const char*, Json>>{
                 {"an amount of -5", -5},
                 {"an amount of -9223372036854775808", std::numeric_limits<qint64>::min()},
                 {"an amount of 18446744073709551615", std::numeric_limits<quint64>::max()}})
            replies.emplace_back(name, list.carry(poisoned(list.element, list.amountPointer, value)));
    }
    return replies;
}

template <typename T>
const char* readOrFailed(const std::optional<T>& result)
{
    // Looks only at whether there is a result: an empty list counts as "read", so a bad reply that
    // turned into an empty list would be caught.
    return result ? "read" : "failed";
}

class HostileRepliesTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signIn();
        HostCountry::use(QStringLiteral("tg"));
    }

    std::vector<HostileList> lists() const
    {
        // Elements come from fixtures where there is one, and otherwise from small objects written
        // here. Each must have its poisoned field within reach of the row's pointer.
        const Json product = fixtureJson("pos/product.json");
        const Json sale = fixtureJson("pos/sale_history_reply.json");
        // This fixture holds a list; its first order is taken out because the row wraps the
        // element again itself.
        const Json order = fixtureJson("orders/new_orders.json").at(0);
        const Json customer = fixtureJson("pos/customer_reply.json");
        Json provider = fixtureJson("numeric_payment/operator_reply.json");
        const Json payout = Json::parse(R"({"beneficiaryReversalId":"R-1","reversalAmount":5000,"reversalstatus":"En attente"})");
        const Json finance = Json::parse(R"({"beneficiaryFinanceId":"F-1","date":"2024-03-01T09:00:00","amount":1500,"type":"Recette"})");
        const Json ticketType = Json::parse(R"({"id":"T-1","name":"VIP","quantity":10,"remainingQuantity":4,"sellingprice":5000})");
        const Json ticket = Json::parse(R"({"reference":"Q-1","quantity":1,"sellingprice":5000,"ticketAmount":5000})");
        const Json statistics = Json::parse(R"({"name":"VIP","quantity":10,"totalQuantity":6,"ticketAmount":5000})");
        const Json pending = Json::parse(R"({"saleId":"P-1","totalAmount":1500})");
        const Json package = Json::parse(R"({"code":"K-1","label":"Menu","productCount":2})");
        const auto bare = [](const Json& element) { return listOf({element}); };
        // Json::array keeps the single sale inside a list, giving {"sales":[sale]}.
        const auto report = [](const Json& element) { return rec::dumpUtf8(Json{{"sales", Json::array({element})}}); };
        // An endpoint appears twice where two of its fields are poisoned: the sales report for its
        // total and for a line's quantity, the event tickets for their price and for the remaining
        // stock. The quantity row replaces the sale's lines with one known line, so that index 0
        // exists. Providers and customers end with true, which leaves out the three replies that
        // follow the below-zero check.
        return {
            {"catalogue", "GET", kApi + "Products/GetAllProducts", listOf({product}),
             [] {
                 // The catalogue is the exception among these rows: a damaged reply can still give
                 // a result, so having one is not enough and `whole` must be true as well.
                 const auto result = QCoro::waitFor(CatalogueRequests::getAllProductsShaped());
                 return result && result->whole ? "read" : "failed";
             },
             product, "/sellingprice", bare},
            {"sales report", "POST", kApi + "TransactionsDays/GetSalesReport", report(sale),
             [] { return readOrFailed(QCoro::waitFor(ReportRequests::getSalesReport("2024-03-01", "2024-03-01"))); }, sale,
             "/TotalAmount", report},
            {"a line's quantity in the sales report", "POST", kApi + "TransactionsDays/GetSalesReport", report(sale),
             [] { return readOrFailed(QCoro::waitFor(ReportRequests::getSalesReport("2024-03-01", "2024-03-01"))); },
             poisoned(sale, "/salesProducts", Json::array({Json{{"quantity", 1}, {"productAmount", 100}}})),
             "/salesProducts/0/quantity", report},
            {"orders", "GET", kApi + "BeneficiarySales/GetAllSalesStatusOrderByDescDate", listOf({order}),
             [] { return readOrFailed(QCoro::waitFor(OrderRequests::newOrdersRequest())); }, order,
             "/salesProducts/0/quantity", bare},
            {"providers", "GET", QStringLiteral("https://hub.merchant-services.test/api/CreditLoaders/GetActiveProviderV2"),
             listOf({provider}), [] { return readOrFailed(QCoro::waitFor(OthersRequests::getActiveProviders())); },
             provider, "/otpLength", bare, true},
            {"customers", "GET", kApi + "BeneficiaryCustomers/GetAllCustomerBeneficiary", listOf({customer}),
             [] { return readOrFailed(QCoro::waitFor(CustomerRequests::getCustomers())); }, customer,
             "/loyaltyCardAssignment/0/balance", bare, true},
            {"payouts", "GET", kApi + "BeneficiarySales/GetBeneficiaryReversalePedding", listOf({payout}),
             [] { return readOrFailed(QCoro::waitFor(OrderRequests::pendingReversalsRequest())); }, payout, "/reversalAmount", bare},
            {"finance operations", "GET", kApi + "BeneficiaryFinance/GetFinances", listOf({finance}),
             [] { return readOrFailed(QCoro::waitFor(ReportRequests::getFinances())); }, finance, "/amount", bare},
            {"ticket types", "GET", kApi + "BeneficiarySales/GetEventTickets/E-1", listOf({ticketType}),
             [] { return readOrFailed(QCoro::waitFor(TicketingRequests::getEventTickets(QStringLiteral("E-1")))); }, ticketType,
             "/sellingprice", bare},
            {"ticket stock", "GET", kApi + "BeneficiarySales/GetEventTickets/E-1", listOf({ticketType}),
             [] { return readOrFailed(QCoro::waitFor(TicketingRequests::getEventTickets(QStringLiteral("E-1")))); }, ticketType,
             "/remainingQuantity", bare},
            {"validated tickets", "GET", kApi + "BeneficiarySales/GetAllTicketValidated", listOf({ticket}),
             [] { return readOrFailed(QCoro::waitFor(TicketingRequests::getScannedTickets())); }, ticket, "/ticketAmount", bare},
            {"ticket statistics", "GET", kApi + "BeneficiarySales/GetAllTicketDetailsByEvent/E-1", listOf({statistics}),
             [] { return readOrFailed(QCoro::waitFor(TicketingRequests::getStatisticsTicketsByEvent(QStringLiteral("E-1")))); },
             statistics, "/ticketAmount", bare},
            {"sales to cash in", "GET", kApi + "BeneficiaireTransaction/GetSalesForCashier?onlyPending=true&take=100",
             listOf({pending}), [] { return readOrFailed(QCoro::waitFor(SaleRequests::readSalesForCashier()).value); }, pending,
             "/totalAmount", bare},
            {"packages", "GET", kApi + "Packages/GetAllPackages", listOf({package}),
             [] { return readOrFailed(QCoro::waitFor(CatalogueRequests::getAllPackages())); }, package, "/productCount", bare},
        };
    }
};

} // namespace

TEST_F(HostileRepliesTest, NoHostileReplyBecomesAList)
{
    for (const HostileList& list : lists()) {
        backend->on(list.method, list.address).reply(200, list.goodReply);
        // Comes before the hostile replies because a wrong address or a broken reader would also
        // give "failed", and the checks below would then pass without proving anything. A row that
        // fails here ends the test.
        ASSERT_STREQ(list.read(), "read") << list.name << ": the good reply reads";
        for (const auto& [how, body] : hostileReplies(list)) {
            // Replaces the reply scripted for the same address, so the reader runs again with
            // nothing changed but the body.
            backend->on(list.method, list.address).reply(200, body);
            EXPECT_STREQ(list.read(), "failed") << list.name << ", " << how;
        }
    }
}

TEST_F(HostileRepliesTest, ACatalogueWithOneUnreadableProductIsNotTheCatalogue)
{
    const Json product = fixtureJson("pos/product.json");
    // itemsRead counts the products that survive, not those sent. In the second case three are
    // sent, the "NaN" and the -5 are dropped, and one remains. Prices as text are refused even
    // when they are all digits, so the first case keeps none.
    struct Case {
        const char* name;
        QByteArray reply;
        size_t itemsRead;
    } cases[] = {
        // What could be read is given, never as the whole catalogue.
        {"prices as text", listOf({poisoned(product, "/sellingprice", "1500"), poisoned(product, "/sellingprice", "900")}), 0},
        {"an unreadable product beside one at -5",
         listOf({poisoned(product, "/sellingprice", "NaN"), poisoned(product, "/sellingprice", -5), product}), 1},
        {"an element that is not a product", listOf({product, "P-2"}), 1},
        {"a wrapped list with an unreadable product", rec::dumpUtf8(Json{{"data", {product, poisoned(product, "/quantity", 1e308)}}}), 1},
        // A price or a deposit below the franc is no amount: shown as 0 F CFA, sold at 1e-9.
        {"a price of 1e-9", listOf({poisoned(product, "/sellingprice", 1e-9), product}), 1},
        {"a promotion of 1e-9", listOf({product, poisoned(product, "/discountPrice", 1e-9)}), 1},
        {"a container deposit of 1e-9", listOf({poisoned(product, "/ContainerConsigneAmount", 1e-9), product}), 1},
    };
    for (const Case& c : cases) {
        backend->on("GET", kApi + "Products/GetAllProducts").reply(200, c.reply);
        const auto result = QCoro::waitFor(CatalogueRequests::getAllProductsShaped());
        // Even with no readable product there is a result here, unlike the other lists, which give
        // none. Code that uses the items must check `whole` before it treats them as the
        // catalogue.
        ASSERT_TRUE(result) << c.name;
        EXPECT_FALSE(result->whole) << c.name;
        EXPECT_EQ(result->items.size(), c.itemsRead) << c.name;
    }
    // No items here, just as with the prices sent as text; the count cannot tell the two apart,
    // only `whole` does.
    backend->on("GET", kApi + "Products/GetAllProducts").reply(200, "[]");
    const auto empty = QCoro::waitFor(CatalogueRequests::getAllProductsShaped());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->whole) << "an empty list read whole is a catalogue without products";
}
