/*
 * Checks the functions that turn stored sales, products, payments and taxes into the figures the
 * history shows, plus the two that judge sale ids and Bluetooth addresses. Small builders fill in
 * just the model fields a rule reads, and the tests compare the result with a number worked out by
 * hand. No widget, backend or fixture is involved. The one piece of shared state is the active
 * language, which the money text test switches and puts back.
 */
#include "app/presentation/screens/history/sale_amounts.h"

#include "app/config/app_localizations.h"

#include <gtest/gtest.h>

namespace {

// Two prices go in because the unit price rules choose between them: `productAmount` first, then
// `sellingPrice`. Swapping them at a call still compiles and tests another rule.
SoldProductModel line(double quantity, double productAmount, double sellingPrice, double promoRate = 0)
{
    SoldProductModel l;
    l.quantity = quantity;
    l.productAmount = productAmount;
    l.sellingprice = sellingPrice;
    l.promoRate = promoRate;
    return l;
}

SaleHistoryModel sale(bool fullyPaid, double paid, double total, double remaining, std::vector<SoldProductModel> lines = {})
{
    SaleHistoryModel s;
    s.isFullyPaid = fullyPaid;
    s.totalPaid = paid;
    s.totalAmount = total;
    s.remainingAmount = remaining;
    s.salesProducts = std::move(lines);
    return s;
}

TransactionModel payment(double amount, std::optional<QString> amountString = {})
{
    TransactionModel p;
    p.amount = amount;
    p.amountString = std::move(amountString);
    return p;
}

} // namespace

