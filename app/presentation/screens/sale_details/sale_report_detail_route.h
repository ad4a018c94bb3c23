#pragma once

#include "app/data/models/pos/sale_history_model.h"

#include <functional>

class QWidget;

// How the seller report opens one sale: the sale report detail screen, given the sale (tests may
// set a stand-in). The page closes with true after a cancellation; the report does not use it.
namespace SaleReportDetailRoute {

using Factory = std::function<QWidget*(const SaleHistoryModel& sale)>;

Factory& factory();
QWidget* create(const SaleHistoryModel& sale);

} // namespace SaleReportDetailRoute
