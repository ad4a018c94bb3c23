/*
 * Words the dates and statuses of the history views. when() and detailsWhen() both read their text
 * through writtenDateTime() and hand it back unchanged when it cannot be read, so a date in an
 * unexpected form still shows.
 */
#include "app/presentation/screens/history/history_texts.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/models/record.h"
#include "app/utils/amount_rounding.h"
#include "app/utils/date_helpers.h"
#include "app/utils/locale_format.h"
#include "app/utils/now_source.h"

#include <cmath>

namespace HistoryTexts {

std::optional<QDateTime> writtenDateTime(const QString& text)
{
    const std::optional<QDateTime> moment = rec::parseIsoDate(text);
    if (!moment || !moment->isValid())
        return std::nullopt;
    // Rebuilt from the date and clock time alone, which drops the zone: a text ending in
    // T14:30:00Z gives 14:30 on a device in any zone.
    return QDateTime(moment->date(), moment->time());
}

QString when(const QString& text)
{
    const std::optional<QDateTime> moment = writtenDateTime(text);
    return moment ? LocaleFormat::dateTime(*moment, QStringLiteral("yMd"), QStringLiteral("jm")) : text;
}

QString detailsWhen(const QString& text)
{
    const std::optional<QDateTime> moment = writtenDateTime(text);
    if (!moment)
        return text;
    // The day written in the text is compared with the device's present day, without converting
    // zones.
    if (isSameDay(*moment, currentLocalDateTime()))
        return Texts::todayAt().toLower()
             + QStringLiteral(": ") + LocaleFormat::date(*moment, QStringLiteral("jm"));
    return when(text);
}

QString transactionStatusLabel(const QString& code)
{
    // Codes are compared as exact text: "2" is not "02" and ends as validated, like an empty code.
    if (code == QLatin1String("02"))
        return Texts::canceled();
    if (code == QLatin1String("03"))
        return Texts::awaitingValidation();
    if (code == QLatin1String("04"))
        return Texts::transactionFailed();
    return Texts::validated();
}

QString loadError()
{
    return Texts::anErrorOccurredPleaseTryAgain();
}

} // namespace HistoryTexts
