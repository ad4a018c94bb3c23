#include "app/utils/num_format.h"

#include <gtest/gtest.h>

#include <limits>

TEST(NumFormat, PricesAreRoundedHalfAwayFromZeroAndGroupedByThree)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1234567.6, "1 234 568"},
        {999, "999"},
        {1000, "1 000"},
        {-1234, "-1 234"},
        {0.5, "1"},
        {-0.5, "-1"},
        {-0.4, "0"},
        {2.5, "3"},
        {0, "0"},
        {100000, "100 000"},
        {-999999.5, "-1 000 000"},
        {1e15, "1 000 000 000 000 000"},
        {std::numeric_limits<double>::quiet_NaN(), "-"},
        {std::numeric_limits<double>::infinity(), "-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumFormat::fmtPrice(c.value), QString::fromUtf8(c.text)) << c.value;
}

TEST(NumFormat, GroupingTouchesOnlyRunsOfDigits)
{
    EXPECT_EQ(NumFormat::groupThousands(QStringLiteral("Total 1234567 F, 12345.678")),
              QStringLiteral("Total 1 234 567 F, 12 345.678"));
}
