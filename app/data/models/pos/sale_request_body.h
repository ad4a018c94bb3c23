#pragma once

#include "app/data/models/numeric_payment/direct_payment_model.h"
#include "app/data/models/pos/create_transaction_model.h"
#include "app/data/models/record.h"

// The body of the create-sale request: the request's map with the payment part's map laid over
// it. A key both maps hold ("Reference", "Number") takes the payment's value in its place; the
// payment's other keys follow the request's, in the payment's order. The payment part drops its
// unset entries, so an unset payment reference leaves the request's one as it was.
rec::Json saleRequestBody(const CreateTransactionModel& request, const DirectPaymentModel& payment);
