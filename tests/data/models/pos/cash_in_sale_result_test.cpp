/*
 * Reads the response to cashing in a sale, from raw text to receipt fields. Irregular but valid
 * JSON mostly falls back to defaults, while two things throw: text that is not JSON, and a receipt
 * amount that cannot be read as a number. A caller must therefore look at isSuccess as well as
 * handle exceptions.
 */
#include "app/data/models/pos/cash_in_sale_result.h"

#include <gtest/gtest.h>

#include <functional>

TEST(CashInSaleResult, ReadsTheReceiptFigures)
{
    // totalAmount comes as a number and paidAmount as text; both forms are accepted for amounts.
    const CashInSaleResult r = CashInSaleResult::fromResponse(R"({"isSuccess": true, "message": "Encaissée",
        "data": {"saleId": "S-1", "saleReference": "48151623", "cashedInDate": "2024-03-01T15:00:00Z",
                 "sellerName": "Awa", "cashierName": "Yao", "totalAmount": 3400, "paidAmount": "3400",
                 "remainingAmount": 0}})");
    EXPECT_TRUE(r.isSuccess);
    EXPECT_EQ(r.message, "Encaissée");
    EXPECT_EQ(r.saleId, QString("S-1"));
    EXPECT_EQ(r.saleReference, QString("48151623"));
    ASSERT_TRUE(r.cashedInDate.has_value());
    // Converting to UTC first keeps the expected 15:00 independent of the time zone of the machine
    // running the test.
    EXPECT_EQ(r.cashedInDate->toUTC().time(), QTime(15, 0));
    EXPECT_EQ(r.sellerName, QString("Awa"));
    EXPECT_EQ(r.cashierName, QString("Yao"));
    EXPECT_EQ(r.paidAmount, rec::Number(3400));
    EXPECT_EQ(r.remainingAmount, rec::Number(0));
}

TEST(CashInSaleResult, IrregularResponsesGiveDefaults)
{
    // The function picks one field and gives it as text, so that fields of different types can
    // share one table.
    struct Case {
        const char* response;
        std::function<QString(const CashInSaleResult&)> field;
        const char* expected;
    };
    const auto saleId = [](const CashInSaleResult& r) { return rec::display(r.saleId); };
    const auto success = [](const CashInSaleResult& r) { return rec::display(r.isSuccess); };
    const auto total = [](const CashInSaleResult& r) { return rec::display(r.totalAmount); };
    // The saleId inside data wins, and the outer salesId is used when data has none; a number such
    // as 9 becomes "9". isSuccess needs a JSON true: neither "true" nor 1 will do. An unreadable
    // date gives no date, and an array in place of the object gives a plain unsuccessful result,
    // not an exception.
    const Case cases[] = {
        {R"({"salesId": "S-9", "data": {}})", saleId, "S-9"},
        {R"({"salesId": "S-9", "data": {"saleId": "S-1"}})", saleId, "S-1"},
        {R"({"salesId": 9})", saleId, "9"},
        {R"({"data": {"saleId": null}})", saleId, "null"},
        {R"({"isSuccess": "true"})", success, "false"},
        {R"({"isSuccess": 1})", success, "false"},
        {R"({"data": {"totalAmount": "15000"}})", total, "15000"},
        {R"({"data": "not an object", "message": 42})", [](auto& r) { return r.message; }, "42"},
        {R"(["not", "an", "object"])", success, "false"},
        {R"({"data": {"cashedInDate": "hier"}})", [](auto& r) { return rec::display(r.cashedInDate.has_value()); },
         "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.field(CashInSaleResult::fromResponse(c.response)), QString::fromUtf8(c.expected)) << c.response;
    // A figure of the receipt that is no amount fails the read: never printed as 0.
    EXPECT_THROW((void)CashInSaleResult::fromResponse(R"({"data": {"totalAmount": "quinze"}})"), rec::TypeError);
}

TEST(CashInSaleResult, TextThatIsNotJsonFails)
{
    // An HTML error page must surface as a format error and not pass for a sale that was refused.
    EXPECT_THROW((void)CashInSaleResult::fromResponse("<html>502</html>"), rec::FormatError);
}
