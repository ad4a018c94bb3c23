/*
 * Rounds an amount to whole francs and groups its digits by three. Each figure goes through
 * grouped(), so rounding, sign and the dash for a non-finite value are the same in every form; the
 * public functions differ in the separator and in the currency label they add.
 */
#include "app/utils/num_format.h"

#include "app/utils/amount_rounding.h"

#include <cmath>

namespace NumFormat {

namespace {

constexpr QChar kNarrowNoBreakSpace(0x202F);
constexpr QChar kNoBreakSpace(0x00A0);

QString grouped(double value, Rounding rounding, QChar separator)
{
    if (!std::isfinite(value))
        return QStringLiteral("-");
    // + 0.0 turns a rounded -0 into 0.
    const double whole = (rounding == Rounding::up ? double(wholeFrancsUp(value)) : std::round(value)) + 0.0;
    const QString digits = QString::number(whole, 'f', 0);
    // The sign stays out of the count: counted as a digit, it would turn -123 into "- 123".
    const qsizetype signLength = digits.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype digitCount = digits.size() - signLength;
    QString text = digits.left(signLength);
    text.reserve(digits.size() + digitCount / 3);
    for (qsizetype i = 0; i < digitCount; ++i) {
        // A separator goes in wherever a multiple of three digits remains: 1234567 gets one at i =
        // 1 (six left) and i = 4 (three left).
        if (i > 0 && (digitCount - i) % 3 == 0)
            text += separator;
        text += digits[signLength + i];
    }
    return text;
}

// The currency label kept whole on one line: its blank a no-break space.
QString unbreakableCurrency()
{
    return currencyLabel().replace(QLatin1Char(' '), kNoBreakSpace);
}

} // namespace

QString fmtPrice(double value, Rounding rounding)
{
    return grouped(value, rounding, kNarrowNoBreakSpace);
}

QString money(double value, Rounding rounding)
{
    return fmtPrice(value, rounding) + kNoBreakSpace + unbreakableCurrency();
}

QString printable(double value, Rounding rounding)
{
    return grouped(value, rounding, QLatin1Char(' '));
}

QString currencyLabel()
{
    return QStringLiteral("F CFA");
}

QString hiddenMoney()
{
    return QStringLiteral("*******") + kNoBreakSpace + unbreakableCurrency();
}

} // namespace NumFormat
