#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Same calendar day: year, month and day of each date-time as it stands, without converting
// either to the other's time zone.
bool isSameDay(const QDateTime& a, const QDateTime& b);

// isSameDay of two ISO 8601 date-time texts ("2024-03-05", "2024-03-05T10:00:00",
// "2024-03-05 10:00:00.123", "...Z", "...+01:00"). A text with a zone or an offset is taken in
// UTC. Throws rec::FormatError naming a text that does not read.
bool isSameDayFromString(const QString& a, const QString& b);

// The date-time of an ISO 8601 text as described above; throws rec::FormatError.
QDateTime parseDateTimeText(const QString& text);

// The date and time of a record's text as written, in no other zone; nothing when it does not
// read.
std::optional<QDateTime> readDateTimeAsWritten(const QString& text);

// What the screens show of a moment, in the language in force (or `language`, "fr" or "en"), from
// the moment's own fields: the day and the time of day, "16/12/2026 09:07" in French and
// "12/16/2026 9:07 AM" in English; the day alone, "16/12/2026" and "12/16/2026". An invalid moment
// gives "".
QString shownDateTime(const QDateTime& moment);
QString shownDateTime(const QDateTime& moment, const QString& language);
QString shownDay(const QDate& day);
