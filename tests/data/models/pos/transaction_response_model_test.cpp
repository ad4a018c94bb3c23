/*
 * Checks the record that reports the outcome of a sale, including the optional sale nested inside
 * it. Nearly every case takes one complete reply and changes a single key, so a failure points to
 * that key. A few keys are required and the rest may be missing or null, but a value of the wrong
 * kind fails the read in either group. The message is the one text that is checked for repair and
 * trimming.
 */
#include "app/data/models/pos/transaction_response_model.h"

#include "support/json_cases.h"
#include "support/mojibake.h"
#include "support/record_asserts.h"

#include <gtest/gtest.h>

using rec::Json;

namespace {

Json replyWith(const JsonEdit& edit)
{
    return applied(fixtureJson("pos/transaction_response_reply.json"), edit);
}

} // namespace

TEST(TransactionResponseModel, ReadsTheSaleOutcomeAndWritesEachKeyItRead)
{
    const Json reply = fixtureJson("pos/transaction_response_reply.json");
    const TransactionResponseModel r = TransactionResponseModel::fromMap(reply);
    Json expected = fixtureJson("pos/transaction_response_written.json");
    // The nested sale is expected in whatever form its own model writes. This test thus checks
    // that the sale is passed through whole, not how the sale itself is formatted.
    expected["saleHistoryDetail"] = SaleHistoryModel::fromMap(reply["saleHistoryDetail"]).toMap();
    expectSameJson(r.toMap(), expected);
    ASSERT_TRUE(r.saleHistoryDetail.has_value());
    EXPECT_EQ(r.saleHistoryDetail->remainingAmount, rec::Number(1400));

    const TransactionResponseModel back = TransactionResponseModel::fromJson(r.toJson());
    EXPECT_EQ(back, r);
    EXPECT_EQ(back.hashCode(), r.hashCode());
}

TEST(TransactionResponseModel, WrongKindsAndMissingRequiredKeysFailTheWholeRead)
{
    // For a required key, missing and null are both failures, as the transactionDate rows show.
    // The last row replaces the sale with an object whose customer is text: an error deep inside
    // the sale also fails the whole response.
    const JsonEdit cases[] = {
        {"no transactionDate", "/transactionDate", nullptr, true},
        {"transactionDate null", "/transactionDate", nullptr},
        {"isSuccess as text", "/isSuccess", "true"},
        {"no isSuccess", "/isSuccess", nullptr, true},
        {"resteTransaction as text", "/resteTransaction", "1400"},
        {"no resteTransaction", "/resteTransaction", nullptr, true},
        {"salesId a number", "/salesId", 12},
        {"amountCard as text", "/amountCard", "1500"},
        {"status a number", "/status", 1},
        {"reference a boolean", "/reference", false},
        {"saleHistoryDetail as text", "/saleHistoryDetail", "S-1"},
        {"saleHistoryDetail an array", "/saleHistoryDetail", Json::array()},
        {"a sale whose customer is text", "/saleHistoryDetail", {{"customer", "C-3"}}},
    };
    for (const JsonEdit& c : cases)
        EXPECT_THROW((void)TransactionResponseModel::fromMap(replyWith(c)), rec::TypeError) << c.name;
    // "[]" is valid JSON and "isSuccess" is not, yet both give a FormatError because neither text
    // holds an object.
    EXPECT_THROW((void)TransactionResponseModel::fromJson("[]"), rec::FormatError);
    EXPECT_THROW((void)TransactionResponseModel::fromJson("isSuccess"), rec::FormatError);
}

TEST(TransactionResponseModel, AbsentOptionalsReadAsNone)
{
    // The name is also the key looked up in the written map, so it has to be spelled exactly like
    // that key and cannot be a free description.
    const JsonEdit cases[] = {
        {"status", "/status", nullptr, true},
        {"amountCard", "/amountCard", nullptr},
        {"saleHistoryDetail", "/saleHistoryDetail", nullptr},
        {"saleHistoryDetail", "/saleHistoryDetail", nullptr, true},
    };
    for (const JsonEdit& c : cases) {
        const Json written = TransactionResponseModel::fromMap(replyWith(c)).toMap();
        EXPECT_TRUE(written[c.name].is_null()) << c.name;
    }
}

TEST(TransactionResponseModel, MessageIsRepairedAndTrimmed)
{
    struct Case {
        QString message;
        QString expected;
    };
    // In the last row the euro sign has no place in Latin-1, so the text as a whole cannot be a
    // Latin-1 reading of UTF-8. It stays as it is, including the part that would have been
    // repaired on its own.
    const Case cases[] = {
        {latin1ReadingOfUtf8("Réglé à l'instant"), "Réglé à l'instant"},
        {"   ", ""},
        {"  Payé  ", "Payé"},
        {latin1ReadingOfUtf8("Payé") + QChar(0x20AC), latin1ReadingOfUtf8("Payé") + QChar(0x20AC)},
    };
    for (const Case& c : cases) {
        const TransactionResponseModel r =
            TransactionResponseModel::fromMap(replyWith({"message", "/message", rec::toStd(c.message)}));
        EXPECT_EQ(r.message, c.expected) << c.message.toStdString();
    }
    // The message is not a required key: without it the read succeeds with empty text.
    EXPECT_EQ(TransactionResponseModel::fromMap(replyWith({"no message", "/message", nullptr, true})).message, QString());
}

TEST(TransactionResponseModel, TextFormFollowsTheDeclarationOrder)
{
    // Designated initialisers must follow the order in which the members are declared, so this
    // list has to move along if they are reordered. The optional members left out here print as
    // "null".
    const TransactionResponseModel r{.message = "OK", .isSuccess = true, .transactionDate = "2024-03-01",
                                     .resteTransaction = 0, .salesId = "S-1"};
    EXPECT_EQ(r.toString(),
              "TransactionResponseModel(message: OK, status: null, isSuccess: true, beneficiairyAccountId: null, "
              "idTransaction: null, transactionDate: 2024-03-01, reference: null, serialNumber: null, "
              "amountCard: null, balanceAmountCard: null, storageLocationId: null, cardSold: null, "
              "resteTransaction: 0, salesId: S-1, card: null, storagelocationBeneficiary: null, taxes: null, "
              "saleHistoryDetail: null)");
}
