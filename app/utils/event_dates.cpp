/*
 * Writes event and ticket sale dates in a given language, taking a record's text through
 * readDateTimeAsWritten to LocaleFormat. An unreadable text never throws here: it is returned
 * unchanged, and sameEventDay falls back to comparing the raw texts.
 */
#include "app/utils/event_dates.h"

#include "app/config/app_texts.h"
#include "app/utils/date_helpers.h"
#include "app/utils/locale_format.h"

#include <stdexcept>

namespace {

// The texts in the language given (not necessarily the one in force).
struct LanguageTexts {
    QString language;
    // LocaleFormat treats every code but "en" as French, while this treats every code but "fr" as
    // English, so only those two codes keep words and dates in one language.
    TextLanguage textLanguage() const { return language == QLatin1String("fr") ? TextLanguage::french : TextLanguage::english; }
};

QString dateText(const QString& text, const QString& language)
{
    return eventDateText(text, QStringLiteral("yMMMd"), language);
}

} // namespace

QString eventDateText(const QString& text, const QString& dateSkeleton, const QString& language, const QString& timeSkeleton)
{
    const std::optional<QDateTime> moment = readDateTimeAsWritten(text);
    if (!moment)
        return text;
    return timeSkeleton.isEmpty() ? LocaleFormat::date(*moment, dateSkeleton, language)
                                  : LocaleFormat::dateTime(*moment, dateSkeleton, timeSkeleton, language);
}

bool sameEventDay(const QString& a, const QString& b)
{
    try {
        return isSameDayFromString(a, b);
    } catch (const std::exception&) {
        return a == b;
    }
}

QString eventDatesText(const QString& start, const QString& end, const QString& language)
{
    QString text = dateText(start, language);
    // An event from "2024-03-05T10:00:00" to "2024-03-05T18:00:00" shows one date; an end on the
    // 6th adds the second.
    if (!end.isEmpty() && !sameEventDay(start, end))
        text += QStringLiteral(" - ") + dateText(end, language);
    return text;
}

QString ticketSaleTimeText(const QString& date, const QDate& today, const QString& dateSkeleton, const QString& language)
{
    const LanguageTexts texts{language};
    const std::optional<QDateTime> moment = readDateTimeAsWritten(date);
    if (!moment)
        return date;
    // The caller supplies today, so the result does not depend on the system clock.
    if (moment->date() == today)
        return Texts::todayAt(texts.textLanguage())
               + QLatin1Char(' ') + LocaleFormat::date(*moment, QStringLiteral("jm"), language);
    return LocaleFormat::dateTime(*moment, dateSkeleton, QStringLiteral("jm"), language);
}
