#include "app/data/models/pos/loyalty_card.h"

#include "support/record_asserts.h"

#include <gtest/gtest.h>

using rec::Json;

namespace {

Json cardWith(const char* key, const Json& value)
{
    Json m = fixtureJson("pos/loyalty_card_reply.json");
    if (value.is_discarded())
        m.erase(key);
    else
        m[key] = value;
    return m;
}

const Json kRemove = Json(Json::value_t::discarded);

} // namespace

TEST(LoyaltyCard, ReadsAnUnassignedCardAndWritesTheNoDateMarkBack)
{
    const LoyaltyCard card = LoyaltyCard::fromJson(fixtureJson("pos/loyalty_card_reply.json"));
    EXPECT_FALSE(card.creationdate.has_value());
    ASSERT_TRUE(card.expiredate.has_value());
    EXPECT_EQ(card.expiredate->date(), QDate(2026, 12, 31));
    expectSameJson(card.toJson(), fixtureJson("pos/loyalty_card_written.json"));
}

TEST(LoyaltyCard, Dates)
{
    const LoyaltyCard dated = LoyaltyCard::fromJson(cardWith("creationdate", "2024-03-01T14:05:00Z"));
    ASSERT_TRUE(dated.creationdate.has_value());
    EXPECT_EQ(dated.toJson()["creationdate"], Json("2024-03-01T14:05:00.000Z"));

    const LoyaltyCard unparsable = LoyaltyCard::fromJson(cardWith("expiredate", "bientôt"));
    EXPECT_FALSE(unparsable.expiredate.has_value());
    EXPECT_TRUE(unparsable.toJson()["expiredate"].is_null());

    const LoyaltyCard badCreation = LoyaltyCard::fromJson(cardWith("creationdate", "hier"));
    EXPECT_FALSE(badCreation.creationdate.has_value());
    EXPECT_EQ(badCreation.toJson()["creationdate"], Json(LoyaltyCard::noDateText));
}

TEST(LoyaltyCard, MissingOrWrongRequiredValuesFailTheRead)
{
    struct Case {
        const char* key;
        Json value;
    };
    const Case cases[] = {
        {"loyaltycardid", kRemove}, {"reference", nullptr}, {"active", 1},       {"beneficiaryId", kRemove},
        {"customerid", kRemove},    {"expiredate", kRemove}, {"creationdate", kRemove}, {"creationdate", 20240301},
        {"image", 3},
    };
    for (const Case& c : cases)
        EXPECT_THROW((void)LoyaltyCard::fromJson(cardWith(c.key, c.value)), rec::TypeError)
            << c.key << " = " << c.value.dump();
}
