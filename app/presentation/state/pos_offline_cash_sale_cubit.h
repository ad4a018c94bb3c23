#pragma once

#include "app/data/models/record.h"
#include "app/data/offline_sale_queue.h"
#include "app/presentation/state/cubit.h"
#include "app/utils/shared_start.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

class OfflineSalesQueueRepository;

// The application-wide list of cash sales waiting for upload. Each entry is a queued sale (its
// JSON object) with "__queueId": the store's row id once stored, a temporary negative id while
// its first insertion is pending, absent for an earlier-scheme sale that could not be stored.
// The list follows the offline sale queue store and takes in the sales that the preference
// "offLineCashSales" still holds. Every change is a new list, announced by stateChanged().
class PosOfflineCashSaleCubit : public Cubit<std::vector<rec::Json>>, public OfflineSaleQueue {
    Q_OBJECT
public:
    using QueueEntries = std::vector<rec::Json>;

    using OfflineSaleQueue::queueIdKey;

    explicit PosOfflineCashSaleCubit(OfflineSalesQueueRepository& repository, QObject* parent = nullptr);
    // The holder the application creates once at its root (the tenth application-wide holder):
    // on the process's store, its start begun at once and not awaited.
    static std::unique_ptr<PosOfflineCashSaleCubit> createApplicationHolder();

    // Starts the holder once; every caller waits for that same start.
    QCoro::Task<> init();
    // Re-reads the store, takes in the earlier-scheme sales, and publishes the result. Entries
    // that are not in the store (a pending or failed insertion) are not kept.
    QCoro::Task<> refreshFromStorage() override;
    // Shows the sale at once under a temporary id, stores it, then shows it under its row id.
    // With waitForPersist the call waits for the store and fails with its error (the sale then
    // leaves the list again); without, it returns at once and a failure is only logged.
    QCoro::Task<> addToList(rec::Json payload, bool waitForPersist);
    // Deletes the stored row when the id is an integer (a failing deletion is ignored), and takes
    // every entry with that "__queueId" out of the list, whatever the id's kind.
    QCoro::Task<> removeByQueueId(rec::Json queueId) override;

    const QueueEntries& queuedSales() const override { return state(); }
    QObject* lifetime() override { return this; }

private:
    QCoro::Task<> _initInternal();
    QCoro::Task<> _ensureInitialized();
    QCoro::Task<QueueEntries> _readPersistedList();
    QCoro::Task<QueueEntries> _hydrateFromLegacyIfNeeded(const QueueEntries& stored);
    QCoro::Task<> _persistToSqlite(const rec::Json& sale, qint64 temporaryId);
    QCoro::Task<> persistWithoutWaiting(rec::Json sale, qint64 temporaryId);

    // Minus the seconds since the epoch, made smaller when needed so that no two sales of this
    // process ever share a temporary id.
    qint64 nextTemporaryId();

    OfflineSalesQueueRepository& m_repository;
    SharedStart m_start;
    bool m_started = false;
    qint64 m_lastTemporaryId = 0;
};
