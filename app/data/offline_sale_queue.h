#pragma once

#include "app/data/models/record.h"

#include <qcoro/qcorotask.h>

#include <vector>

class QObject;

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
