#pragma once

#include "app/presentation/screens/home_tabs/pos/all_sales.h"

#include <QDateTime>
#include <QString>

class QPushButton;

// The period rules and period chips shared by the sales lists (all sales, sales by seller).
namespace SalePeriod {

using Filter = AllSales::SaleFilter;
inline constexpr Filter kFilters[] = {Filter::today, Filter::thisWeek, Filter::thisMonth, Filter::custom};

// "today", "thisWeek", … (for object names).
const char* filterName(Filter filter);
// "Aujourd'hui", "Cette semaine", "Ce mois", "Personnalisé" in the active language.
QString filterLabel(Filter filter);
QDateTime startOfDay(const QDateTime& moment);
// The active language's short numeric date ("yMd").
QString shortDate(const QDateTime& moment);
// The dates of a period chip at `now`: today, the week from Monday, the month from its first
// day (each up to now), custom keeps both; both are then cut to the start of their day.
void apply(Filter filter, const QDateTime& now, QDateTime& start, QDateTime& end);

// A checkable period chip, kept wide enough for its bold selected text (call fitBoldText after
// each change of text).
QPushButton* chip(const QString& objectName);
void fitBoldText(QPushButton* chip);
// The look of the custom period's date fields.
QString dateFieldStyle();

} // namespace SalePeriod
