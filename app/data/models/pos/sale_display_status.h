#pragma once

#include "app/utils/enums.h"

class SaleHistoryModel;

// True when the sale was cancelled: status code "02", a status text that speaks of a cancellation
// or a deletion ("annul…", "supprim…", any case), or a payment with the status "02".
bool saleIsCancelled(const SaleHistoryModel& sale);

// The status a sale is shown with in the sales history and the sale details.
SaleDisplayStatus resolveSaleDisplayStatus(const SaleHistoryModel& sale);
