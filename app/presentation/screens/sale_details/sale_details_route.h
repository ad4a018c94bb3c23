#pragma once

#include "app/data/models/pos/sale_history_model.h"
#include "app/presentation/state/app_owners.h"

#include <QVariant>

#include <functional>

class QWidget;

// How the sales lists open one sale: the sale details screen, given the sale (the prefetched
// complete copy when there is one). Its page closes with true when the sale was cancelled, with
// changed() when it changed otherwise (a payment whose sale could not be read again); any other
// result means nothing changed.
namespace SaleDetailsRoute {

// The result of a page whose sale changed without being cancelled.
QVariant changed();

using Factory = std::function<QWidget*(const AppOwners& owners, const SaleHistoryModel& sale)>;

// The factory in force: the sale details screen (tests may set a stand-in).
Factory& factory();
// A page for sale through factory(), made with the owners of the list that opens it.
QWidget* create(const AppOwners& owners, const SaleHistoryModel& sale);

} // namespace SaleDetailsRoute
