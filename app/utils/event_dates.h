#pragma once

#include <QDate>
#include <QString>

// The dates of an event as the ticketing screens write them: the start by the "yMMMd" skeleton
// and, when the end is given and falls on another calendar day, " - " and the end. A text that
// does not read as a date shows as written.
QString eventDatesText(const QString& start, const QString& end, const QString& language);

// A record's date text by the date skeleton (and the time skeleton when given), as written; a
// text that does not read shows as written.
QString eventDateText(const QString& text, const QString& dateSkeleton, const QString& language, const QString& timeSkeleton = {});

// Whether two date texts fall on the same calendar day; texts that do not read: when equal.
bool sameEventDay(const QString& a, const QString& b);

// When a ticket sale was made: "Aujourd'hui à 14:05" ("Today at 2:05 PM") for a sale of today,
// else the date by dateSkeleton and the time ("jm"). The time is read as written, in no other
// zone; a text that does not read as a date shows as written.
QString ticketSaleTimeText(const QString& date, const QDate& today, const QString& dateSkeleton, const QString& language);
