/*
 * Checks a payment record that carries a list of subscriptions, and the subscription record on its
 * own. The payment's fields lie flat beside the list in one JSON object, so the history model
 * reads its transaction and its subscriptions from the same map and merges them again when
 * writing. Most cases start from one fixture and change a single place in it through a JSON path.
 * They show that the two parts differ in strictness: the payment accepts numeric text, a
 * subscription does not.
 */
#include "app/data/models/pos/subscription_models.h"

#include "support/json_cases.h"
#include "support/record_asserts.h"

#include <gtest/gtest.h>

using rec::Json;

namespace {

Json subscriptionSale()
{
    return fixtureJson("pos/subscription_sale.json");
}

} // namespace

TEST(SubscriptionHistoryModel, ReadsThePaymentWithItsSubscriptionsAndWritesThemBack)
{
    const SubscriptionHistoryModel sale = SubscriptionHistoryModel::fromMap(subscriptionSale());
    EXPECT_EQ(sale.transaction.beneficiaryTransactionId, "T-77");
    EXPECT_EQ(sale.transaction.amount.toInt(), 15000);
    ASSERT_EQ(sale.subscriptions.size(), 1u);
    const SubscriptionModel& plan = sale.subscriptions[0];
    EXPECT_EQ(plan.subscriptionName, "Mensuel");
    EXPECT_TRUE(plan.isActive);
    EXPECT_FALSE(plan.amount.isInteger());
    EXPECT_EQ(plan.amount.toDouble(), 1500.5);
    // The value is compared as a whole JSON object, since this field is carried along without
    // being turned into a type of its own.
    EXPECT_EQ(plan.createdBy, Json::parse(R"({"id": "U-1", "name": "awa"})")) << "untyped values kept as read";

    const Json written = sale.toMap();
    EXPECT_EQ(written.begin().key(), "beneficiaryTransactionId") << "the transaction's keys come first";
    EXPECT_EQ(std::prev(written.end()).key(), "beneficiarySubscriptionMds");
    // One key more than the transaction writes: the list is the only addition, and no subscription
    // key leaks to the top level.
    EXPECT_EQ(written.size(), sale.transaction.toMap().size() + 1);
    expectSameJson(written["beneficiarySubscriptionMds"][0], subscriptionSale()["beneficiarySubscriptionMds"][0]);

    const SubscriptionHistoryModel again = SubscriptionHistoryModel::fromMap(rec::parse(sale.toJson()));
    EXPECT_EQ(again, sale);
    EXPECT_EQ(again.hashCode(), sale.hashCode());
    EXPECT_TRUE(sale.toString().startsWith(
        QStringLiteral("SubscriptionHistoryModel(transaction: TransactionModel(beneficiaryTransactionId: T-77, ")));
    EXPECT_TRUE(sale.toString().contains(
        QStringLiteral("subscriptions: [SubscriptionModel(beneficiarysubscriptionid: BS-1, beneficiaryId: B-9, ")));
}

TEST(SubscriptionHistoryModel, MissingSubscriptionsGiveAnEmptyList)
{
    // The trailing true removes the key, while nullptr without it leaves the key in place with a
    // null value. Both must read like an empty list.
    const JsonEdit cases[] = {
        {"missing", "/beneficiarySubscriptionMds", nullptr, true},
        {"null", "/beneficiarySubscriptionMds", nullptr},
        {"empty", "/beneficiarySubscriptionMds", Json::array()},
    };
    for (const JsonEdit& c : cases) {
        const SubscriptionHistoryModel sale = SubscriptionHistoryModel::fromMap(applied(subscriptionSale(), c));
        EXPECT_TRUE(sale.subscriptions.empty()) << c.name;
        // The list is written as [] and not as null or left out, whichever way it was missing.
        EXPECT_EQ(sale.toMap()["beneficiarySubscriptionMds"], Json::array()) << c.name;
    }
}

TEST(SubscriptionHistoryModel, ASubscriptionOfTheWrongKindOrAPaymentAmountThatIsNoAmountFailsTheRead)
{
    // The index 0 in a path points into the fixture's single subscription. One bad subscription
    // fails the whole sale instead of being dropped from the list.
    const JsonEdit bad[] = {
        {"isfree as text", "/beneficiarySubscriptionMds/0/isfree", "false"},
        {"isActive as a number", "/beneficiarySubscriptionMds/0/isActive", 1},
        {"amount as text", "/beneficiarySubscriptionMds/0/amount", "1500"},
        {"name as a number", "/beneficiarySubscriptionMds/0/subscriptionName", 12},
        {"a subscription that is not an object", "/beneficiarySubscriptionMds/0", "BS-1"},
        {"subscriptions as an object", "/beneficiarySubscriptionMds", Json::object()},
    };
    for (const JsonEdit& c : bad)
        EXPECT_THROW((void)SubscriptionHistoryModel::fromMap(applied(subscriptionSale(), c)), rec::TypeError) << c.name;

    // The payment takes numeric text, but an amount in words is no amount (never read as 0).
    const SubscriptionHistoryModel lenient =
        SubscriptionHistoryModel::fromMap(applied(subscriptionSale(), {"amount as text", "/amount", "1500"}));
    EXPECT_EQ(lenient.transaction.amount.toInt(), 1500);
    EXPECT_THROW((void)SubscriptionHistoryModel::fromMap(applied(subscriptionSale(), {"amount as words", "/amount", "quinze"})),
                 rec::TypeError);
}

// An empty object is accepted and still writes its full set of keys. Text defaults to "", the
// amount to 0 and untyped values to null, and reading that output must give an equal record.
TEST(SubscriptionModel, MissingKeysGiveDefaultsAndAreStillWritten)
{
    const SubscriptionModel plan = SubscriptionModel::fromMap(Json::object());
    EXPECT_EQ(plan.amount.toInt(), 0);
    EXPECT_FALSE(plan.isfree);
    const Json written = plan.toMap();
    EXPECT_EQ(written.size(), 27u);
    EXPECT_TRUE(written["createdBy"].is_null());
    EXPECT_EQ(written["paymentdate"], Json(""));
    EXPECT_EQ(written["amount"], Json(0));
    EXPECT_EQ(SubscriptionModel::fromMap(written), plan);
}
