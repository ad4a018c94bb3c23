/*
 * Checks that an order with its nested lines and supplements is read from JSON, written back and
 * turned into text without losing a field. The tests start from a shared fixture: its first order
 * is complete, its second leaves fields out and shows the defaults. Malformed input is produced by
 * spoiling one place of the complete order at a time. For the text form, the helpers list every
 * scalar in the order and alter each in turn, so a field left out of toString is noticed.
 */
#include "app/data/models/store_and_restaurant/order_model.h"

#include "support/json_cases.h"
#include "support/record_asserts.h"

#include <gtest/gtest.h>

#include <set>

using rec::Json;

namespace {

Json fixtureOrders()
{
    return fixtureJson("orders/new_orders.json");
}

Json fullOrder()
{
    // The element belongs to a temporary, and returning by value copies it out before that
    // temporary is destroyed. Callers therefore get an order of their own to edit.
    return fixtureOrders().at(0);
}

// Another value of the same kind, so that the reader still accepts it.
Json changed(const Json& value)
{
    // The kind has to be kept because fromMap throws on a wrong one. Numbers move by a whole 1 so
    // that the change survives truncation: 2.9 becomes 3.9 and is read as 3 instead of 2.
    switch (value.type()) {
    case Json::value_t::string: return value.get<std::string>() + "x";
    case Json::value_t::boolean: return !value.get<bool>();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return value.get<qint64>() + 1;
    case Json::value_t::number_float: return value.get<double>() + 1;
    // Null has no other value of its kind, so it becomes text, which suits optional text fields
    // only.
    case Json::value_t::null: return "x";
    default: return nullptr;
    }
}

// Every scalar of the order, its line and its supplement, as JSON pointers.
std::vector<Json::json_pointer> scalarPaths(const Json& value, const Json::json_pointer& at = Json::json_pointer())
{
    // Walks the tree depth first and extends the pointer at each step: {"a": [1, 2]} gives /a/0
    // and /a/1. An empty object or array adds no path.
    std::vector<Json::json_pointer> out;
    if (value.is_object()) {
        for (const auto& [key, inner] : value.items())
            for (auto& path : scalarPaths(inner, at / key))
                out.push_back(std::move(path));
    } else if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i)
            for (auto& path : scalarPaths(value[i], at / i))
                out.push_back(std::move(path));
    } else {
        out.push_back(at);
    }
    return out;
}

} // namespace

TEST(OrderModel, ReadsTheOrderListWithItsConversions)
{
    const Json list = fixtureOrders();
    const OrderModel full = OrderModel::fromMap(list.at(0));
    EXPECT_EQ(full.saleid, "S-1001");
    EXPECT_EQ(full.paidMode, 2) << "2.9 is truncated";
    EXPECT_TRUE(full.totalAmount.isInteger());
    EXPECT_EQ(full.totalAmount.toInt(), 1500);
    EXPECT_TRUE(full.isForLater);
    // Ends the test if the line is missing, since indexing an empty vector below would be
    // undefined.
    ASSERT_EQ(full.salesProducts.size(), 1u);
    const OrderProductModel& line = full.salesProducts[0];
    EXPECT_EQ(line.productName, "Poulet braisé");
    EXPECT_FALSE(line.sellingprice.isInteger());
    EXPECT_FALSE(line.giftReason.has_value());
    ASSERT_EQ(line.supplements.size(), 1u);
    EXPECT_EQ(line.supplements[0].suplementProductName, "Alloco");

    // The second order shows the two treatments of missing data: the reference stays absent, while
    // numbers, flags and the collecting text take 0, false and "".
    const OrderModel bare = OrderModel::fromMap(list.at(1));
    EXPECT_FALSE(bare.reference.has_value());
    EXPECT_TRUE(bare.salesProducts.empty());
    EXPECT_EQ(bare.paidMode, 0);
    EXPECT_FALSE(bare.isForLater);
    EXPECT_EQ(bare.totalAmount.toInt(), 0);
    EXPECT_EQ(bare.orderCollectsBy, "");
}

TEST(OrderModel, WriterKeepsEveryKeyInItsOrderAndReadsBackEqual)
{
    const Json list = fixtureOrders();
    for (const Json& source : list) {
        const OrderModel order = OrderModel::fromMap(source);
        const Json written = order.toMap();
        // Comparing vectors makes the order of the keys count as well as their presence.
        EXPECT_EQ(keysOf(written), (std::vector<std::string>{"saleid", "reference", "pointOfSaleName", "date", "status", "code",
                                                  "orderComment", "totalAmount", "driverName", "driverContact",
                                                  "paidMode", "paidModeLibelle", "salesProducts", "orderCollectsBy",
                                                  "isForLater"}));
        // The round trip goes through the JSON text and not just the map, so writing and parsing
        // the text are covered too.
        const OrderModel again = OrderModel::fromMap(rec::parseObject(order.toJson()));
        EXPECT_EQ(again, order);
        // Equal orders must hash alike, or a hash container would fail to find one by its equal.
        EXPECT_EQ(again.hashCode(), order.hashCode());
        EXPECT_EQ(again.toString(), order.toString());
    }
    const Json bare = OrderModel::fromMap(list.at(1)).toMap();
    // An absent field is written as an explicit null, so the key does not vanish from the output.
    EXPECT_TRUE(bare["reference"].is_null());
    EXPECT_TRUE(bare["driverName"].is_null());
    EXPECT_EQ(bare["isForLater"], Json(false));
    EXPECT_EQ(bare["totalAmount"], Json(0));

    const Json line = OrderModel::fromMap(list.at(0)).toMap()["salesProducts"][0];
    // The line can be compared with its source directly, but the whole order could not: paidMode
    // 2.9 was read as 2 and is written that way.
    EXPECT_EQ(line, list.at(0)["salesProducts"][0]) << "a line is written back key for key, kinds kept";
}

