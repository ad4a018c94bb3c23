/*
 * Works out the days of a history period and makes the chips and date boxes used to choose one.
 * periodDates() is given the present moment instead of reading the clock, and cuts both ends to
 * 00:00 through startOfDay(). The widgets made here carry a name and a style only; their texts and
 * signals are left to the caller.
 */
#include "app/presentation/screens/history/history_period.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/utils/locale_format.h"

#include <QHBoxLayout>
#include <QPushButton>

QDateTime startOfDay(const QDateTime& moment)
{
    // Takes the date as moment itself shows it and makes a local time of it; a zone that moment
    // carries is not kept.
    return QDateTime(moment.date(), QTime(0, 0));
}

PeriodDates periodDates(HistoryPeriod period, const QDateTime& now, const PeriodDates& current)
{
    PeriodDates dates = current;
    switch (period) {
    case HistoryPeriod::today: dates = {now, now}; break;
    // Qt counts Monday as 1 and Sunday as 7: a Wednesday goes back 3 - 1 = 2 days, a Monday none
    // and a Sunday 6.
    case HistoryPeriod::thisWeek: dates = {now.addDays(-(now.date().dayOfWeek() - 1)), now}; break;
    case HistoryPeriod::thisMonth: dates = {QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0)), now}; break;
    case HistoryPeriod::custom: break;
    }
    // The end is the 00:00 that opens the last day, not its close. A caller has to compare
    // calendar days, or the operations of that day fall after the end.
    return {startOfDay(dates.start), startOfDay(dates.end)};
}

const char* periodName(HistoryPeriod period)
{
    // Without a default case the compiler can warn when a new period has no name; the return after
    // the switch serves only a value outside the enum.
    switch (period) {
    case HistoryPeriod::today: return "today";
    case HistoryPeriod::thisWeek: return "thisWeek";
    case HistoryPeriod::thisMonth: return "thisMonth";
    case HistoryPeriod::custom: return "custom";
    }
    return "today";
}

QString periodLabel(HistoryPeriod period)
{
    switch (period) {
    case HistoryPeriod::today: return Texts::today();
    case HistoryPeriod::thisWeek: return Texts::thisWeek();
    case HistoryPeriod::thisMonth: return Texts::thisMonth();
    case HistoryPeriod::custom: return Texts::custom();
    }
    return {};
}

QString historyShortDate(const QDateTime& moment)
{
    return LocaleFormat::date(moment, QStringLiteral("yMd"));
}

QPushButton* historyChip(const QString& objectName)
{
    auto* chip = new QPushButton;
    chip->setObjectName(objectName);
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    // min-height keeps the chip at least twice its corner radius tall, or its corners stay square.
    chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid rgba(127,127,127,90); border-radius: 16px;"
                                       " padding: 6px 16px; min-height: 20px; font-size: 13px; font-weight: 600; background: transparent; }"
                                       "QPushButton:checked { background: %1; color: white;"
                                       " border-color: %1; }")
                            .arg(appColor.name()));
    return chip;
}

QString historyDateFieldStyle()
{
    return QStringLiteral("QPushButton { border: 1px solid rgba(127,127,127,110); border-radius: 8px; padding: 8px 12px;"
                          " text-align: left; font-size: 13px; background: transparent; }");
}

HistoryDateFields historyDateFields(const QString& prefix)
{
    HistoryDateFields fields;
    // The row has no parent yet, so it belongs to the caller until it is placed. The two boxes
    // become its children through its layout.
    fields.row = new QWidget;
    auto* dates = new QHBoxLayout(fields.row);
    dates->setContentsMargins(0, 0, 0, 0);
    fields.start = new QPushButton;
    fields.start->setObjectName(prefix + QStringLiteral("StartDate"));
    fields.end = new QPushButton;
    fields.end->setObjectName(prefix + QStringLiteral("EndDate"));
    for (QPushButton* field : {fields.start, fields.end}) {
        field->setStyleSheet(historyDateFieldStyle());
        field->setCursor(Qt::PointingHandCursor);
        dates->addWidget(field, 1);
    }
    return fields;
}
