#include "app/data/offline_sale_send_log.h"

#include "app/data/offline_sales_queue_repository.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFuture>

#include <qcoro/qcorofuture.h>
#include <sqlite3.h>

#include <stdexcept>

namespace {

constexpr int kBusyTimeoutMs = 5000;

QByteArray utcNowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8();
}

} // namespace

void createOfflineSaleSendLogTable(SqliteDatabase& db)
{
    db.exec("CREATE TABLE IF NOT EXISTS offline_sales_send_log ("
            "sale_key TEXT PRIMARY KEY NOT NULL, "
            "note TEXT NOT NULL, "
            "noted_at TEXT NOT NULL)");
}

OfflineSaleSendLog& OfflineSaleSendLog::instance()
{
    static OfflineSaleSendLog log(OfflineSalesQueueRepository::instance().databasePath());
    return log;
}

OfflineSaleSendLog::OfflineSaleSendLog(QString databasePath) : m_path(std::move(databasePath)) {}

OfflineSaleSendLog::~OfflineSaleSendLog()
{
    // The connection goes on the worker's thread, after its last job. At the end of the process,
    // once the application object is gone, that thread can no longer be waited for: the process's
    // end then closes the file.
    if (!QCoreApplication::instance()) {
        (void)m_db.release();
        return;
    }
    m_worker.run([this] { m_db.reset(); }).waitForFinished();
}

SqliteDatabase& OfflineSaleSendLog::database()
{
    if (m_db)
        return *m_db;
    if (m_path.isEmpty())
        throw std::runtime_error("no file is known for the offline sale send log");
    SqliteDatabase db = SqliteDatabase::open(m_path, SqliteDatabase::Mode::ReadWriteCreate);
    sqlite3_busy_timeout(db.handle(), kBusyTimeoutMs);
    db.exec("PRAGMA journal_mode = WAL");
    db.exec("PRAGMA synchronous = FULL");
    createOfflineSaleSendLogTable(db);
    const QByteArray oldest =
        QDateTime::currentDateTimeUtc().addDays(-keptDays).toString(Qt::ISODateWithMs).toUtf8();
    db.prepare("DELETE FROM offline_sales_send_log WHERE noted_at < ?1").bind(1, oldest).run();
    m_db = std::make_unique<SqliteDatabase>(std::move(db));
    return *m_db;
}

QCoro::Task<OfflineSaleSendLog::Note> OfflineSaleSendLog::noteOf(QString saleKey)
{
    const QByteArray key = saleKey.toUtf8();
    const QFuture<Note> read = m_worker.run([this, key] {
        SqliteStatement select = database().prepare("SELECT note FROM offline_sales_send_log WHERE sale_key = ?1");
        if (!select.bind(1, key).step())
            return Note::none;
        return select.columnText(0) == "confirmed" ? Note::confirmed : Note::sent;
    });
    co_return co_await read;
}

QCoro::Task<> OfflineSaleSendLog::noteSent(QString saleKey)
{
    co_await write(saleKey, "INSERT INTO offline_sales_send_log (sale_key, note, noted_at) VALUES (?1, 'sent', ?2) "
                            "ON CONFLICT (sale_key) DO UPDATE SET noted_at = excluded.noted_at WHERE note = 'sent'");
}

QCoro::Task<> OfflineSaleSendLog::noteConfirmed(QString saleKey)
{
    co_await write(saleKey, "INSERT INTO offline_sales_send_log (sale_key, note, noted_at) VALUES (?1, 'confirmed', ?2) "
                            "ON CONFLICT (sale_key) DO UPDATE SET note = 'confirmed', noted_at = excluded.noted_at");
}

QCoro::Task<> OfflineSaleSendLog::write(QString saleKey, const char* fixedSql)
{
    const QByteArray key = saleKey.toUtf8();
    const QFuture<void> written = m_worker.run([this, key, fixedSql] {
        database().prepare(fixedSql).bind(1, key).bind(2, utcNowText()).run();
    });
    co_await written;
}
