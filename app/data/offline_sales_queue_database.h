#pragma once

#include "app/data/models/record.h"
#include "app/data/sqlite/sqlite_database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// The SQLite file of the offline sale queue, used from one thread at a time: one table
// `offline_sales_queue` (id, payload, created_at, and the shop and seller the sale was made
// under, NULL when not known), schema version 2 (a version 1 file keeps its rows), and beside it
// `legacy_moved_sales`, the content hashes of the sales moved in from the earlier storage
// scheme. Every write is durable when its call returns: the file runs in write-ahead-log mode
// with full synchronous writes, so a row whose insert returned survives a crash of the process
// and a power cut. The file and its folder are readable by their owner only.
class OfflineSalesQueueDatabase {
public:
    static constexpr const char* tableName = "offline_sales_queue";
    static constexpr const char* legacyMovedTableName = "legacy_moved_sales";

    // A sale of the earlier storage scheme to move: queued unless `queue` is false (a sale the
    // caller knows to be queued already), remembered as moved either way.
    struct LegacySale {
        QByteArray payloadJson;
        bool queue = true;
    };

    // Opens the queue file at `path`, creating its folder and the table when they are missing.
    // When the file does not exist yet, the first of `olderCopies` that exists, is not `path`
    // itself and holds a readable queue table is copied into place first. Throws SqliteError or
    // std::runtime_error when the file cannot be opened or set up.
    static std::unique_ptr<OfflineSalesQueueDatabase> open(const QString& path, const QStringList& olderCopies);

    // Adds one row and returns its id (ids only grow and are never reused); none: not known.
    qint64 insert(const QByteArray& payloadJson, const QString& createdAt, const std::optional<QString>& shop,
                  const std::optional<QString>& seller);
    // Moves sales of the earlier storage scheme into the queue in one transaction, all or nothing,
    // each at most once ever: a sale whose content was moved before (its hash is remembered,
    // whatever became of its row since) or whose payload a row holds already is not queued. A
    // sale queued so belongs to the shop its request names.
    // Gives, in order, the new row id of each sale queued now, nothing for the others.
    std::vector<std::optional<qint64>> moveLegacySales(const std::vector<LegacySale>& sales, const QString& createdAt);
    // Every row, oldest first, as its payload object with "__queueId" set to the row id, and
    // "__shop" and "__seller" when known (OfflineSaleOwner). A row
    // whose payload is not the JSON text of an object is skipped and logged by row id (never its
    // content), and stays in the table.
    std::vector<rec::Json> readAll();
    // Deletes the row with that id; nothing happens when there is none.
    void remove(qint64 id);

private:
    explicit OfflineSalesQueueDatabase(SqliteDatabase db);

    SqliteDatabase m_db;
    SqliteStatement m_insert;
    SqliteStatement m_findPayload;
    SqliteStatement m_findMoved;
    SqliteStatement m_rememberMoved;
    SqliteStatement m_selectAll;
    SqliteStatement m_delete;
};
