/*
 * Follows a sold line from backend JSON to record and back. fromMap works out one effective unit
 * price from the amount, the selling price and the promotion rate and puts it in both price
 * fields; toMap writes that result along with the rate. A written line therefore has to be read
 * without applying the rate again. Names, flags and numbers given as text are converted leniently,
 * but a price below zero throws.
 */
#include "app/data/models/pos/sold_product_model.h"

#include "support/record_asserts.h"

#include <gtest/gtest.h>

#include <functional>

using rec::Json;

TEST(SoldProductModel, ReadsABackendLineAndWritesItsEffectivePrices)
{
    const SoldProductModel line = SoldProductModel::fromMap(fixtureJson("pos/sold_product_reply.json"));
    expectSameJson(line.toMap(), fixtureJson("pos/sold_product_written.json"));
}

TEST(SoldProductModel, WrittenLinesReadBackUnchangedSoCachedPricesAreNotCutAgain)
{
    SoldProductModel line = SoldProductModel::fromMap(fixtureJson("pos/sold_product_reply.json"));
    ASSERT_EQ(line.productAmount, rec::Number(800));
    // Repeated because an error would compound: cutting 800 by 20 percent once more gives 640, and
    // then 512. The rate stays at 20 in the record, so it is still there to be applied.
    for (int pass = 0; pass < 3; ++pass) {
        const SoldProductModel back = SoldProductModel::fromMap(rec::parse(line.toJson()));
        EXPECT_EQ(back, line) << "pass " << pass;
        EXPECT_EQ(back.hashCode(), line.hashCode());
        line = back;
    }
    EXPECT_EQ(line.productAmount, rec::Number(800));
    EXPECT_EQ(line.sellingprice, rec::Number(800));
    EXPECT_EQ(line.promoRate, rec::Number(20));

    // A line built field by field (a queued offline sale) keeps its two prices as they were set.
    SoldProductModel built;
    built.quantity = 2;
    // The two prices differ; derived afresh as for a backend line, both would become 1500.
    built.productAmount = 3000;
    built.sellingprice = 1500;
    EXPECT_EQ(SoldProductModel::fromMap(built.toMap()), built);
}

TEST(SoldProductModel, EffectiveUnitPriceFromAmountSellingPriceAndRate)
{
    struct Case {
        const char* map;
        double price;
    };
    // In these rows the base is the selling price when there is one above 0, else the amount, and
    // a rate between 0 and 100 is taken off: 600 less 10 percent is 540. Rates of 100 and 150 are
    // ignored, as is "abc". A null productAmount hides ProductAmount 900, so 1200 stands.
    const Case cases[] = {
        {R"({"productAmount": 1000, "sellingprice": 1000, "promoRate": 20})", 800},
        {R"({"productAmount": 1000, "sellingprice": 900, "promoRate": 0})", 900},
        {R"({"productAmount": 0, "sellingprice": 600, "promoRate": 10})", 540},
        {R"({"sellingPrice": 500})", 500},
        {R"({"ProductAmount": 700})", 700},
        {R"({"productAmount": 1000, "sellingprice": 1000, "promoRate": 100})", 1000},
        {R"({"productAmount": 1000, "sellingprice": 1000, "promoRate": 150})", 1000},
        {R"({"productAmount": "1000", "sellingprice": "750", "promoRate": "abc"})", 750},
        {R"({"productAmount": null, "ProductAmount": 900, "sellingprice": 1200})", 1200},
        {R"({})", 0},
    };
    for (const Case& c : cases) {
        const SoldProductModel line = SoldProductModel::fromMap(Json::parse(c.map));
        EXPECT_EQ(line.productAmount.toDouble(), c.price) << c.map;
        EXPECT_EQ(line.sellingprice.toDouble(), c.price) << c.map;
    }    EXPECT_THROW(SoldProductModel::fromMap(Json::parse(R"({"productAmount": -50, "sellingprice": 300})")), rec::TypeError)
        << "a price below zero is no price";
}

TEST(SoldProductModel, KeyLookupAndLenientConversions)
{
    struct Case {
        const char* map;
        std::function<QString(const SoldProductModel&)> field;
        const char* expected;
    };
    // A null under the first key ends the lookup, so isService true is not seen and the flag is
    // false; likewise the name stays empty although Name has "Riz". "1" and "oui" count as true,
    // "maybe" as false.
    const Case cases[] = {
        {R"({"Name": "Riz"})", [](auto& p) { return p.productName; }, "Riz"},
        {R"({"ProductName": null, "Name": "Riz"})", [](auto& p) { return p.productName; }, ""},
        {R"({"giftReason": 12})", [](auto& p) { return rec::display(p.giftReason); }, "12"},
        {R"({})", [](auto& p) { return rec::display(p.giftReason); }, "null"},
        {R"({"isservice": "1"})", [](auto& p) { return rec::display(p.isservice); }, "true"},
        {R"({"isservice": null, "isService": true})", [](auto& p) { return rec::display(p.isservice); }, "false"},
        {R"({"isService": "oui"})", [](auto& p) { return rec::display(p.isservice); }, "true"},
        {R"({"IsCancelled": "maybe"})", [](auto& p) { return rec::display(p.isCancelled); }, "false"},
        {R"({"Productid": 42})", [](auto& p) { return p.productId; }, "42"},
        {R"({"Quantity": "2.5"})", [](auto& p) { return rec::display(p.quantity); }, "2.5"},
        {R"({"variant": [1, "a"]})", [](auto& p) { return rec::display(p.variant); }, R"([1,"a"])"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.field(SoldProductModel::fromMap(Json::parse(c.map))), QString::fromUtf8(c.expected)) << c.map;
}

TEST(SoldProductModel, EmptyMapGivesDefaults)
{
    const SoldProductModel line = SoldProductModel::fromMap(Json::object());
    EXPECT_EQ(line, SoldProductModel{});
    EXPECT_TRUE(line.variant.is_null());
    EXPECT_EQ(line.toMap().size(), 19u);
}

TEST(SoldProductModel, CopyWithSetsOnlyTheDisplayedPrice)
{
    const SoldProductModel line = SoldProductModel::fromMap(fixtureJson("pos/sold_product_reply.json"));
    // The new price goes to sellingprice alone; productAmount keeps the effective price, so the
    // two can differ afterwards.
    const SoldProductModel shown = line.copyWith(750.5);
    EXPECT_EQ(shown.sellingprice, rec::Number(750.5));
    EXPECT_EQ(shown.productAmount, line.productAmount);
    EXPECT_EQ(line.copyWith(std::nullopt), line);
}

TEST(SoldProductModel, TextFormStartsWithTheShortName)
{
    // The prefix is SoldProduct, not the type's name, and the sale's text form lists its lines
    // under it. Prices print as 800.0 but the rate as 20, because the text shows whether a number
    // is held as a double or an integer.
    const QString text = SoldProductModel::fromMap(fixtureJson("pos/sold_product_reply.json")).toString();
    EXPECT_TRUE(text.startsWith("SoldProduct(quantity: 3, isGift: false, giftReason: null, productAmount: 800.0, "
                                "sellingprice: 800.0, productId: P-1,"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("status: 01, promoRate: 20)"));
}
