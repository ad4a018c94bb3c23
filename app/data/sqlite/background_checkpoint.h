#pragma once

#include "app/utils/serial_worker.h"

#include <QFuture>
#include <QString>

#include <memory>

class SqliteDatabase;

// Makes what a connection in write-ahead-log mode commits with `synchronous = NORMAL` (its commits
// written to the log, never synced) durable off the committing thread: after each of its commits,
// a connection of its own checkpoints the file on a worker thread of its own, which syncs the log,
// copies its pages into the database and syncs the database in turn. The committing connection
// makes no checkpoint of its own any more, so that it never syncs itself.
//
//   db.exec("PRAGMA journal_mode = WAL"); db.exec("PRAGMA synchronous = NORMAL");
//   checkpoint.follow(db);             // declared before db: db goes first
//   ... INSERT ...;
//   co_await checkpoint.durable();     // the row is on disk
class BackgroundCheckpoint {
public:
    explicit BackgroundCheckpoint(QString databasePath);
    // Waits for the checkpoint under way.
    ~BackgroundCheckpoint();
    BackgroundCheckpoint(const BackgroundCheckpoint&) = delete;
    BackgroundCheckpoint& operator=(const BackgroundCheckpoint&) = delete;

    // Each commit of `db` (a connection to the same file, on the calling thread, that goes before
    // this) requests a checkpoint, in place of its automatic checkpoints.
    void follow(SqliteDatabase& db);
    // Everything committed until now is to be made durable. A request made while another still
    // waits for the worker joins it.
    void request();
    // Finishes once everything committed before the last request() is durable, or could not be
    // made so (logged): at once when nothing is under way. Never throws.
    QFuture<void> durable() const { return m_last; }

private:
    struct Connection;
    std::shared_ptr<Connection> m_connection; // the worker's, used on its thread only
    QFuture<void> m_last;
    SerialWorker m_worker; // last: its thread ends before the rest goes
};
