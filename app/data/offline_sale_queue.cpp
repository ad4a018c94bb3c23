/*
 * Takes the two amounts out of a queued sale's JSON.
 */
#include "app/data/offline_sale_queue.h"

#include <exception>

std::optional<QueuedSaleShown> QueuedSaleShown::of(const rec::Json& queued)
{
    try {
        QueuedSaleShown shown;
        const rec::Value transaction = rec::at(queued, "transaction");
        if (transaction.absent() || !transaction.json->is_object())
            return std::nullopt;
        shown.carried = rec::optUnsignedAmount(rec::at(*transaction.json, "Amount")).value_or(0).toDouble();
        // With "Amount" 1500 and a shown total of 1770, total is 1770 and carried 1500; without
        // the shown total both are 1500, and without "Amount" carried is 0.
        const std::optional<rec::Number> total = rec::optUnsignedAmount(rec::at(queued, totalKey));
        shown.total = total ? total->toDouble() : shown.carried;
        return shown;
    } catch (const std::exception&) {
        return std::nullopt; // an amount that is no amount: nothing to hold the record against
    }
}
