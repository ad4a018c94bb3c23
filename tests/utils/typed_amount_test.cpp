/*
 * Checks how text typed into a field becomes a number and how computed amounts become whole
 * francs. The parsing tests hand strings to TypedAmount::read, value and refusal under different
 * rules, and compare the fault, the number and the wording shown to the user. fieldText is tested
 * as the way back, from a number to text that the same parser takes or refuses with a reason. The
 * rounding tests are separate and feed doubles straight to the amount helpers. The active language
 * is the one piece of shared state changed here, so the test that switches it also puts it back.
 */
#include "app/config/app_localizations.h"
#include "app/utils/amount_rounding.h"
#include "app/utils/typed_amount.h"

#include <gtest/gtest.h>

#include <limits>

using TypedAmount::Fault;

TEST(TypedAmountTest, ReadsWholeFrancsAsTheyAreWrittenAndRefusesEverythingElseWithoutTruncating)
{
    // Some rows fix which fault wins when several could apply: "-0,5" reports decimals and
    // "-99999999999999999999" reports tooLong, neither reports negative. The limit is twelve
    // digits, but leading zeros do not count towards it, so the eighteen characters of
    // "000000000000001500" still read as 1500.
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
        // Grouped by three as the application writes amounts, with any of its blanks.
        {"1 000", Fault::none, 1000},
        {"1\u202F500", Fault::none, 1500},
        {"1\u00A0234\u00A0567", Fault::none, 1234567},
        {"999 999 999 999", Fault::none, 999999999999.0},
        {"10 00", Fault::badGrouping, 0},
        {"1 0", Fault::badGrouping, 0},
        {"1  000", Fault::badGrouping, 0},
        {"1234 567", Fault::badGrouping, 0},
        {"1 000 0", Fault::badGrouping, 0},
        // CFA francs have no cents: a fraction is refused, never read as one ("1.000" is not 1).
        {"12,50", Fault::decimals, 0},
        {"12.5", Fault::decimals, 0},
        {"1.000", Fault::decimals, 0},
        {",5", Fault::decimals, 0},
        {"-0,5", Fault::decimals, 0},
        {"+7", Fault::none, 7},
        {"-0", Fault::none, 0},
        {"999999999999", Fault::none, 999999999999.0},
        {"000000000000001500", Fault::none, 1500},
        {"1000000000000", Fault::tooLong, 0},
        {"1 000 000 000 000", Fault::tooLong, 0},
        {"99999999999999999999", Fault::tooLong, 0},
        {"9223372036854775808", Fault::tooLong, 0},
        {"-99999999999999999999", Fault::tooLong, 0},
        {"1e400", Fault::unreadable, 0},
        {"1e9", Fault::unreadable, 0},
        {"abc", Fault::unreadable, 0},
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
        {"- 5", Fault::badGrouping, 0},
        {"-5", Fault::negative, 0},
    };
    for (const auto& c : cases) {
        // The no-break blanks in the table take several bytes each, so the text must be decoded as
        // UTF-8 to reach the parser as single characters.
        const TypedAmount::Reading reading = TypedAmount::read(QString::fromUtf8(c.text));
        EXPECT_EQ(reading.fault, c.fault) << c.text;
        // Checked on refused rows too: a refusal must leave 0, not the part read so far, so
        // "12abc" may not yield 12.
        EXPECT_DOUBLE_EQ(reading.value, c.value) << c.text;
        EXPECT_EQ(reading.ok(), reading.message().isEmpty()) << c.text;
    }
}

TEST(TypedAmountTest, FieldRulesDecideOnSignZeroAndDecimals)
{
    // Zero has its own fault under the positive rule; a number below zero still reports negative.
    EXPECT_EQ(TypedAmount::read(QStringLiteral("0"), TypedAmount::positive).fault, Fault::notPositive);
    EXPECT_EQ(TypedAmount::read(QStringLiteral("-100"), TypedAmount::positive).fault, Fault::negative);
    EXPECT_EQ(TypedAmount::read(QStringLiteral("0,01"), TypedAmount::positive).fault, Fault::decimals);
    EXPECT_DOUBLE_EQ(TypedAmount::read(QStringLiteral("1 000"), TypedAmount::positive).value, 1000);

    // Only the sign rule is changed; the other members keep their defaults, so the length limit
    // still refuses the twenty-digit number below.
    const TypedAmount::Rules signedAmount{.negativeAllowed = true};
    EXPECT_DOUBLE_EQ(TypedAmount::read(QStringLiteral("-5"), signedAmount).value, -5);
    EXPECT_DOUBLE_EQ(TypedAmount::read(QStringLiteral("-1 500"), signedAmount).value, -1500);
    EXPECT_EQ(TypedAmount::read(QStringLiteral("-99999999999999999999"), signedAmount).fault, Fault::tooLong);

    // A quantity of goods sold by weight takes decimals, "," or "."; a count does not.
    EXPECT_DOUBLE_EQ(TypedAmount::read(QStringLiteral("12,5"), TypedAmount::quantity).value, 12.5);
    EXPECT_DOUBLE_EQ(TypedAmount::read(QStringLiteral(",5"), TypedAmount::quantity).value, 0.5);
    EXPECT_DOUBLE_EQ(TypedAmount::read(QStringLiteral("1 250.5"), TypedAmount::quantity).value, 1250.5);
    // Blanks group the whole part only: "1 250.5" is accepted, while a blank after the separator
    // is a grouping fault.
    EXPECT_EQ(TypedAmount::read(QStringLiteral("1,5 0"), TypedAmount::quantity).fault, Fault::badGrouping);
    EXPECT_EQ(TypedAmount::read(QStringLiteral("12,5"), TypedAmount::count).fault, Fault::decimals);
    EXPECT_DOUBLE_EQ(TypedAmount::read(QStringLiteral("125"), TypedAmount::count).value, 125);
    // value() folds any refusal into an empty optional, so a caller that needs the reason has to
    // use read() or refusal().
    EXPECT_EQ(TypedAmount::value(QStringLiteral("-5")), std::nullopt);
}

