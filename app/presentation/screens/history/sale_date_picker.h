#pragma once

#include <QDate>
#include <QLocale>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

// The date picker of the history lists' custom period: a calendar dialog opened on `initial`,
// limited to first..last; the chosen day, or none when it was dismissed. Tests put a picker of
// their own in picker() (an empty one brings the calendar dialog back). The calendar speaks the
// active language unless a locale is given.
namespace SaleDatePicker {

using Picker = std::function<QCoro::Task<std::optional<QDate>>(QWidget* context, QDate initial, QDate first, QDate last)>;

Picker& picker();
QCoro::Task<std::optional<QDate>> pick(QWidget* context, QDate initial, QDate first, QDate last,
                                       std::optional<QLocale> locale = std::nullopt);

} // namespace SaleDatePicker
