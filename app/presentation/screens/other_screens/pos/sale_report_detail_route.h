#pragma once

#include "app/data/models/pos/sale_history_model.h"

#include <functional>

class QWidget;

// How the seller report opens one sale: the sale report detail screen, given the sale; its
// result is not used. Until that screen joins here, a stand-in page ("saleReportDetailScreen":
// the sale's reference under the "Détails" bar) is opened.
namespace SaleReportDetailRoute {

using Factory = std::function<QWidget*(const SaleHistoryModel& sale)>;

Factory& factory();
QWidget* create(const SaleHistoryModel& sale);

} // namespace SaleReportDetailRoute
