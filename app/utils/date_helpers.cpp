/*
 * Reads ISO 8601 texts, compares calendar days and passes moments to LocaleFormat for display.
 * parseDateTimeText does the reading for the others and reports a bad text by throwing, which
 * readDateTimeAsWritten turns into an empty optional.
 */
#include "app/utils/date_helpers.h"

#include "app/utils/format_error.h"
#include "app/utils/locale_format.h"

bool isSameDay(const QDateTime& a, const QDateTime& b)
{
    return a.date() == b.date();
}

QDateTime parseDateTimeText(const QString& text)
{
    QString normalized = text.trimmed();
    // A space may stand for the "T" between date and time.
    if (normalized.size() > 10 && normalized[10] == QLatin1Char(' '))
        normalized[10] = QLatin1Char('T');
    QDateTime parsed = QDateTime::fromString(normalized, Qt::ISODateWithMs);
    if (!parsed.isValid())
        throw rec::FormatError("Invalid date format: " + text.toStdString());
    // "2024-03-05T00:30:00+01:00" becomes 23:30 UTC on 4 March, so it counts as the 4th. A text
    // without a zone stays in local time.
    if (parsed.timeSpec() != Qt::LocalTime)
        parsed = parsed.toUTC();
    return parsed;
}

bool isSameDayFromString(const QString& a, const QString& b)
{
    return isSameDay(parseDateTimeText(a), parseDateTimeText(b));
}

std::optional<QDateTime> readDateTimeAsWritten(const QString& text)
{
    try {
        const QDateTime parsed = parseDateTimeText(text);
        return QDateTime(parsed.date(), parsed.time());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString shownDateTime(const QDateTime& moment)
{
    return LocaleFormat::dateTime(moment, QStringLiteral("yMd"), QStringLiteral("jm"));
}

QString shownDateTime(const QDateTime& moment, const QString& language)
{
    return LocaleFormat::dateTime(moment, QStringLiteral("yMd"), QStringLiteral("jm"), language);
}

QString shownDay(const QDate& day)
{
    // The time is filler, as yMd shows the day alone. An invalid day makes an invalid moment and
    // so an empty text.
    return LocaleFormat::date(QDateTime(day, QTime(0, 0)), QStringLiteral("yMd"));
}
