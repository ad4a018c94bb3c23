/*
 * Tests how a payment is read from replies that name the same field in different ways, and how it
 * is written under one fixed set of keys. A pair of fixtures holds a reply and the map expected
 * from it, and a table of small objects probes single fields. Conversions are generous for numbers
 * and text, but an amount that cannot be understood stops the read. Defaults, copying and the text
 * form are covered at the end.
 */
#include "app/data/models/pos/transaction_model.h"

#include "support/record_asserts.h"

#include <gtest/gtest.h>

#include <functional>

using rec::Json;

namespace {

// Each row picks its field through a function, so fields of different types can share one table as
// display text.
struct FieldCase {
    const char* map;
    std::function<QString(const TransactionModel&)> field; // the field's display text, "null" when none
    const char* expected;
};

} // namespace

TEST(TransactionModel, ReadsABackendPaymentAndWritesEveryFieldUnderItsFirstKey)
{
    const TransactionModel t = TransactionModel::fromMap(fixtureJson("pos/transaction_reply.json"));
    // The input and the expected output are separate fixtures because the keys and kinds change on
    // the way. The round trip below therefore starts from the written form.
    expectSameJson(t.toMap(), fixtureJson("pos/transaction_written.json"));

    const TransactionModel back = TransactionModel::fromMap(rec::parse(t.toJson()));
    EXPECT_EQ(back, t);
    EXPECT_EQ(back.hashCode(), t.hashCode());
    EXPECT_TRUE(back.amount.isInteger()) << "a numeric text reads as an integer and stays one";
    EXPECT_FALSE(back.feesRate.isInteger());
}

TEST(TransactionModel, KeyLookupAndLenientConversions)
{
    // The first key that is present decides, even when it holds null: {"amount": null, "Amount":
    // 900} gives 0, not 900. The deposit keys of a product behave differently and skip a null.
    // Spelling is matched exactly, so "StorageLocationName" is found but "StoragelocationName" is
    // not.
    const FieldCase cases[] = {
        {R"({"idTransaction": "T-1"})", [](auto& t) { return t.beneficiaryTransactionId; }, "T-1"},
        {R"({"beneficiaryTransactionId": null, "idTransaction": "T-1"})",
         [](auto& t) { return t.beneficiaryTransactionId; }, ""},
        {R"({"Amount": "2500"})", [](auto& t) { return rec::display(t.amount); }, "2500"},
        {R"({"amount": null, "Amount": 900})", [](auto& t) { return rec::display(t.amount); }, "0"},
        {R"({"transactionStatus": "02"})", [](auto& t) { return t.transactionstatus; }, "02"},
        {R"({"TransactionStatus": 2})", [](auto& t) { return t.transactionstatus; }, "2"},
        {R"({"customerId": "C-1"})", [](auto& t) { return rec::display(t.customerid); }, "C-1"},
        {R"({"customerid": null, "customerId": "C-1"})", [](auto& t) { return rec::display(t.customerid); }, "null"},
        {R"({"StorageLocationName": "Caisse"})", [](auto& t) { return rec::display(t.storagelocationName); },
         "Caisse"},
        {R"({"StoragelocationName": "Caisse"})", [](auto& t) { return rec::display(t.storagelocationName); },
         "null"},
        {R"({"Referenceticket": "TK"})", [](auto& t) { return rec::display(t.referenceticket); }, "TK"},
        {R"({"Otp": {"code": 12}})", [](auto& t) { return rec::display(t.otp); }, R"({"code":12})"},
        {R"({"Number": true})", [](auto& t) { return t.number; }, "true"},
        {R"({"Operator": "TMONEY"})", [](auto& t) { return rec::display(t.operatorName); }, "TMONEY"},
    };
    for (const FieldCase& c : cases)
        EXPECT_EQ(c.field(TransactionModel::fromMap(Json::parse(c.map))), QString::fromUtf8(c.expected)) << c.map;
    // An amount in words, or beyond what an amount can be, is no amount: the payment cannot be read.
    for (const char* map : {R"({"Amount": "deux mille"})", R"({"amount": 1e308})", R"({"reversalAmount": "NaN"})"})
        EXPECT_THROW((void)TransactionModel::fromMap(Json::parse(map)), rec::TypeError) << map;
}

TEST(TransactionModel, EmptyMapGivesDefaultsAndStillWritesEveryKey)
{
    const TransactionModel t = TransactionModel::fromMap(Json::object());
    // Reading nothing must equal a default-constructed record, so the defaults in the reader and
    // those of the members have to be changed together.
    EXPECT_EQ(t, TransactionModel{});
    const Json written = t.toMap();
    ASSERT_EQ(written.size(), 32u);
    EXPECT_EQ(written["method"], Json(""));
    EXPECT_EQ(written["amount"], Json(0));
    EXPECT_TRUE(written["reference"].is_null());
    EXPECT_EQ(TransactionModel::fromMap(written), t);
}

TEST(TransactionModel, CopyWithReplacesOnlyTheGivenReference)
{
    // The two references have similar names but are replaced separately; changing one must leave
    // the other as it was, and an empty change must alter nothing.
    const TransactionModel t = TransactionModel::fromMap(fixtureJson("pos/transaction_reply.json"));
    const TransactionModel renamed = t.copyWith({.reference = QString("R-2")});
    EXPECT_EQ(renamed.reference, QString("R-2"));
    EXPECT_EQ(renamed.referenceticket, t.referenceticket);
    EXPECT_EQ(renamed.copyWith({}), renamed);
    EXPECT_NE(renamed, t);
    EXPECT_EQ(t.copyWith({.referenceticket = QString("TK-9")}).referenceticket, QString("TK-9"));
}

// Missing values print as "null", and the member operatorName appears under the label "operator".
TEST(TransactionModel, TextFormListsEveryFieldInOrder)
{
    const QString text = TransactionModel::fromMap(fixtureJson("pos/transaction_reply.json")).toString();
    EXPECT_TRUE(text.startsWith("TransactionModel(beneficiaryTransactionId: BT-100, beneficiaryIdString: B-7,"));
    EXPECT_TRUE(text.contains(", provider: null, providerReference: null,"));
    EXPECT_TRUE(text.endsWith(", operator: MOOV, customerid: C-3, otp: 1234, feesRate: 1.5)"));
}
