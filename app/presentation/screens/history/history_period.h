#pragma once

#include <QDateTime>
#include <QString>

class QPushButton;
class QWidget;

// The periods that the history lists offer on their chips, and the days each one covers. The
// all-sales list and the finance tab share these rules.
enum class HistoryPeriod { today, thisWeek, thisMonth, custom };

inline constexpr HistoryPeriod kHistoryPeriods[] = {HistoryPeriod::today, HistoryPeriod::thisWeek,
                                                    HistoryPeriod::thisMonth, HistoryPeriod::custom};

struct PeriodDates {
    QDateTime start;
    QDateTime end;
};

// The first and last day of period at now, both at 00:00: today; the Monday of this week to
// today; the first of this month to today; a custom period keeps current (cut to 00:00).
PeriodDates periodDates(HistoryPeriod period, const QDateTime& now, const PeriodDates& current);

// The chip's name in objectNames ("today", "thisWeek", …) and its label in the active language.
const char* periodName(HistoryPeriod period);
QString periodLabel(HistoryPeriod period);

// The moment at 00:00 of its day.
QDateTime startOfDay(const QDateTime& moment);
// The short numeric date of the active language (13/12/2026, 12/13/2026).
QString historyShortDate(const QDateTime& moment);

// A checkable chip of the history lists (brand colour when checked, grey outline otherwise).
QPushButton* historyChip(const QString& objectName);
// The style of the boxes showing the custom period's start and end dates.
QString historyDateFieldStyle();

// The custom period's start and end date boxes side by side in one row, named
// "<prefix>StartDate" and "<prefix>EndDate".
struct HistoryDateFields {
    QWidget* row = nullptr;
    QPushButton* start = nullptr;
    QPushButton* end = nullptr;
};
HistoryDateFields historyDateFields(const QString& prefix);
