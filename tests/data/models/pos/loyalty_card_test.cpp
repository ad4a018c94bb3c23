/*
 * Checks reading and writing of a loyalty card, above all its two dates. Both date keys must be
 * present, but a text that is no date is accepted and leaves the date unset. The two then differ
 * on writing: the expiry text goes out as it was read, the creation date as the no-date mark.
 */
#include "app/data/models/pos/loyalty_card.h"

#include "support/json_cases.h"
#include "support/record_asserts.h"

#include <gtest/gtest.h>

using rec::Json;

namespace {

Json cardWith(const JsonEdit& edit)
{
    return applied(fixtureJson("pos/loyalty_card_reply.json"), edit);
}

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
    const LoyaltyCard dated = LoyaltyCard::fromJson(cardWith({"creation date", "/creationdate", "2024-03-01T14:05:00Z"}));
    ASSERT_TRUE(dated.creationdate.has_value());
    // The time stays in UTC and gains milliseconds: 14:05:00Z is written as 14:05:00.000Z.
    EXPECT_EQ(dated.toJson()["creationdate"], Json("2024-03-01T14:05:00.000Z"));

    const LoyaltyCard unparsable = LoyaltyCard::fromJson(cardWith({"expiry not a date", "/expiredate", "bientôt"}));
    EXPECT_FALSE(unparsable.expiredate.has_value());
    EXPECT_EQ(unparsable.toJson()["expiredate"], Json("bientôt")) << "written as read, so that it reads again";
    EXPECT_NO_THROW((void)LoyaltyCard::fromJson(unparsable.toJson()));

    const LoyaltyCard badCreation = LoyaltyCard::fromJson(cardWith({"creation not a date", "/creationdate", "hier"}));
    EXPECT_FALSE(badCreation.creationdate.has_value());
    // The text "hier" is lost here, whereas an unreadable expiry keeps its own text.
    EXPECT_EQ(badCreation.toJson()["creationdate"], Json(LoyaltyCard::noDateText));
}

TEST(LoyaltyCard, MissingOrWrongRequiredValuesFailTheRead)
{
    // A date that is missing or a number throws, although a text that is no date does not. The
    // image is checked for its kind too.
    const JsonEdit cases[] = {
        {"no loyaltycardid", "/loyaltycardid", nullptr, true},
        {"reference null", "/reference", nullptr},
        {"active a number", "/active", 1},
        {"no beneficiaryId", "/beneficiaryId", nullptr, true},
        {"no customerid", "/customerid", nullptr, true},
        {"no expiredate", "/expiredate", nullptr, true},
        {"no creationdate", "/creationdate", nullptr, true},
        {"creationdate a number", "/creationdate", 20240301},
        {"image a number", "/image", 3},
    };
    for (const JsonEdit& c : cases)
        EXPECT_THROW((void)LoyaltyCard::fromJson(cardWith(c)), rec::TypeError) << c.name;
}
