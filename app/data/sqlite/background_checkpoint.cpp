#include "app/data/sqlite/background_checkpoint.h"

#include "app/data/sqlite/sqlite_database.h"
#include "app/utils/app_log.h"

#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <optional>

namespace {

constexpr int kBusyTimeoutMs = 5000;
// A reader of an older state of the file keeps the pages it reads from being copied: the
// checkpoint is tried again for about a second before it is given up (the next request tries
// again).
constexpr int kAttempts = 200;
constexpr unsigned long kBetweenAttemptsMs = 5;

} // namespace

struct BackgroundCheckpoint::Connection {
    QString path;
    std::optional<SqliteDatabase> db;
    std::atomic<bool> waiting{false}; // a request waits for the worker

    void checkpoint()
    {
        waiting = false;
        try {
            if (!db) {
                db = SqliteDatabase::open(path, SqliteDatabase::Mode::ReadWrite);
                sqlite3_busy_timeout(db->handle(), kBusyTimeoutMs);
                db->exec("PRAGMA synchronous = FULL"); // a checkpoint syncs the log, then the database
            }
            for (int attempt = 0; attempt < kAttempts; ++attempt) {
                int logged = 0;
                int copied = 0;
                const int code = sqlite3_wal_checkpoint_v2(db->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
                if (code == SQLITE_OK && copied >= logged)
                    return;
                if (code != SQLITE_OK && code != SQLITE_BUSY && code != SQLITE_LOCKED)
                    SqliteError::raise(db->handle(), code);
                QThread::msleep(kBetweenAttemptsMs);
            }
            qCWarning(appLog).noquote() << "The file's last writes could not be made durable yet (it is being read):" << path;
        } catch (const std::exception& error) {
            db.reset();
            qCWarning(appLog).noquote() << "The file's last writes could not be made durable:" << path << error.what();
        }
    }
};

BackgroundCheckpoint::BackgroundCheckpoint(QString databasePath) : m_connection(std::make_shared<Connection>())
{
    m_connection->path = std::move(databasePath);
}

BackgroundCheckpoint::~BackgroundCheckpoint()
{
    m_last.waitForFinished();
}

void BackgroundCheckpoint::follow(SqliteDatabase& db)
{
    // Called once each commit is in the log and its lock released.
    sqlite3_wal_hook(
        db.handle(),
        [](void* self, sqlite3*, const char*, int) {
            static_cast<BackgroundCheckpoint*>(self)->request();
            return SQLITE_OK;
        },
        this);
}

void BackgroundCheckpoint::request()
{
    // A request still waiting checkpoints whatever was committed before it starts.
    if (m_connection->waiting.exchange(true) && !m_last.isFinished())
        return;
    const std::shared_ptr<Connection> connection = m_connection;
    m_last = m_worker.run([connection] { connection->checkpoint(); });
}
