/*
 * Checks the sign-in result from reply text to model and back, using one stored reply as the main
 * input. The model holds its lists through shared pointers, so copies made by copyWith share them
 * while a restore from text builds new ones. That difference decides equality, which is why
 * restored models are compared by content. The remaining tests cover refused input, defaults and
 * the printed form.
 */
#include "app/data/models/auth/result_model.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

using rec::Json;

namespace {

ResultModel fixtureModel()
{
    return ResultModel::fromJson(QString::fromUtf8(readFixture("login_reply.json")));
}

// Equal field by field, the three lists by content (a restore makes new lists).
void expectSameContent(const ResultModel& a, const ResultModel& b)
{
    EXPECT_EQ(a.toMap(), b.toMap());
    // Both lists must be present or both absent before either is dereferenced. A failed ASSERT
    // leaves only this helper, and the calling test goes on.
    ASSERT_EQ(bool(a.permissions), bool(b.permissions));
    if (a.permissions) {
        EXPECT_EQ(*a.permissions, *b.permissions);
    }
}

} // namespace

TEST(ResultModel, ReadsTheSignInReplyWithItsConversions)
{
    const ResultModel m = fixtureModel();
    EXPECT_TRUE(m.isSuccess);
    EXPECT_EQ(m.token, QString("eyJhbGciOiJIUzI1NiJ9.secret-session-token"));
    EXPECT_EQ(m.beneficiaryAccountId, QString("ACC-9"));
    EXPECT_EQ(m.storageLocationId, QString("S-1"));
    EXPECT_EQ(m.subscriptionCode, 3);
    EXPECT_EQ(m.loyaltyPointValue, 12);
    EXPECT_EQ(m.isAutomaticCashRegister, true);
    EXPECT_EQ(m.canCashIn, false);
    EXPECT_FALSE(m.isCashierMode.has_value());
    ASSERT_TRUE(m.permissions);
    // Each permission is held as text, whereas reversalNums below keeps its entries as JSON, so
    // the 5 there stays a number.
    EXPECT_EQ(*m.permissions, QStringList({"1", "sale.create"}));
    EXPECT_FALSE(m.erpModules);
    ASSERT_TRUE(m.reversalNums);
    EXPECT_EQ(m.reversalNums->dump(), R"(["22890000001",5])");
    EXPECT_EQ(m.canSellByCash, true);
    EXPECT_EQ(m.canSellByMobile, false);
}

TEST(ResultModel, WriterRoundTripsEveryFieldInTableOrder)
{
    const ResultModel m = fixtureModel();
    // Being const, the map cannot gain a key when it is indexed below, so the null check on
    // erpModules does not create what it looks for.
    const Json written = m.toMap();
    ASSERT_EQ(written.size(), 34u);
    EXPECT_EQ(written.begin().key(), "isSuccess");
    EXPECT_EQ(std::prev(written.end()).key(), "erpModules");
    // These two keys are spelled differently from the members they fill, beneficiaryAccountId and
    // storageLocationId; the written spelling must stay as it is.
    EXPECT_TRUE(written.contains("beneficiairyAccountId"));
    EXPECT_TRUE(written.contains("storagelocationId"));
    EXPECT_EQ(written["loyaltyPointValue"], Json(12));
    EXPECT_TRUE(written["erpModules"].is_null());

    const ResultModel restored = ResultModel::fromJson(m.toJson());
    expectSameContent(m, restored);
    EXPECT_EQ(restored.canSellByCash, true);
    EXPECT_EQ(restored.canSellByMobile, false);
    EXPECT_NE(m, restored) << "lists compare by identity, and a restore makes new lists";
    // An empty copyWith keeps the same list pointers, so this copy is equal and hashes alike,
    // unlike the restored one.
    EXPECT_EQ(m, m.copyWith({}));
    EXPECT_EQ(m.hashCode(), m.copyWith({}).hashCode());
}

TEST(ResultModel, AcceptsDoublyEncodedTextOnly)
{
    const QString objectText = QString::fromUtf8(readFixture("login_reply.json")).trimmed();
    // Dumping a string wraps it in quotes and escapes. The reader unwraps one such layer: once
    // gives the object, while twice still gives a string and is refused.
    const QString once = rec::dump(Json(rec::toStd(objectText)));
    const QString twice = rec::dump(Json(rec::toStd(once)));
    EXPECT_EQ(ResultModel::fromJson(once).login, QString("awa"));
    // EXPECT_THROW would check only the type; the catch lets the message be compared too.
    try {
        (void)ResultModel::fromJson(twice);
        FAIL() << "expected a format error";
    } catch (const rec::FormatError& error) {
        EXPECT_STREQ(error.what(), "Invalid auth payload format for ResultModel");
    }
    // Valid JSON that is not an object and text that is not JSON end in the same kind of error.
    EXPECT_THROW((void)ResultModel::fromJson(QStringLiteral("[1,2]")), rec::FormatError);
    EXPECT_THROW((void)ResultModel::fromJson(QStringLiteral("{not json")), rec::FormatError);
}

TEST(ResultModel, WrongKindsFailTheRead)
{
    // Nothing is converted to fit: 3.5 is not cut to 3, and "12" is not read as a number.
    const char* bad[] = {
        R"({"isSuccess": "true"})",
        R"({"subscriptionCode": 3.5})",
        R"({"loyaltyPointValue": "12"})",
        R"({"reversalNums": "x"})",
    };
    for (const char* text : bad)
        EXPECT_THROW((void)ResultModel::fromMap(Json::parse(text)), rec::TypeError) << text;
}

TEST(ResultModel, MissingKeysGiveDefaultsAndAreStillWritten)
{
    const ResultModel m = ResultModel::fromMap(Json::object());
    EXPECT_FALSE(m.isSuccess);
    EXPECT_EQ(m.message, QString());
    const Json written = m.toMap();
    EXPECT_EQ(written.size(), 34u);
    // A missing message becomes empty text, while a missing token stays null; both keys are still
    // written.
    EXPECT_EQ(written["message"], Json(""));
    EXPECT_TRUE(written["token"].is_null());
}

TEST(ResultModel, CopyWithReplacesOnlyWhatIsGivenAndSharesTheRest)
{
    const ResultModel m = fixtureModel();
    // Fields not named in the braces keep the model's own value, so false here is a given value
    // and not an omission.
    const ResultModel flagged = m.copyWith({.isAutomaticCashRegister = false});
    EXPECT_EQ(flagged.isAutomaticCashRegister, false);
    EXPECT_EQ(flagged.permissions.get(), m.permissions.get()) << "the very same list";
    EXPECT_NE(flagged, m);

    // erpModules is null in the stored reply, so this also shows that copyWith can fill a list
    // that was absent.
    const ResultModel rights = m.copyWith({.permissions = QStringList{"a"}, .erpModules = QStringList{"POS"}});
    EXPECT_EQ(*rights.permissions, QStringList{"a"});
    EXPECT_EQ(*rights.erpModules, QStringList{"POS"});
    EXPECT_EQ(rights.isAutomaticCashRegister, m.isAutomaticCashRegister);
}

TEST(ResultModel, TextFormCarriesNoToken)
{
    const ResultModel m = fixtureModel();
    const QString text = m.toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("ResultModel(isSuccess: true, message: Connexion réussie, code: 00")));
    EXPECT_FALSE(text.contains(QStringLiteral("secret-session-token")));
    EXPECT_TRUE(text.contains(QStringLiteral("permissions: [1, sale.create], erpModules: null)")));
}
