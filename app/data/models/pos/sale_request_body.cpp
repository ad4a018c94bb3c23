/*
 * Builds one flat map by assigning the payment's entries last, key by key, so they win over the
 * request's.
 */
#include "app/data/models/pos/sale_request_body.h"

rec::Json saleRequestBody(const CreateTransactionModel& request, const DirectPaymentModel& payment)
{
    rec::Json body = request.toMap();
    const rec::Json paymentMap = payment.toMap();
    for (auto it = paymentMap.begin(); it != paymentMap.end(); ++it)
        body[it.key()] = it.value();
    return body;
}
