#pragma once

#include "app/data/models/numeric_payment/direct_payment_model.h"
#include "app/data/models/pos/create_transaction_model.h"

// The sale request as it goes to the backend. With preserveLocalTicket (a queued sale being
// uploaded) it keeps the sale's own id and local references and is marked offline; otherwise the
// id and both references are emptied (and so not sent) and it is marked online.
CreateTransactionModel _normalizeTransactionForApi(const CreateTransactionModel& request,
                                                   bool preserveLocalTicket = false);

// The payment part read back from its own map (the provider id as an integer, the reference,
// operator and phone as text), without a paid mode.
DirectPaymentModel _normalizePaymentForApi(const DirectPaymentModel& payment);
