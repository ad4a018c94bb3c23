#include "app/data/models/pos/cashier_sale_item.h"

#include <gtest/gtest.h>

TEST(CashierSaleItem, ReadsTheObjectsOfTheListInOrder)
{
    const auto items = CashierSaleItem::listFromResponse(R"([
        {"saleId": "S-1", "saleReference": "48151623", "date": "2024-03-01T14:05:00", "totalAmount": "3400",
         "sellerName": "Awa", "isCashedIn": true, "cashedInDate": "2024-03-01T15:00:00", "cashierName": "Yao"},
        {"saleId": 2, "date": "pas une date", "isCashedIn": 1}
    ])");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].saleId, "S-1");
    EXPECT_EQ(items[0].saleReference, QString("48151623"));
    ASSERT_TRUE(items[0].date.has_value());
    EXPECT_EQ(items[0].date->date(), QDate(2024, 3, 1));
    EXPECT_EQ(items[0].totalAmount, rec::Number(3400));
    EXPECT_TRUE(items[0].isCashedIn);
    EXPECT_TRUE(items[0].cashedInDate.has_value());
    EXPECT_EQ(items[0].cashierName, QString("Yao"));

    EXPECT_EQ(items[1].saleId, "2");
    EXPECT_FALSE(items[1].date.has_value());
    EXPECT_FALSE(items[1].isCashedIn) << "only a JSON true counts";
    EXPECT_FALSE(items[1].sellerName.has_value());
}

// A reply that is not the list (an object, null, a list holding something else, an amount that
// cannot be one) fails whole: the desk never tells it as "no sale to cash in".
TEST(CashierSaleItem, AnythingButAListOfReadableSalesFailsTheRead)
{
    for (const char* text : {R"({"saleId": "S-1"})", "{}", "null", "\"S-1\"", R"([{"saleId": "S-1"}, 7])",
                             R"([{"saleId": "S-1", "totalAmount": -5}])", R"([{"saleId": "S-1", "totalAmount": 1e308}])",
                             R"([{"saleId": "S-1", "totalAmount": "1 500"}])"})
        EXPECT_THROW((void)CashierSaleItem::listFromResponse(text), std::runtime_error) << text;
    EXPECT_THROW((void)CashierSaleItem::listFromResponse("[{"), rec::FormatError);
    EXPECT_TRUE(CashierSaleItem::listFromResponse("[]").empty());
}