TEST(TypedAmountTest, EveryRefusalSaysWhyInWords)
{
    // Remembers the language before the loop changes it for the whole process; anything other than
    // French is restored as English.
    const bool french = AppLocalizations::of().isFrench();
    const struct {
        const char* language;
        const char* text;
        // Empty braces mean the default money rules. The rules also choose the wording: "abc" is
        // an invalid amount by default, "x" under count an invalid number.
        TypedAmount::Rules rules;
        const char* refusal;
    } cases[] = {
        {"fr", "abc", {}, "Montant invalide : chiffres seulement (ex. 1 500)"},
        {"fr", "1e9", {}, "Montant invalide : chiffres seulement (ex. 1 500)"},
        {"fr", "12,50", {}, "Montant entier attendu : le F CFA n'a pas de centimes"},
        {"fr", "10 00", {}, "Montant invalide : les chiffres se groupent par trois (ex. 1 500 000)"},
        {"fr", "99999999999999999999", {}, "Montant trop long (12 chiffres au plus)"},
        {"fr", "0", TypedAmount::positive, "Le montant doit être supérieur à 0"},
        {"fr", "2,5", TypedAmount::count, "Nombre entier attendu, sans virgule"},
        {"en", "abc", {}, "Invalid amount: digits only (e.g. 1 500)"},
        {"en", "12.50", {}, "A whole amount is expected: the F CFA has no cents"},
        {"en", "-5", {}, "The amount cannot be negative"},
        {"en", "x", TypedAmount::count, "Invalid number: digits only"},
    };
    for (const auto& c : cases) {
        // Must come before refusal(), whose text follows the language active at the time of the
        // call.
        AppLocalizations::setActiveLanguage(QString::fromLatin1(c.language));
        EXPECT_EQ(TypedAmount::refusal(QString::fromUtf8(c.text), c.rules), QString::fromUtf8(c.refusal)) << c.text;
    }
    // Reached even after a mismatch, because EXPECT_EQ lets the loop go on; an ASSERT would return
    // early and leave later tests in the wrong language.
    AppLocalizations::setActiveLanguage(french ? QStringLiteral("fr") : QStringLiteral("en"));
}

TEST(TypedAmountTest, AFieldIsFilledWithWhatReadsBack)
{
    EXPECT_EQ(TypedAmount::fieldText(1500.0), QStringLiteral("1500"));
    EXPECT_EQ(TypedAmount::fieldText(0.0), QStringLiteral("0"));
    // Negative zero must lose its sign, or the field would show "-0".
    EXPECT_EQ(TypedAmount::fieldText(-0.0), QStringLiteral("0"));
    EXPECT_EQ(TypedAmount::fieldText(200000.0), QStringLiteral("200000"));
    // Large numbers are written out in digits, since the parser refuses exponent forms such as
    // "1e9".
    EXPECT_EQ(TypedAmount::fieldText(1e12), QStringLiteral("1000000000000"));
    EXPECT_DOUBLE_EQ(*TypedAmount::value(TypedAmount::fieldText(987654321.0)), 987654321.0);
    // A fraction stays visible, and the money field says why it does not take it.
    EXPECT_EQ(TypedAmount::fieldText(2500.5), QStringLiteral("2500.5"));
    EXPECT_EQ(TypedAmount::read(TypedAmount::fieldText(2500.5)).fault, Fault::decimals);
    EXPECT_DOUBLE_EQ(*TypedAmount::value(TypedAmount::fieldText(2500.5), TypedAmount::quantity), 2500.5);
    // Not-a-number gives an empty field rather than the word "nan", which the parser would call
    // unreadable.
    EXPECT_EQ(TypedAmount::fieldText(std::numeric_limits<double>::quiet_NaN()), QString());
}

// In binary, 1.1 * 100 is slightly above 110, so a bare ceiling would give 111. The rounding has
// to ignore that excess yet still raise a real hundredth, 1000.01 to 1001. The closing loops
// compare against integer arithmetic, which is exact because each price is a multiple of 10: 3
// tenths at 50 is 3 * 50 / 10 = 15.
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
        // Both helpers must agree, one returning an integer and the other a double.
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
    // The upper bound itself is accepted.
    EXPECT_TRUE(isSaneAmount(kLargestAmount));
    EXPECT_FALSE(isSaneAmount(-5));
    EXPECT_FALSE(isSaneAmount(kLargestAmount * 10));
    // Comparisons with NaN are false, so a check that only looked for values below zero or above
    // the bound would let it through.
    EXPECT_FALSE(isSaneAmount(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(isSaneAmount(std::numeric_limits<double>::infinity()));
}
