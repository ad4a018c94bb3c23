#pragma once

// What tells one sale from another wherever it is kept (the day's cache, the offline queue, the
// backend's list): its "id:", "ref:", "ticket:" keys, else the one "fallback:" key.

#include "app/data/models/pos/sale_history_model.h"

#include <QString>

#include <vector>

std::vector<QString> identitiesFromSale(const SaleHistoryModel& sale);
