/*
 * Covers a product line of a sale from JSON to record and back. fromMap accepts alternative
 * spellings of some keys, reduces the delivered prices to one amount and throws on most values of
 * the wrong kind; toMap writes that reduced amount, so a line read again must come out equal.
 * Quantities keep their integer or double form in the output but compare by value.
 */
#include "app/data/models/pos/sale_product.h"

#include "support/record_asserts.h"

#include <gtest/gtest.h>

using rec::Json;

// Zero does not count as a price: with 0, 0 and 900 the amount is 900, yet promoPrice keeps its
// delivered 0. A promotion of 1500 over 1000 leaves 1000. Unlike in the sale history, a null
// SellingPrice lets the lookup go on to sellingPrice, giving 700.
TEST(SaleProduct, AmountIsTheLowestPositivePrice)
{
    struct Case {
        const char* line;
        double productAmount;
        std::optional<double> promoPrice;
    };
    const Case cases[] = {
        {R"({"Productid": "P", "ProductAmount": 1500, "PromoPrice": 1200})", 1200, 1200},
        {R"({"Productid": "P", "ProductAmount": 0, "PromoPrice": 0, "sellingPrice": 900})", 900, 0},
        {R"({"Productid": "P", "ProductAmount": 1000, "PromoPrice": 1500})", 1000, 1500},
        {R"({"Productid": "P", "ProductAmount": 1000, "SellingPrice": 800})", 800, std::nullopt},
        {R"({"Productid": "P", "SellingPrice": null, "sellingPrice": 700})", 700, std::nullopt},
        {R"({"Productid": "P"})", 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const SaleProduct p = SaleProduct::fromMap(Json::parse(c.line));
        EXPECT_EQ(p.productAmount, c.productAmount) << c.line;
        EXPECT_EQ(p.promoPrice, c.promoPrice) << c.line;
    }
    // A price below zero is no price: the line does not read, never taken at another of its prices.
    for (const char* line : {R"({"Productid": "P", "ProductAmount": -5, "SellingPrice": 900})", R"({"Productid": "P", "PromoPrice": -1})",
                             R"({"Productid": "P", "ProductAmount": 1e308})"})
        EXPECT_THROW((void)SaleProduct::fromMap(Json::parse(line)), rec::TypeError) << line;
    const SaleProduct bare = SaleProduct::fromMap(Json::parse(R"({"Productid": "P"})"));
    EXPECT_EQ(bare.quantity, rec::Number(0));
    // The default must be an integer, since the kind shows in the written JSON: a missing quantity
    // is written as 0, a delivered 2.0 as 2.0.
    EXPECT_TRUE(bare.quantity.isInteger());
    EXPECT_EQ(bare.name, QString());
    EXPECT_TRUE(bare.isFromPos);
}

// An empty container id counts as unset and is left out, while a deposit of 0 is set and written
// as 0.0. WithConsigne is written even when false, and the text "true" reads as false there
// instead of throwing.
TEST(SaleProduct, DepositFieldsAreWrittenOnlyWhenSet)
{
    struct Case {
        const char* line;
        const char* written;
    };
    const Case cases[] = {
        {R"({"Productid": "P", "Name": "Gaz", "Quantity": 1, "ProductAmount": 9000.0, "WithConsigne": true,
             "ContainerProductId": "C-1", "UnitDeposit": 5000})",
         R"({"Productid":"P","Name":"Gaz","Quantity":1,"ProductAmount":9000.0,"IsFromPos":true,"PromoPrice":null,
             "WithConsigne":true,"ContainerProductId":"C-1","UnitDeposit":5000.0})"},
        {R"({"Productid": "P", "withConsigne": true, "containerProductId": 12})",
         R"({"Productid":"P","Name":"","Quantity":0,"ProductAmount":0.0,"IsFromPos":true,"PromoPrice":null,
             "WithConsigne":true,"ContainerProductId":"12"})"},
        {R"({"Productid": "P", "WithConsigne": "true", "ContainerProductId": ""})",
         R"({"Productid":"P","Name":"","Quantity":0,"ProductAmount":0.0,"IsFromPos":true,"PromoPrice":null,
             "WithConsigne":false})"},
        {R"({"Productid": "P", "Quantity": 2.0, "IsFromPos": false, "unitDeposit": 0})",
         R"({"Productid":"P","Name":"","Quantity":2.0,"ProductAmount":0.0,"IsFromPos":false,"PromoPrice":null,
             "WithConsigne":false,"UnitDeposit":0.0})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const SaleProduct p = SaleProduct::fromMap(Json::parse(c.line));
        expectSameJson(p.toMap(), Json::parse(c.written));
        EXPECT_EQ(SaleProduct::fromMap(rec::parse(p.toJson())), p);
    }
}

// Reading is stricter here than for the container id, where 12 becomes "12": a numeric Productid
// or a quantity given as text throws, and so does a missing Productid.
TEST(SaleProduct, WrongKindsFailTheRead)
{
    for (const char* line : {R"({"Name": "Riz"})", R"({"Productid": 1})", R"({"Productid": "P", "Name": 5})",
                             R"({"Productid": "P", "Quantity": "2"})", R"({"Productid": "P", "PromoPrice": "x"})",
                             R"({"Productid": "P", "SellingPrice": "900"})",
                             R"({"Productid": "P", "IsFromPos": "true"})", R"({"Productid": "P", "UnitDeposit": "5"})"})
        EXPECT_THROW((void)SaleProduct::fromMap(Json::parse(line)), rec::TypeError) << line;
}

TEST(SaleProduct, QuantityComparesByValueAndCopyWithReplacesPriceOrQuantity)
{
    SaleProduct a{.productId = "P", .name = "Riz", .quantity = 2, .productAmount = 1000};
    SaleProduct b = a;
    // 2 and 2.0 are different kinds of number but equal, so the hashes must match as well, or a
    // hashed container would hold both.
    b.quantity = 2.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hashCode(), b.hashCode());

    // The first argument is the price, the second the quantity; nullopt keeps the current value.
    const SaleProduct repriced = a.copyWith(900.0, std::nullopt);
    EXPECT_EQ(repriced.productAmount, 900.0);
    EXPECT_EQ(repriced.quantity, rec::Number(2));
    const SaleProduct more = a.copyWith(std::nullopt, rec::Number(3));
    EXPECT_EQ(more.quantity, rec::Number(3));
    EXPECT_EQ(more.productAmount, 1000.0);
    EXPECT_EQ(a.copyWith(std::nullopt, std::nullopt), a);

    EXPECT_EQ(a.toString(),
              "SaleProduct(productId: P, name: Riz, quantity: 2, productAmount: 1000.0, isFromPos: true, "
              "promoPrice: null)");
}
