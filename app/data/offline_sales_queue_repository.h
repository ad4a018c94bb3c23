#pragma once

#include "app/data/models/record.h"
#include "app/utils/serial_worker.h"
#include "app/utils/shared_start.h"

#include <qcoro/qcorofuture.h>

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class OfflineSalesQueueDatabase;

// The cash sales recorded by the selling screen that the backend has not confirmed yet, kept in
// a local SQLite file, one row per sale, the sale as JSON text of one object. A sale whose add()
// has returned survives a crash and a power cut; it leaves only through removeById().
//
// There is one store per process (instance()). Its statements run one after another on a thread
// of its own, so that the disk never holds up the UI thread; every operation is awaited there.
// The first call of any operation opens the file (once, however many calls arrive meanwhile) and
// moves the queue of the earlier storage scheme, the preference "offLineCashSales", into the
// table. A sale of that scheme is moved once ever, even when the preference cannot be removed
// afterwards. A failed opening (a full disk, a folder that cannot be made) fails the calls that
// waited for it, and the next call opens the file again.
class OfflineSalesQueueRepository {
public:
    static constexpr const char* fileName = "merchant_offline_sales.db";

    struct Locations {
        QString folder;          // where the database file lives; created with its parents when missing
        QStringList olderCopies; // files an earlier version may have left, searched in this order
    };

    // The program's own fixed places: the folder "Tessaly/Merchant/databases" below LOCALAPPDATA
    // when that variable is set (trimmed, not blank), else the application's local data folder.
    // Older copies are looked for in the application's local data folder (unless it is the
    // target) and beside the executable; never in the working folder.
    static Locations defaultLocations();
    // The store of the process, created at first use on defaultLocations(); it lives as long as
    // the process.
    static OfflineSalesQueueRepository& instance();

    explicit OfflineSalesQueueRepository(Locations locations);
    ~OfflineSalesQueueRepository();
    OfflineSalesQueueRepository(const OfflineSalesQueueRepository&) = delete;
    OfflineSalesQueueRepository& operator=(const OfflineSalesQueueRepository&) = delete;

    QString databasePath() const;

    // Opens the database once per store; returns at once when it is open.
    QCoro::Task<> init();
    // Queues one sale (a JSON object) and returns its row id once the row is durable. Its
    // "__shop" and "__seller" (OfflineSaleOwner) go to their own columns; without a stamped shop
    // it belongs to the shop its request names, if any.
    QCoro::Task<qint64> add(rec::Json payload);
    // Every queued sale, oldest first: its object with "__queueId" set to its row id, and its
    // "__shop" and "__seller" when known.
    QCoro::Task<std::vector<rec::Json>> getAll();
    // Deletes the row with that id; nothing happens when there is none.
    QCoro::Task<> removeById(qint64 id);
    // Moves sales of the earlier storage scheme (without their "__queueId") into the queue in
    // one transaction, each at most once ever; a sale with `queue` false is only remembered as
    // moved. Gives, in order, the row id of each sale queued now, nothing for the others.
    struct LegacySale {
        rec::Json sale;
        bool queue = true;
    };
    QCoro::Task<std::vector<std::optional<qint64>>> moveLegacySales(std::vector<LegacySale> sales);

private:
    QCoro::Task<> _initInternal();
    QCoro::Task<> _migrateLegacyIfNeeded();

    Locations m_locations;
    SharedStart m_opening;
    // Created, used and released on the worker's thread only (released here once it has stopped).
    std::unique_ptr<OfflineSalesQueueDatabase> m_database;
    // Last, so that it goes first: it waits for its last statement before the database closes.
    SerialWorker m_worker;
};
