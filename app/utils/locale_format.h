#pragma once

#include <QDateTime>
#include <QString>

// Dates and numbers written the way each language writes them (amounts of money are written
// the one way of NumFormat, whatever the language), from the CLDR data of ICU.
// Dates take a CLDR skeleton ("yMd", "jm", "Hm", "Hms", "jms", "yMMMd", "yMMMEd", "yMEd"); the
// language is "fr" or "en" (anything else is read as French, the application's default).
// The functions without a language argument use the active language (AppLocalizations::of()).
namespace LocaleFormat {

// The date or time of `moment` (in its own time zone) by the skeleton, e.g. "yMMMd" gives
// "14 déc. 2026" in French and "Dec 14, 2026" in English. An invalid moment gives "".
QString date(const QDateTime& moment, const QString& skeleton, const QString& language);
QString date(const QDateTime& moment, const QString& skeleton);

// Two skeletons joined by a space: dateTime(d, "yMMMd", "jms") -> "14 déc. 2026 18:05:09".
QString dateTime(const QDateTime& moment, const QString& dateSkeleton, const QString& timeSkeleton,
                 const QString& language);
QString dateTime(const QDateTime& moment, const QString& dateSkeleton, const QString& timeSkeleton);

// The pattern ICU chooses for the skeleton in that language ("d MMM y" for "yMMMd" in French).
QString pattern(const QString& skeleton, const QString& language);

// A number with the language's grouping and decimal sign, at most `maximumDecimals` decimals
// (trailing zeros dropped): French "1 234 567,5" with U+202F between groups, English
// "1,234,567.5". A value that is not finite gives "-".
QString decimal(double value, const QString& language, int maximumDecimals = 2);
QString decimal(double value, int maximumDecimals = 2);

// Makes, for both languages, what ICU keeps for the process's life once a date or a number has
// been written: its tables, the symbols and calendars of each language, the patterns the history
// picks, and this thread's number formats. Called once on the UI thread, once the first frame is on
// screen and before any session: made at the first history of a day instead, these blocks would
// lie among that session's memory and keep its pages resident after it has gone.
void prepare();

} // namespace LocaleFormat
