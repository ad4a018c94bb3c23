/*
 * Checks that enum values turn into names and codes and back, and what happens when nothing
 * matches: an unknown name gives an empty optional, an unknown code throws.
 */
#include "app/utils/enums.h"

#include <gtest/gtest.h>

TEST(Enums, TextFormIsTypeDotValueAndNamesRoundTrip)
{
    EXPECT_EQ(enumText(SaleDisplayStatus::credit), QStringLiteral("SaleDisplayStatus.credit"));
    EXPECT_EQ(enumName(OrderStatus::inProgress), QStringLiteral("inProgress"));
    EXPECT_EQ(enumFromName<TpeRole>(QStringLiteral("Vendeur")), TpeRole::Vendeur);
    // Case counts: "Vendeur" is found above, "vendeur" is not.
    EXPECT_FALSE(enumFromName<TpeRole>(QStringLiteral("vendeur")).has_value());
    EXPECT_EQ(enumValues<ScreenSize>().size(), 5);
}

TEST(Enums, PaidModeCodesRoundTripAndUnknownCodesFail)
{
    for (PaidMode mode : enumValues<PaidMode>())
        EXPECT_EQ(paidModeFromValue(paidModeValue(mode)), mode);
    try {
        (void)paidModeFromValue(42);
        FAIL() << "expected an argument error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Invalid value: 42");
    }
}
