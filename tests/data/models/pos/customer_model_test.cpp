/*
 * Checks how a customer and the loyalty cards it holds are read from a reply, written back,
 * compared and printed. Reading goes down from the customer to each card holding and to the card
 * inside it, and a wrong kind at one of the checked places fails the whole read. The contact
 * extras behave differently: they are read leniently and left out of the written map, so a round
 * trip loses them.
 */
#include "app/data/models/pos/customer_model.h"

#include "support/record_asserts.h"

#include <gtest/gtest.h>

#include <cmath>

using rec::Json;

TEST(CustomerModel, ReadsACustomerWithItsCardsAndWritesItBack)
{
    const CustomerModel c = CustomerModel::fromMap(fixtureJson("pos/customer_reply.json"));
    expectSameJson(c.toMap(), fixtureJson("pos/customer_written.json"));
    // Stops the test here if a card is missing, since the next line indexes the second one.
    ASSERT_EQ(c.loyaltyCardAssignment.size(), 2u);
    EXPECT_EQ(c.loyaltyCardAssignment[1].loyaltycard.reference, QString("FID-0002"));

    // The reply's e-mail is read for editing, but the map form leaves it out.
    EXPECT_EQ(c.email1, QStringLiteral("not-read@example.test"));
    CustomerModel written = c;
    // The e-mail is cleared before comparing, because the copy read from the written text cannot
    // have one and would be unequal.
    written.email1.reset();
    const CustomerModel back = CustomerModel::fromMap(rec::parse(c.toJson()));
    EXPECT_EQ(back, written);
    EXPECT_EQ(back.hashCode(), written.hashCode());
}

TEST(CustomerModel, CardHoldingTakesBalanceAndPointsFromItselfElseFromTheCard)
{
    struct Case {
        const char* map;
        double balance;
        double points;
    };
    // Balance and points fall back separately, and a null counts as missing. In the third case the
    // balance comes from the card as 99, while the points are found in neither place and become 0.
    const Case cases[] = {
        {R"({"balance": 10, "points": 2, "loyaltycard": {"balance": 99, "points": 98}})", 10, 2},
        {R"({"loyaltycard": {"balance": 99, "points": 98}})", 99, 98},
        {R"({"balance": null, "loyaltycard": {"balance": 99}})", 99, 0},
        {R"({"loyaltycard": {}})", 0, 0},
        {R"({})", 0, 0},
    };
    for (const Case& c : cases) {
        const LoyaltyCardAssignment a = LoyaltyCardAssignment::fromMap(Json::parse(c.map));
        EXPECT_EQ(a.balance, c.balance) << c.map;
        EXPECT_EQ(a.points, c.points) << c.map;
    }
    const LoyaltyCardAssignment bare = LoyaltyCardAssignment::fromMap(Json::object());
    EXPECT_EQ(bare.loyaltycard, LoyaltyCardCustomerList{});
}

TEST(CustomerModel, WrongKindsFailTheWholeRead)
{
    // One bad entry is enough: in the third text the first holding is readable, yet the "card"
    // text after it fails the customer.
    const char* bad[] = {
        R"({"name": 5})",
        R"({"tel2": false})",
        R"({"loyaltyCardAssignment": [{"balance": 1}, "card"]})",
        R"({"loyaltyCardAssignment": [{"balance": "10"}]})",
        R"({"loyaltyCardAssignment": [{"loyaltycard": {"points": "3"}}]})",
        R"({"loyaltyCardAssignment": [{"loyaltycard": "L-1"}]})",
    };
    for (const char* text : bad)
        EXPECT_THROW((void)CustomerModel::fromMap(Json::parse(text)), rec::TypeError) << text;
}

TEST(CustomerModel, CardListThatIsNotAnArrayIsEmpty)
{
    // A list of the wrong kind is forgiven here, whereas a wrong entry inside a real array throws.
    for (const char* text : {R"({"loyaltyCardAssignment": null})", R"({"loyaltyCardAssignment": {"a": 1}})", "{}"})
        EXPECT_TRUE(CustomerModel::fromMap(Json::parse(text)).loyaltyCardAssignment.empty()) << text;
}

TEST(CustomerModel, EqualityFollowsTheCardOrderAndNaNEqualsNothing)
{
    const CustomerModel c = CustomerModel::fromMap(fixtureJson("pos/customer_reply.json"));
    CustomerModel swapped = c;
    std::swap(swapped.loyaltyCardAssignment[0], swapped.loyaltyCardAssignment[1]);
    EXPECT_NE(swapped, c);

    LoyaltyCardAssignment nan;
    nan.balance = std::nan("");
    // Comparing the object with itself shows that the equality looks at the values and takes no
    // shortcut for the same object.
    EXPECT_NE(nan, nan);
}

TEST(CustomerModel, TextFormShowsTheFieldsAndTheCards)
{
    const CustomerModel c = CustomerModel::fromMap(fixtureJson("pos/customer_reply.json"));
    const QString text = c.toString();
    EXPECT_TRUE(text.startsWith("CustomerModel(customerid: C-3, firstname: Kossi, name: Mensah, tel1: 90000001, "
                                "tel2: null, gendercode: M, nationality: TG, beneficiaryId: B-7, "
                                "loyaltyCardAssignment: [{"));
    EXPECT_TRUE(text.contains("FID-0002"));
}

TEST(CustomerModel, ContactExtrasAreReadUnderEitherSpellingAndNeverWritten)
{
    // Capitalised and lower-case keys give the same fields. In the last case a blank address, a
    // number as e-mail and a null date all read as absent without an error, unlike a number as
    // name, which throws.
    const struct {
        const char* json;
        std::optional<QString> address;
        std::optional<QString> email;
        std::optional<QString> birth;
    } cases[] = {
        {R"({"Address":"Lomé","Email1":"a@b.tg","Dateofbirth":"1990-03-05T00:00:00"})", QStringLiteral("Lomé"), QStringLiteral("a@b.tg"),
         QStringLiteral("1990-03-05T00:00:00")},
        {R"({"address":"Kara","email1":"c@d.tg","dateofbirth":"1990-03-05"})", QStringLiteral("Kara"), QStringLiteral("c@d.tg"),
         QStringLiteral("1990-03-05")},
        {R"({"Address":" ","Email1":12,"Dateofbirth":null})", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const CustomerModel customer = CustomerModel::fromMap(rec::Json::parse(c.json));
        EXPECT_EQ(customer.address, c.address) << c.json;
        EXPECT_EQ(customer.email1, c.email) << c.json;
        EXPECT_EQ(customer.dateofbirth, c.birth) << c.json;
        const rec::Json written = customer.toMap();
        for (const char* key : {"Address", "address", "Email1", "email1", "Dateofbirth", "dateofbirth"})
            EXPECT_FALSE(written.contains(key)) << key;
    }
}
