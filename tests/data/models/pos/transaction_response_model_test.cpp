#include "app/data/models/pos/transaction_response_model.h"

#include "support/record_asserts.h"

#include <gtest/gtest.h>

using rec::Json;

namespace {

Json replyWith(const char* key, const Json& value)
{
    return withEntry(fixtureJson("pos/transaction_response_reply.json"), key, value);
}

QString mojibake(const QString& text)
{
    return QString::fromLatin1(text.toUtf8());
}

} // namespace

TEST(TransactionResponseModel, ReadsTheSaleOutcomeAndWritesEachKeyItRead)
{
    const Json reply = fixtureJson("pos/transaction_response_reply.json");
    const TransactionResponseModel r = TransactionResponseModel::fromMap(reply);
    Json expected = fixtureJson("pos/transaction_response_written.json");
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
    struct Case {
        const char* key;
        Json value;
    };
    const Case cases[] = {
        {"transactionDate", removedEntry}, {"transactionDate", nullptr},     {"isSuccess", "true"},
        {"isSuccess", removedEntry},       {"resteTransaction", "1400"},     {"resteTransaction", removedEntry},
        {"salesId", 12},                   {"amountCard", "1500"},           {"status", 1},
        {"reference", false},              {"saleHistoryDetail", "S-1"},     {"saleHistoryDetail", Json::array()},
        {"saleHistoryDetail", {{"customer", "C-3"}}},
    };
    for (const Case& c : cases)
        EXPECT_THROW((void)TransactionResponseModel::fromMap(replyWith(c.key, c.value)), rec::TypeError)
            << c.key << " = " << c.value.dump();
    EXPECT_THROW((void)TransactionResponseModel::fromJson("[]"), rec::FormatError);
    EXPECT_THROW((void)TransactionResponseModel::fromJson("isSuccess"), rec::FormatError);
}

TEST(TransactionResponseModel, AbsentOptionalsReadAsNone)
{
    struct Case {
        const char* key;
        Json value;
    };
    const Case cases[] = {{"status", removedEntry}, {"amountCard", nullptr}, {"saleHistoryDetail", nullptr},
                          {"saleHistoryDetail", removedEntry}};
    for (const Case& c : cases) {
        const Json written = TransactionResponseModel::fromMap(replyWith(c.key, c.value)).toMap();
        EXPECT_TRUE(written[c.key].is_null()) << c.key;
    }
}

TEST(TransactionResponseModel, MessageIsRepairedAndTrimmed)
{
    struct Case {
        QString message;
        QString expected;
    };
    const Case cases[] = {
        {mojibake("Réglé à l'instant"), "Réglé à l'instant"},
        {"   ", ""},
        {"  Payé  ", "Payé"},
        {mojibake("Payé") + QChar(0x20AC), mojibake("Payé") + QChar(0x20AC)},
    };
    for (const Case& c : cases) {
        const TransactionResponseModel r =
            TransactionResponseModel::fromMap(replyWith("message", rec::toStd(c.message)));
        EXPECT_EQ(r.message, c.expected) << c.message.toStdString();
    }
    EXPECT_EQ(TransactionResponseModel::fromMap(replyWith("message", removedEntry)).message, QString());
}

TEST(TransactionResponseModel, TextFormFollowsTheDeclarationOrder)
{
    const TransactionResponseModel r{.message = "OK", .isSuccess = true, .transactionDate = "2024-03-01",
                                     .resteTransaction = 0, .salesId = "S-1"};
    EXPECT_EQ(r.toString(),
              "TransactionResponseModel(message: OK, status: null, isSuccess: true, beneficiairyAccountId: null, "
              "idTransaction: null, transactionDate: 2024-03-01, reference: null, serialNumber: null, "
              "amountCard: null, balanceAmountCard: null, storageLocationId: null, cardSold: null, "
              "resteTransaction: 0, salesId: S-1, card: null, storagelocationBeneficiary: null, taxes: null, "
              "saleHistoryDetail: null)");
}
