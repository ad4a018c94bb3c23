#pragma once

#include "app/data/models/record.h"

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QObject;

// What the seller was shown of a queued sale: the total with its taxes (kept in the queued sale
// under totalKey, beside its request) and what its request carried ("Amount", what was paid).
// A sale queued by an earlier version keeps no total: what it carried stands for it.
struct QueuedSaleShown {
    static constexpr const char* totalKey = "shownTotal";
    double total = 0;
    double carried = 0;

    // None when the queued sale holds no request, or an amount that is no amount.
    static std::optional<QueuedSaleShown> of(const rec::Json& queued);
};

// The queue of cash sales waiting for upload as its uploader works on it: the queued sales as
// last read from their store, a fresh read, and the removal of one sale. Each sale is its JSON
// object with "__queueId" (queueIdKey): its row id in the store once stored, a temporary
// negative id while its first insertion is pending, absent for a sale of the earlier storage
// scheme that could not be stored.
class OfflineSaleQueue {
public:
    static constexpr const char* queueIdKey = "__queueId";

    virtual ~OfflineSaleQueue() = default;

    // The queued sales, oldest first.
    virtual const std::vector<rec::Json>& queuedSales() const = 0;
    // Reads the store again.
    virtual QCoro::Task<> refreshFromStorage() = 0;
    // Deletes the stored row with that id and takes the sale out of the queue.
    virtual QCoro::Task<> removeByQueueId(rec::Json queueId) = 0;
    // The object that lives as long as the queue: what works on it goes with it.
    virtual QObject* lifetime() = 0;
};