TEST(OrderModel, MalformedOrdersCannotBeRead)
{
    // Each row spoils one place of an order that otherwise reads, so the throw can be put down to
    // that place. The list of lines and the supplements must be present, unlike the scalars for
    // which the bare order gets defaults.
    const JsonEdit cases[] = {
        {"no salesProducts", "/salesProducts", nullptr, true},
        {"salesProducts null", "/salesProducts", nullptr},
        {"salesProducts an object", "/salesProducts", Json::object()},
        {"a line that is not an object", "/salesProducts/0", "P-7"},
        {"a line without supplements", "/salesProducts/0/supplements", nullptr, true},
        {"a supplement that is not an object", "/salesProducts/0/supplements/0", 1},
        {"isForLater as text", "/isForLater", "true"},
        {"isForLater as a number", "/isForLater", 1},
        {"paidMode as text", "/paidMode", "2"},
        {"totalAmount as text", "/totalAmount", "1500"},
        {"status as a number", "/status", 2},
        {"a line price as text", "/salesProducts/0/sellingprice", "500"},
        {"a supplement name as a number", "/salesProducts/0/supplements/0/suplementProductName", 3},
    };
    for (const JsonEdit& c : cases)
        EXPECT_THROW((void)OrderModel::fromMap(applied(fullOrder(), c)), rec::TypeError) << c.name;

    // The counterpart of the row without supplements: an empty list is valid, a missing one is
    // not.
    Json emptyLine = fullOrder();
    emptyLine["salesProducts"][0]["supplements"] = Json::array();
    EXPECT_TRUE(OrderModel::fromMap(emptyLine).salesProducts[0].supplements.empty());
}

TEST(OrderModel, TextFormChangesWithEveryField)
{
    const Json base = fullOrder();
    const QString baseText = OrderModel::fromMap(base).toString();
    EXPECT_EQ(OrderModel::fromMap(fullOrder()).toString(), baseText) << "the same order read twice";
    EXPECT_TRUE(baseText.startsWith(QStringLiteral("OrderModel(saleid: ")));
    EXPECT_TRUE(baseText.endsWith(QStringLiteral(", isForLater: true)")));

    // Starts with the unchanged text and collects every variant, so the test fails both when a
    // change leaves the text as it was and when two different changes print alike.
    std::set<QString> seen{baseText};
    const auto paths = scalarPaths(base);
    std::set<std::string> fixtureFields, writtenFields;
    for (const auto& path : paths)
        fixtureFields.insert(path.to_string());
    for (const auto& path : scalarPaths(OrderModel::fromMap(base).toMap()))
        writtenFields.insert(path.to_string());
    // Without this check a field written by the model but missing from the fixture would never be
    // altered by the loop below, and its absence from the text form would go unnoticed.
    ASSERT_EQ(fixtureFields, writtenFields) << "the fixture carries every field of the order, its line and supplement";
    for (const auto& path : paths) {
        // A fresh copy for each path, so that exactly one field differs from the base.
        Json variant = base;
        variant[path] = changed(base[path]);
        const QString text = OrderModel::fromMap(variant).toString();
        EXPECT_TRUE(seen.insert(text).second) << path.to_string() << " does not change the text form";
    }
}

TEST(OrderModel, TextFormTellsApartValuesThatPrintAlike)
{
    struct Case {
        const char* name;
        Json first;
        Json second;
    };
    // Each pair would print alike if values were joined without marking where they end. In the
    // last row both orders would read "status: x, code: y, code: z".
    const Case cases[] = {
        {"absent reference and the text null", Json::parse(R"({"reference": null})"),
         Json::parse(R"({"reference": "null"})")},
        {"a comment that imitates the next field", Json::parse(R"({"orderComment": "a\", totalAmount: 0"})"),
         Json::parse(R"({"orderComment": "a"})")},
        {"one line or a name imitating two", Json::parse(R"({"status": "x, code: y", "code": "z"})"),
         Json::parse(R"({"status": "x", "code": "y, code: z"})")},
    };
    for (const Case& c : cases) {
        Json a = fullOrder();
        // update replaces only the keys it is given, so the two orders differ in nothing but the
        // fields named in the row.
        a.update(c.first);
        Json b = fullOrder();
        b.update(c.second);
        EXPECT_NE(OrderModel::fromMap(a).toString(), OrderModel::fromMap(b).toString()) << c.name;
    }
}
