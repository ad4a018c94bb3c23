#include "app/config/app_localizations.h"
#include "app/utils/amount_rounding.h"
#include "app/utils/typed_amount.h"

#include <gtest/gtest.h>

#include <limits>

using TypedAmount::Fault;

TEST(TypedAmountTest, ReadsPlainDecimalsAndRefusesEverythingElseWithoutTruncating)
{
    const struct {
        const char* text;
        Fault fault;
        double value;
    } cases[] = {
        {"", Fault::empty, 0},
        {"   ", Fault::empty, 0},
        {"0", Fault::none, 0},
        {"1500", Fault::none, 1500},
        {"  1500 ", Fault::none, 1500},
        {"\t250\n", Fault::none, 250},
        {"1 500", Fault::unreadable, 0},
        {"1\u202F500", Fault::unreadable, 0},
        {"12,5", Fault::none, 12.5},
        {"12.5", Fault::none, 12.5},
        {",5", Fault::none, 0.5},
        {"+7", Fault::none, 7},
        {"-0", Fault::none, 0},
        {"999999999999", Fault::none, 999999999999.0},
        {"000000000000001500", Fault::none, 1500},
        {"1000000000000", Fault::tooLong, 0},
        {"99999999999999999999", Fault::tooLong, 0},
        {"9223372036854775808", Fault::tooLong, 0},
        {"-99999999999999999999", Fault::tooLong, 0},
        {"1e400", Fault::unreadable, 0},
        {"1e3", Fault::unreadable, 0},
        {"inf", Fault::unreadable, 0},
        {"nan", Fault::unreadable, 0},
        {"0x10", Fault::unreadable, 0},
        {"12,5,0", Fault::unreadable, 0},
        {"1.2.3", Fault::unreadable, 0},
        {"-", Fault::unreadable, 0},
        {".", Fault::unreadable, 0},
        {"--5", Fault::unreadable, 0},
        {"5-", Fault::unreadable, 0},
        {"12abc", Fault::unreadable, 0},
        {"-5", Fault::negative, 0},
        {"-0,5", Fault::negative, 0},
    };
    for (const auto& c : cases) {
        const TypedAmount::Reading reading = TypedAmount::read(QString::fromUtf8(c.text));
        EXPECT_EQ(reading.fault, c.fault) << c.text;
        EXPECT_DOUBLE_EQ(reading.value, c.value) << c.text;
        EXPECT_EQ(reading.ok(), reading.message().isEmpty()) << c.text;
    }
}

TEST(TypedAmountTest, FieldRulesDecideOnSignZeroAndDecimals)
{
    EXPECT_EQ(TypedAmount::read(QStringLiteral("0"), TypedAmount::positive).fault, Fault::notPositive);
    EXPECT_EQ(TypedAmount::read(QStringLiteral("-100"), TypedAmount::positive).fault, Fault::negative);
    EXPECT_DOUBLE_EQ(TypedAmount::read(QStringLiteral("0,01"), TypedAmount::positive).value, 0.01);

    const TypedAmount::Rules signedAmount{true, true, true};
    EXPECT_DOUBLE_EQ(TypedAmount::read(QStringLiteral("-5"), signedAmount).value, -5);
    EXPECT_EQ(TypedAmount::read(QStringLiteral("-99999999999999999999"), signedAmount).fault, Fault::tooLong);

    const TypedAmount::Rules wholeOnly{false, true, false};
    EXPECT_EQ(TypedAmount::read(QStringLiteral("12,5"), wholeOnly).fault, Fault::unreadable);
    EXPECT_DOUBLE_EQ(TypedAmount::read(QStringLiteral("125"), wholeOnly).value, 125);

    const bool french = AppLocalizations::of().isFrench();
    AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
    EXPECT_EQ(TypedAmount::refusal(QStringLiteral("99999999999999999999")),
              QStringLiteral("Montant trop long (12 chiffres au plus)"));
    AppLocalizations::setActiveLanguage(QStringLiteral("en"));
    EXPECT_EQ(TypedAmount::refusal(QStringLiteral("-5")), QStringLiteral("The amount cannot be negative"));
    AppLocalizations::setActiveLanguage(french ? QStringLiteral("fr") : QStringLiteral("en"));
    EXPECT_EQ(TypedAmount::value(QStringLiteral("-5")), std::nullopt);
}

TEST(AmountRoundingTest, RaisesToTheNextFrancWithoutBinaryNoise)
{
    const struct {
        const char* name;
        double amount;
        qint64 whole;
    } cases[] = {
        {"150 at an 18 % promotion", 150 * (1 - 18.0 / 100), 123},
        {"1.1 x 100", 1.1 * 100, 110},
        {"1.1 x 450", 1.1 * 450, 495},
        {"0.7 x 50 x 3", 0.7 * 50 * 3, 105},
        {"a real fraction is raised", 1499.2, 1500},
        {"a hundredth is raised", 1000.01, 1001},
        {"whole stays whole", 2000, 2000},
        {"zero", 0, 0},
        {"small negative goes to zero", -0.4, 0},
        {"negative raised toward zero", -1.5, -1},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0},
        {"infinity held at the bound", std::numeric_limits<double>::infinity(), 0},
        {"huge held at the bound", 1e300, qint64(kLargestAmount)},
        {"huge negative held at the bound", -1e300, -qint64(kLargestAmount)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wholeFrancsUp(c.amount), c.whole) << c.name;
        EXPECT_DOUBLE_EQ(roundedUpAmount(c.amount), double(c.whole)) << c.name;
    }
    // Every tenth-unit quantity times a multiple of 50 is a whole number of francs and must
    // show as exactly that.
    for (int tenths = 1; tenths <= 100; ++tenths)
        for (int price = 50; price <= 5000; price += 50)
            ASSERT_EQ(wholeFrancsUp(tenths / 10.0 * price), qint64(tenths) * price / 10) << tenths << " " << price;
}

TEST(AmountRoundingTest, SaneAmountsAreFiniteNotNegativeAndBounded)
{
    EXPECT_TRUE(isSaneAmount(0));
    EXPECT_TRUE(isSaneAmount(1500.5));
    EXPECT_TRUE(isSaneAmount(kLargestAmount));
    EXPECT_FALSE(isSaneAmount(-5));
    EXPECT_FALSE(isSaneAmount(kLargestAmount * 10));
    EXPECT_FALSE(isSaneAmount(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(isSaneAmount(std::numeric_limits<double>::infinity()));
}
