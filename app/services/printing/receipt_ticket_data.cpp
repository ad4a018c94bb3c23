/*
 * Works out the change due (5000 received for 4500 gives 500) and makes the copy-marked duplicate
 * of a receipt.
 */
#include "app/services/printing/receipt_ticket_data.h"

double ReceiptTicketData::changeAmount() const
{
    const double change = amountReceived - total;
    return change > 0 ? change : 0;
}

ReceiptTicketData ReceiptTicketData::copyWith() const
{
    ReceiptTicketData copy = *this;
    copy.isCopy = true;
    return copy;
}
