/*
 * Checks how numbers are written without needless decimals and how words are capitalized.
 */
#include "app/utils/text_helpers.h"

#include <gtest/gtest.h>

TEST(TextHelpers, TrimZeroDropsTheDecimalsOfWholeNumbersOnly)
{
    // The text is the shortest that reads back as the same double, hence 0.1 but
    // 0.30000000000000004; no exponent appears, and -0.0 loses its sign.
    const struct {
        double number;
        const char* text;
    } cases[] = {
        {3.0, "3"},     {3.25, "3.25"}, {12.5, "12.5"},   {-4.0, "-4"},      {-0.0, "0"},
        {0.1, "0.1"},   {1e-4, "0.0001"}, {1500000.0, "1500000"}, {0.1 + 0.2, "0.30000000000000004"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trimZero(c.number), QString::fromLatin1(c.text)) << c.number;
}

TEST(TextHelpers, CapitalizeUppersTheFirstCharacterAndLowersTheRest)
{
    EXPECT_EQ(capitalize(QString()), QString());
    EXPECT_EQ(capitalize(QStringLiteral("pOS")), QStringLiteral("Pos"));
    EXPECT_EQ(capitalize(QStringLiteral("éTÉ")), QStringLiteral("Été"));
    EXPECT_EQ(capitalize(QStringLiteral("a")), QStringLiteral("A"));
}
