/*
 * Covers a cash register session and the summary produced when it closes. Both are read from JSON
 * and written back with a fixed set of keys, filling in defaults for what is absent and throwing
 * for a wrong kind. The session also accepts alternative names for its id and automatic flag,
 * while the summary must reproduce its fixture exactly, down to key order and number kinds.
 */
#include "app/data/models/pos/cash_register_session_model.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

using rec::Json;

namespace {

Json j(const char* text)
{
    return Json::parse(text);
}

} // namespace

TEST(CashRegisterSessionModel, ReadsIdAndAutomaticFlagUnderEitherKeyAndWritesTheirOwnNames)
{
    struct Case {
        const char* input;
        const char* id;
        bool automatic;
    };
    // The second name is tried when the first is absent or null. A false is a real value, so
    // isAutomatic false stands even when isAutomaticCashRegister says true. With neither id key
    // the id is empty text, not null.
    const Case cases[] = {
        {R"({"sessionId": "S-2"})", "S-2", false},
        {R"({"id": null, "sessionId": "S-2"})", "S-2", false},
        {R"({"id": "S-1", "sessionId": "S-2"})", "S-1", false},
        {R"({})", "", false},
        {R"({"isAutomaticCashRegister": true})", "", true},
        {R"({"isAutomatic": null, "isAutomaticCashRegister": true})", "", true},
        {R"({"isAutomatic": false, "isAutomaticCashRegister": true})", "", false},
    };
    for (const Case& c : cases) {
        const CashRegisterSessionModel session = CashRegisterSessionModel::fromMap(j(c.input));
        EXPECT_EQ(session.id, QString(c.id)) << c.input;
        EXPECT_EQ(session.isAutomatic, c.automatic) << c.input;
        const Json written = session.toMap();
        EXPECT_EQ(written["id"], Json(c.id)) << c.input;
        EXPECT_EQ(written["isAutomatic"], Json(c.automatic)) << c.input;
        // The alternative name is for reading only; the id leaves under "id".
        EXPECT_FALSE(written.contains("sessionId")) << c.input;
    }
}

TEST(CashRegisterSessionModel, WritesTenKeysInOrderWithNullsAndKeepsNumberKinds)
{
    // The unknown "extra" key is dropped on writing. Absent fields do not all default alike:
    // openingDate becomes empty text, while beneficiaryId and notes stay null.
    const CashRegisterSessionModel session = CashRegisterSessionModel::fromMap(
        j(R"({"sessionId": "S-2", "openingAmount": 25000, "status": "Open", "deviceId": "D-1", "extra": 1})"));
    EXPECT_EQ(session.toJson(),
              R"({"id":"S-2","beneficiaryId":null,"beneficiaryUserAccountId":null,"deviceId":"D-1",)"
              R"("storageLocationId":null,"openingAmount":25000,"openingDate":"","status":"Open",)"
              R"("isAutomatic":false,"notes":null})");
    // The check is made on the dumped text, where 25000 and 25000.0 differ.
    EXPECT_EQ(CashRegisterSessionModel::fromMap(j(R"({"openingAmount": 25000.0})")).toMap()["openingAmount"].dump(),
              "25000.0");
}

TEST(CashRegisterSessionModel, OnlyTheExactStatusOpenCountsAsOpen)
{
    // Case matters here: "open" does not count, and a session without a status is not open.
    const std::pair<const char*, bool> cases[] = {
        {R"({"status": "Open"})", true},
        {R"({"status": "open"})", false},
        {R"({"status": ""})", false},
        {R"({})", false},
        {R"({"status": "Closed"})", false},
    };
    for (const auto& [input, open] : cases)
        EXPECT_EQ(CashRegisterSessionModel::fromMap(j(input)).isOpen(), open) << input;
}

TEST(CashRegisterSessionModel, WrongKindsFailTheRead)
{
    // Amounts must be JSON numbers; text such as "25000" is refused, unlike in CashInSaleResult.
    // The fallback names are held to the same kinds as the first ones.
    const char* bad[] = {
        R"({"openingAmount": "25000"})",
        R"({"isAutomatic": "true"})",
        R"({"isAutomaticCashRegister": 1})",
        R"({"status": 1})",
        R"({"sessionId": 12})",
        R"({"notes": ["x"]})",
    };
    for (const char* text : bad)
        EXPECT_THROW((void)CashRegisterSessionModel::fromMap(j(text)), rec::TypeError) << text;
}

TEST(CashRegisterSessionSummaryModel, RoundTripsTheClosingSummaryKeyForKey)
{
    const Json fixture = rec::parse(readFixture("pos/cash_register_summary.json"));
    const CashRegisterSessionSummaryModel summary = CashRegisterSessionSummaryModel::fromMap(fixture);
    EXPECT_EQ(summary.sessionId, QString("CRS-42"));
    ASSERT_TRUE(summary.closingAmount.has_value());
    EXPECT_FALSE(summary.closingAmount->isInteger());
    // An exact comparison works because -499.5 has an exact binary form.
    EXPECT_EQ(summary.difference.toDouble(), -499.5);
    ASSERT_EQ(summary.financeTransactions.size(), 2u);
    // Transactions are kept as raw JSON, so nested values survive with their mixed kinds.
    EXPECT_EQ(summary.financeTransactions[1]["tags"], j(R"(["a", 1])"));
    // Comparing dumped text instead of parsed values makes key order and the form of numbers
    // count.
    EXPECT_EQ(summary.toJson(), rec::dump(fixture)) << "same keys, order, values and number kinds";
}

TEST(CashRegisterSessionSummaryModel, MissingAmountsAndTransactionsGiveTheirDefaults)
{
    // A null transaction list reads as an empty one. closingAmount stays null when unknown,
    // whereas totalSales becomes 0, so only the former tells a missing amount from a zero one.
    const Json written = CashRegisterSessionSummaryModel::fromMap(j(R"({"financeTransactions": null})")).toMap();
    EXPECT_EQ(written.size(), 19u);
    EXPECT_TRUE(written["closingAmount"].is_null());
    EXPECT_EQ(written["totalSales"], Json(0));
    EXPECT_EQ(written["financeTransactions"], Json::array());
    EXPECT_EQ(written["sessionId"], Json(""));
    EXPECT_TRUE(written["closingDate"].is_null());
}

TEST(CashRegisterSessionSummaryModel, WrongKindsFailTheRead)
{
    // One entry that is not an object fails the whole summary; it is not skipped as in the unit
    // list.
    const char* bad[] = {
        R"({"totalSales": "165000"})",
        R"({"closingAmount": "1"})",
        R"({"financeTransactions": {"type": "Deposit"}})",
        R"({"financeTransactions": [{"type": "Deposit"}, 5]})",
        R"({"cashierName": false})",
    };
    for (const char* text : bad)
        EXPECT_THROW((void)CashRegisterSessionSummaryModel::fromMap(j(text)), rec::TypeError) << text;
}
