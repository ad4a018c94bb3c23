/*
 * Prepares a sale and its payment for sending; each function works on a copy, so the caller's
 * request and payment stay as they were.
 */
#include "app/data/requests/sale_request_normalizers.h"

CreateTransactionModel _normalizeTransactionForApi(const CreateTransactionModel& request, bool preserveLocalTicket)
{
    CreateTransactionModel normalized = request;
    if (preserveLocalTicket) {
        normalized.isOffline = true;
        // An absent id or ticket reference becomes empty text here, while `reference` stays just
        // as it was copied.
        normalized.salesId = request.salesId.value_or(QString());
        normalized.referenceTicket = request.referenceTicket.value_or(QString());
    } else {
        normalized.isOffline = false;
        normalized.salesId = QString();
        normalized.reference = QString();
        normalized.referenceTicket = QString();
    }
    return normalized;
}

DirectPaymentModel _normalizePaymentForApi(const DirectPaymentModel& payment)
{
    DirectPaymentModel normalized = DirectPaymentModel::fromMap(payment.toMap());
    normalized.paidMode.reset();
    return normalized;
}
