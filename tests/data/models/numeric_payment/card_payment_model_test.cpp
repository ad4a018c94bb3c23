/*
 * Checks how a card checkout request is built from a recharge form, the signed-in session and an
 * account, then how it is copied and printed. The form gives the amount and the customer's
 * details, the session gives the phone number, and the account gives the key and site id. The
 * session is state shared by the whole process, so the fixture sets it before each test and
 * empties it afterwards.
 */
#include "app/data/models/numeric_payment/card_payment_model.h"

#include "app/utils/globals.h"

#include "support/record_asserts.h"
#include "app/data/signed_in_session.h"

#include <QUuid>

#include <gtest/gtest.h>

using rec::Json;

namespace {

// Stand-ins: the real account comes from the deployment's settings.
const CardCheckoutAccount kAccount{.apiKey = "test-account-key", .siteId = 424242};

RechargeModel recharge(const QString& amount)
{
    RechargeModel r;
    r.amount = amount;
    r.customerName = "Mensah";
    r.customerSurname = "Kossi";
    r.customerCity = "Lomé";
    r.customerEmail = "first@example.test";
    r.customerAddress = "Rue 12";
    // Differs on purpose from the 228 expected in the request, which shows that the form's zip
    // code is not carried over.
    r.customerZipCode = "00000";
    return r;
}

class CardPaymentModelTest : public ::testing::Test {
protected:
    void SetUp() override { SignedInSession::instance().replace(ResultModel::fromMap(Json{{"telephone", "+22890000000"}})); }
    void TearDown() override { SignedInSession::instance().replace(std::nullopt); }
};

} // namespace

TEST_F(CardPaymentModelTest, BuildsTheCheckoutRequestFromTheFormTheSessionAndTheAccount)
{
    const CardPaymentModel p = CardPaymentModel::fromRecharge(recharge("1500"), kAccount);
    // Text that is no UUID would give a null QUuid with an unknown version, so this also checks
    // that the id parses.
    EXPECT_EQ(QUuid(p.transaction_id).version(), QUuid::Time);
    Json expected = Json::parse(R"({"apikey":"test-account-key","site_id":424242,"transaction_id":"?","amount":1500,
        "currency":"XOF","description":"Paiement TESSALY","channels":"CREDIT_CARD",
        "customer_phone_number":"+22890000000","lock_phone_number":false,"customer_name":"Mensah",
        "customer_city":"Lomé","customer_email":"first@example.test","customer_address":"Rue 12",
        "customer_country":"TG","customer_zip_code":"228","customer_surname":"Kossi","isMobileMoney":false})");
    // The id is made anew for each request, so the "?" in the expected text gives way to the one
    // just generated.
    expected["transaction_id"] = rec::toStd(p.transaction_id);
    expectSameJson(p.toMap(), expected);
    EXPECT_EQ(rec::parse(p.toJson()), expected);

    // A missing session does not stop the request from being built; the phone number then reads as
    // null.
    SignedInSession::instance().replace(std::nullopt);
    EXPECT_TRUE(CardPaymentModel::fromRecharge(recharge("1500"), kAccount).toMap()["customer_phone_number"].is_null());
}

TEST_F(CardPaymentModelTest, OnlyAWholeAmountMakesARequest)
{
    // "1500.0" is refused although its value is whole: the text itself must be an integer.
    for (const char* amount : {"1500.5", "1500.0", "mille", ""})
        EXPECT_THROW((void)CardPaymentModel::fromRecharge(recharge(amount), kAccount), rec::FormatError) << amount;
}

TEST_F(CardPaymentModelTest, CopyWithAnotherEmailKeepsTheTransaction)
{
    const CardPaymentModel p = CardPaymentModel::fromRecharge(recharge("2000"), kAccount);
    const CardPaymentModel q = p.copyWith(QString("second@example.test"));
    EXPECT_EQ(q.customer_email, "second@example.test");
    EXPECT_EQ(q.transaction_id, p.transaction_id);
    EXPECT_EQ(q.amount, 2000);
    EXPECT_EQ(q.apikey, kAccount.apiKey);
    EXPECT_NE(q, p);
    // nullopt means "keep the current email", so the copy equals its source, id included.
    EXPECT_EQ(p.copyWith(std::nullopt), p);
    EXPECT_NE(CardPaymentModel::fromRecharge(recharge("2000"), kAccount), p) << "each request has its own id";
}

TEST_F(CardPaymentModelTest, TextFormNeverShowsTheAccount)
{
    const CardPaymentModel p = CardPaymentModel::fromRecharge(recharge("1500"), kAccount);
    const QString text = p.toString();
    EXPECT_TRUE(
        text.startsWith("PaiementByCard(transaction_id: " + p.transaction_id + ", currency: XOF, amount: 1500,"));
    EXPECT_FALSE(text.contains(kAccount.apiKey));
    EXPECT_FALSE(text.contains(QString::number(kAccount.siteId)));
}
