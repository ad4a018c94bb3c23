#include "app/utils/num_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The figure with plain spaces, so that the table reads as the amounts look.
QString spaced(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(NumFormat, OneFormWholeFrancsGroupedByThree)
{
    const struct {
        double value;
        NumFormat::Rounding rounding;
        const char* figure;
    } cases[] = {
        {1234567.6, NumFormat::Rounding::nearest, "1 234 568"},
        {999, NumFormat::Rounding::nearest, "999"},
        {1000, NumFormat::Rounding::nearest, "1 000"},
        {-1234, NumFormat::Rounding::nearest, "-1 234"},
        {0.5, NumFormat::Rounding::nearest, "1"},
        {-0.5, NumFormat::Rounding::nearest, "-1"},
        {-0.4, NumFormat::Rounding::nearest, "0"},
        {100000, NumFormat::Rounding::nearest, "100 000"},
        {-999999.5, NumFormat::Rounding::nearest, "-1 000 000"},
        {1e15, NumFormat::Rounding::nearest, "1 000 000 000 000 000"},
        {1499.2, NumFormat::Rounding::up, "1 500"},
        {150 * (1 - 18.0 / 100), NumFormat::Rounding::up, "123"},
        {-0.4, NumFormat::Rounding::up, "0"},
        {std::numeric_limits<double>::quiet_NaN(), NumFormat::Rounding::nearest, "-"},
        {std::numeric_limits<double>::infinity(), NumFormat::Rounding::up, "-"},
    };
    for (const auto& c : cases) {
        // Screens: a narrow no-break space between groups, so that an amount never breaks across
        // lines; printers: a plain space, the one blank every code table holds.
        QString screen = spaced(c.figure);
        screen.replace(QLatin1Char(' '), QChar(0x202F));
        EXPECT_EQ(NumFormat::fmtPrice(c.value, c.rounding), screen) << c.value;
        EXPECT_EQ(NumFormat::printable(c.value, c.rounding), spaced(c.figure)) << c.value;
        if (std::isfinite(c.value)) {
            EXPECT_EQ(NumFormat::money(c.value, c.rounding), screen + QChar(0x00A0) + QStringLiteral("F\u00A0CFA")) << c.value;
        }
    }
    EXPECT_EQ(NumFormat::hiddenMoney(), QStringLiteral("*******") + QChar(0x00A0) + QStringLiteral("F\u00A0CFA"));
}