TEST(SaleAmountsTest, TheDisplayTotalFollowsTheFirstRuleThatApplies)
{
    // More than one rule can fit a sale, so the order decides. With 2 x 500 = 1000 on the line,
    // 1000.5 paid counts as that line and shows 1000. Lines of 2 x 2600 = 5200 stay well below
    // 6636 paid, so the taxes remain in the figure. A credit of 300 out of 1000 with 700 remaining
    // shows the full 1000.
    struct Case {
        const char* name;
        SaleHistoryModel sale;
        double shown;
    } cases[] = {
        {"fully paid below the total", sale(true, 1500, 2000, 500), 1500},
        {"fully paid above the total", sale(true, 2500, 2000, 0), 2000},
        {"paid within one of the lines", sale(false, 1000.5, 1200, 199.5, {line(2, 500, 500)}), 1000},
        {"no total, something paid", sale(false, 800, 0, 0), 800},
        {"marked fully paid with no total shows what was paid", sale(true, 800, 0, 0), 800},
        {"fully paid with lines shows what was paid", sale(true, 3000, 3500, 0, {line(1, 2700, 2700)}), 3000},
        {"fully paid lines plus taxes show the taxes too", sale(true, 6636, 6636, 0, {line(2, 2600, 2600)}), 6636},
        {"partly paid, nothing remaining", sale(false, 900, 1000, 0), 900},
        {"credit shows the total", sale(false, 300, 1000, 700), 1000},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(resolvedSaleDisplayTotal(c.sale), c.shown) << c.name;
}

TEST(SaleAmountsTest, UnitPricesAndTheShownAmountText)
{
    // The promotion applies to `productAmount`: 1200 less 10% is 1080. Without a promotion the
    // selling price wins, even when it is the lower of the two.
    EXPECT_DOUBLE_EQ(saleEffectiveUnitPrice(line(1, 1200, 1000, 10)), 1080);
    EXPECT_DOUBLE_EQ(saleEffectiveUnitPrice(line(1, 1200, 1000, 0)), 1000);
    EXPECT_DOUBLE_EQ(saleEffectiveUnitPrice(line(1, 0, 900, 50)), 450) << "the selling price when there is no amount";
    EXPECT_DOUBLE_EQ(saleEffectiveUnitPrice(line(1, 0, 0, 0)), 0);
    EXPECT_DOUBLE_EQ(effectiveUnitPriceFromSoldProduct(line(1, 1200, 1000, 10)), 1000) << "no promotion here";
    // 2 x 1080 for the promoted line plus 3 x 0 for the unpriced one.
    EXPECT_DOUBLE_EQ(saleProductsTotal(sale(false, 0, 0, 0, {line(2, 1200, 1000, 10), line(3, 0, 0)})), 2160);
    EXPECT_DOUBLE_EQ(saleProductsTotal(sale(false, 0, 0, 0)), 0);

    // Raised to the next whole number, in the one money form whatever the language.
    const struct {
        const char* language;
        double amount;
        const char* text;
    } shown[] = {{"fr", 1499.2, "1\u202F500\u00A0F\u00A0CFA"},       {"fr", 0, "0\u00A0F\u00A0CFA"},
                 {"fr", 1234567, "1\u202F234\u202F567\u00A0F\u00A0CFA"}, {"en", 1499.2, "1\u202F500\u00A0F\u00A0CFA"},
                 {"en", 1234567, "1\u202F234\u202F567\u00A0F\u00A0CFA"}};
    // The active language outlives the test, so it is kept here and restored after the loop.
    const QString before = AppLocalizations::of().languageCode();
    for (const auto& c : shown) {
        AppLocalizations::setActiveLanguage(QString::fromLatin1(c.language));
        EXPECT_EQ(saleAmountText(c.amount), QString::fromUtf8(c.text)) << c.language << " " << c.amount;
    }
    AppLocalizations::setActiveLanguage(before);
}

TEST(SaleAmountsTest, PaymentAmountsAndTaxes)
{
    // The text counts only when the numeric amount is 0; with 700 present the same text is
    // ignored.
    EXPECT_DOUBLE_EQ(txAmount(payment(0, QStringLiteral("1 500 F"))), 1500);
    EXPECT_DOUBLE_EQ(txAmount(payment(700, QStringLiteral("1 500 F"))), 700);
    EXPECT_DOUBLE_EQ(txAmount(payment(0, QStringLiteral("F CFA"))), 0);
    // The text is read as a decimal amount, never as its digits run together.
    EXPECT_DOUBLE_EQ(txAmount(payment(0, QStringLiteral("1 500,50"))), 1500.5);
    // A comma followed by three digits is refused and gives 0, neither 1.5 nor 1500.
    EXPECT_DOUBLE_EQ(txAmount(payment(0, QStringLiteral("1,500"))), 0);
    EXPECT_DOUBLE_EQ(txAmount(payment(0, QStringLiteral("-500 F"))), 0);
    EXPECT_DOUBLE_EQ(txAmount(payment(0)), 0);

    // `taxeValue` is a percentage unless `isFixAmount` is set: 18% of 10000 is 1800, plus the
    // fixed 500.
    const rec::Json twoTaxes = rec::Json::parse(R"([{"taxeValue": 18}, {"taxeValue": 500, "isFixAmount": true}])");
    EXPECT_DOUBLE_EQ(extractTaxAmount(twoTaxes, 10000), 2300);
    // A bare number or numeric text is an amount, and negatives count as 0. `taxValue` is a rate,
    // so "10" gives 1000 on 10000, while `value` is an amount: the list adds 12 + 0 + 8.
    struct Case {
        const char* taxes;
        double amount;
    } cases[] = {
        {R"("250.5")", 250.5}, {"-40", 0}, {"null", 0}, {"true", 0}, {R"({"amount": "120"})", 120},
        {R"({"taxAmount": -3})", 0}, {R"({"taxValue": "10"})", 1000}, {R"({"name": "TVA"})", 0},
        {R"([12, "x", {"value": 8}])", 20},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(extractTaxAmount(rec::Json::parse(c.taxes), 10000), c.amount) << c.taxes;
}

TEST(SaleAmountsTest, ServerIdsAndBluetoothAddresses)
{
    for (const char* id : {"", "  ", "0", " 0 ", "00000000-0000-0000-0000-000000000000"})
        EXPECT_FALSE(isValidServerSaleId(QString::fromLatin1(id))) << id;
    EXPECT_TRUE(isValidServerSaleId(QStringLiteral(" S-1 ")));

    // Outer spaces go, but separators and letter case stay as typed.
    EXPECT_EQ(normalizeBluetoothAddress(QStringLiteral(" 00:11:22:AA:bb:CC ")), QStringLiteral("00:11:22:AA:bb:CC"));
    EXPECT_EQ(normalizeBluetoothAddress(QStringLiteral("00-11-22-AA-BB-CC")), QStringLiteral("00-11-22-AA-BB-CC"));
    EXPECT_EQ(normalizeBluetoothAddress(QStringLiteral("001122AABBCC")), QStringLiteral("001122AABBCC"));
    for (const char* text : {"COM3", "", "00:11:22:AA:BB", "00:11:22:AA:BB:GG", "001122AABBCCDD"})
        EXPECT_FALSE(normalizeBluetoothAddress(QString::fromLatin1(text)).has_value()) << text;
    EXPECT_FALSE(normalizeBluetoothAddress(std::nullopt).has_value());
}
