#include "app/utils/event_dates.h"

#include "app/utils/date_helpers.h"
#include "app/utils/locale_format.h"

#include <stdexcept>

namespace {

QString dateText(const QString& text, const QString& language)
{
    try {
        return LocaleFormat::date(parseDateTimeText(text), QStringLiteral("yMMMd"), language);
    } catch (const std::exception&) {
        return text;
    }
}

bool sameDay(const QString& a, const QString& b)
{
    try {
        return isSameDayFromString(a, b);
    } catch (const std::exception&) {
        return a == b;
    }
}

} // namespace

QString eventDatesText(const QString& start, const QString& end, const QString& language)
{
    QString text = dateText(start, language);
    if (!end.isEmpty() && !sameDay(start, end))
        text += QStringLiteral(" - ") + dateText(end, language);
    return text;
}
