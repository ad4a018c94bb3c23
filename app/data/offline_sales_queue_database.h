#pragma once

#include "app/data/models/record.h"
#include "app/data/sqlite/sqlite_database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The SQLite file of the offline sale queue, used from one thread at a time: one table
// `offline_sales_queue` (id, payload, created_at), schema version 1. Every write is durable when
// its call returns: the file runs in write-ahead-log mode with full synchronous writes, so a row
// whose insert returned survives a crash of the process and a power cut.
class OfflineSalesQueueDatabase {
public:
    static constexpr const char* tableName = "offline_sales_queue";

    // Opens the queue file at `path`, creating its folder and the table when they are missing.
    // When the file does not exist yet, the first of `olderCopies` that exists, is not `path`
    // itself and holds a readable queue table is copied into place first. Throws SqliteError or
    // std::runtime_error when the file cannot be opened or set up.
    static std::unique_ptr<OfflineSalesQueueDatabase> open(const QString& path, const QStringList& olderCopies);

    // Adds one row and returns its id (ids only grow and are never reused).
    qint64 insert(const QByteArray& payloadJson, const QString& createdAt);
    // Adds, in one transaction, every payload that no row holds yet (the same JSON text), so that
    // moving the same list twice queues each sale once. All or nothing.
    void insertMissing(const std::vector<QByteArray>& payloadsJson, const QString& createdAt);
    // Every row, oldest first, as its payload object with "__queueId" set to the row id. Rows whose
    // payload is not text or not an object are skipped; a payload that is not valid JSON is skipped
    // and logged by row id (never its content), and stays in the table.
    std::vector<rec::Json> readAll();
    // Deletes the row with that id; nothing happens when there is none.
    void remove(qint64 id);

private:
    explicit OfflineSalesQueueDatabase(SqliteDatabase db);

    SqliteDatabase m_db;
    SqliteStatement m_insert;
    SqliteStatement m_findPayload;
    SqliteStatement m_selectAll;
    SqliteStatement m_delete;
};
