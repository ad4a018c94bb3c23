#pragma once

#include "app/data/models/pos/cash_register_session_model.h"

#include <QString>

class AlertDialogBox;

// The dialog that shows a closed session's summary: eleven lines "label : value" (opening,
// closing, expected, difference; the sales by kind and their total; refunds, deposits,
// withdrawals), each value as the backend sent it (1500, 1500.5), and "OK".
AlertDialogBox* sessionSummaryDialog(const CashRegisterSessionSummaryModel& summary);
