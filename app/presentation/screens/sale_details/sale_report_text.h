#pragma once

#include <QDateTime>
#include <QString>

// How the sale report detail, its ticket and its document write amounts, quantities and dates.
namespace SaleReportText {

// The amount raised to the next whole franc in the one money form, no currency: 12500.2 ->
// "12 501".
QString money(double amount);
// A whole quantity with no decimals ("2"), any other with two ("0.50").
QString quantity(double value);
// The sale's date-time text read strictly (ISO 8601); an invalid moment when it is unreadable.
QDateTime parseDate(const QString& text);
// The numeric date and the time of the language ("16/12/2026 10:05" in French with "jm"); the
// text as delivered when it is not a date-time.
QString dateTime(const QString& text, const QString& timeSkeleton, const QString& language);

} // namespace SaleReportText
