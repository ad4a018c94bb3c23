/*
 * Checks reversal records, which are written back with their keys, and the short reply that tells
 * whether a request succeeded. Both treat a wrong kind as an error. The reply reader keeps the
 * outcome and the message and ignores its data.
 */
#include "app/data/models/pos/api_response.h"
#include "app/data/models/pos/reversal_model.h"

#include "support/record_asserts.h"

#include <gtest/gtest.h>

using rec::Json;

TEST(ReversalModel, ReadsTheReversalListAndWritesEveryKeyBack)
{
    const Json list = fixtureJson("pos/reversals.json");
    const ReversalModel pending = ReversalModel::fromMap(list.at(0));
    expectSameJson(pending.toMap(), list.at(0));
    // The amount remembers that it was whole and prints as 50000, without a decimal part.
    EXPECT_EQ(pending.toString(),
              QStringLiteral("ReversalModel(beneficiaryReversalId: R-1, beneficiaryId: B-9, beneficiaryNumber: "
                             "22890000001, beneficiaryName: Maquis du Port, reversalAmount: 50000, reversalstatus: "
                             "En attente, date: 2024-03-01T08:00:00, dateRevesal: 2024-03-02T08:00:00)"));

    const ReversalModel bare = ReversalModel::fromMap(list.at(1));
    // The second record's amount is not held as an integer, and the round trip below must keep it
    // equal.
    EXPECT_FALSE(bare.reversalAmount.isInteger());
    EXPECT_EQ(bare.toMap()["beneficiaryNumber"], Json(""));
    EXPECT_EQ(ReversalModel::fromMap(rec::parse(bare.toJson())), bare);
    EXPECT_EQ(ReversalModel::fromMap(list.at(1)).hashCode(), bare.hashCode());

    // Digits do not excuse the wrong kind: an amount as text and a beneficiary number as a number
    // both throw.
    const char* bad[] = {
        R"({"reversalAmount": "50000"})",
        R"({"beneficiaryNumber": 22890000001})",
        R"({"dateRevesal": false})",
    };
    for (const char* text : bad)
        EXPECT_THROW((void)ReversalModel::fromMap(Json::parse(text)), rec::TypeError) << text;
}

TEST(ApiResponse, ReadsTheOutcomeAndDropsTheData)
{
    struct Case {
        const char* map;
        bool success;
        const char* message;
    };
    // A missing or null outcome counts as failure, with an empty message.
    const Case cases[] = {
        {R"({})", false, ""},
        {R"({"success": true, "message": "Demande envoyée", "data": {"id": 4}})", true, "Demande envoyée"},
        {R"({"success": null, "message": null})", false, ""},
    };
    for (const Case& c : cases) {
        const ApiResponse reply = ApiResponse::fromJson(Json::parse(c.map));
        EXPECT_EQ(reply.success, c.success) << c.map;
        EXPECT_EQ(reply.message, QString::fromUtf8(c.message)) << c.map;
    }
    // Null is forgiven above, but the text "true" is not taken as a flag.
    EXPECT_THROW((void)ApiResponse::fromJson(Json::parse(R"({"success": "true"})")), rec::TypeError);
    EXPECT_THROW((void)ApiResponse::fromJson(Json::parse(R"({"message": 5})")), rec::TypeError);
}
