/*
 * Formats amounts, quantities and dates; dateTime() relies on parseDate() reporting bad text as an
 * invalid moment.
 */
#include "app/presentation/screens/sale_details/sale_report_text.h"

#include "app/utils/date_helpers.h"
#include "app/utils/locale_format.h"
#include "app/utils/num_format.h"

#include <cmath>

namespace SaleReportText {

QString money(double amount)
{
    return NumFormat::fmtPrice(amount, NumFormat::Rounding::up);
}

QString quantity(double value)
{
    // The finite test keeps infinity and NaN away from the integer conversion, which is undefined
    // for them.
    if (std::isfinite(value) && value == std::floor(value))
        return QString::number(qint64(value));
    return QString::number(value, 'f', 2);
}

QDateTime parseDate(const QString& text)
{
    try {
        return parseDateTimeText(text.trimmed());
    } catch (const std::exception&) {
        // The parser's exception ends here, so callers test isValid() instead of catching.
        return {};
    }
}

QString dateTime(const QString& text, const QString& timeSkeleton, const QString& language)
{
    const QDateTime moment = parseDate(text);
    if (!moment.isValid())
        return text;
    return LocaleFormat::dateTime(moment, QStringLiteral("yMd"), timeSkeleton, language);
}

} // namespace SaleReportText
