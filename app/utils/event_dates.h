#pragma once

#include <QString>

// The dates of an event as the ticketing screens write them: the start by the "yMMMd" skeleton
// and, when the end is given and falls on another calendar day, " - " and the end. A text that
// does not read as a date shows as written.
QString eventDatesText(const QString& start, const QString& end, const QString& language);
