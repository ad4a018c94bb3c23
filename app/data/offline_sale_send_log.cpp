/*
 * Keeps a lasting note per sale key in an SQLite table: sent, refused with a reason and a
 * fingerprint, or confirmed. The public methods queue their SQL on m_worker and await the result,
 * and the note writers share write(). The first job to need the connection opens it through
 * database(), which also prepares the table and drops old notes. A confirmed note is final: the
 * other writers' statements leave it as it is.
 */
#include "app/data/offline_sale_send_log.h"

#include "app/data/offline_sales_queue_repository.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFuture>

#include <qcoro/qcorofuture.h>
#include <sqlite3.h>

#include <stdexcept>

namespace {

// How long a statement waits for a lock held by another connection before it fails: 5 seconds.
constexpr int kBusyTimeoutMs = 5000;

// UTC in one fixed layout, so that comparing two of these texts as strings also compares their
// times; the clean-up in database() relies on it.
QByteArray utcNowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8();
}

} // namespace

// Runs at each opening: it creates a missing table, then adds the two later columns to a table
// that lacks "reason". A table just created goes through the same step, since the CREATE statement
// leaves these columns out.
void createOfflineSaleSendLogTable(SqliteDatabase& db)
{
    db.exec("CREATE TABLE IF NOT EXISTS offline_sales_send_log ("
            "sale_key TEXT PRIMARY KEY NOT NULL, "
            "note TEXT NOT NULL, "
            "noted_at TEXT NOT NULL)");
    bool hasReason = false;
    {
        // Each row describes one column of the table; field 1 is its name.
        SqliteStatement columns = db.prepare("PRAGMA table_info(offline_sales_send_log)");
        while (columns.step())
            hasReason = hasReason || columns.columnText(1) == "reason";
    }
    if (!hasReason) {
        // (Another connection may add them at the same moment: what it added is kept.)
        for (const char* add : {"ALTER TABLE offline_sales_send_log ADD COLUMN reason TEXT",
                                "ALTER TABLE offline_sales_send_log ADD COLUMN fingerprint TEXT"}) {
            try {
                db.exec(add);
            } catch (const std::exception&) {
                // LIMIT 0 fetches no row: the statement serves only to test that both columns are
                // there after the failed ALTER.
                SqliteStatement check = db.prepare("SELECT reason, fingerprint FROM offline_sales_send_log LIMIT 0");
                check.step();
            }
        }
    }
}

OfflineSaleSendLog& OfflineSaleSendLog::instance()
{
    // Built at the first call, which is also when the queue's database path is read; later calls
    // do not look at it again.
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
    // Waiting keeps this object and m_db alive until the job has run.
    m_worker.run([this] { m_db.reset(); }).waitForFinished();
}

// Called from jobs on m_worker, which keeps the connection on one thread. m_db is set only once
// the whole set-up has succeeded, so a failure on the way leaves it empty and the next job starts
// over.
SqliteDatabase& OfflineSaleSendLog::database()
{
    if (m_db)
        return *m_db;
    if (m_path.isEmpty())
        throw std::runtime_error("no file is known for the offline sale send log");
    SqliteDatabase db = SqliteDatabase::open(m_path, SqliteDatabase::Mode::ReadWriteCreate);
    sqlite3_busy_timeout(db.handle(), kBusyTimeoutMs);
    db.exec("PRAGMA journal_mode = WAL");
    // In WAL mode, FULL syncs the log at each commit, so a committed note survives a power cut.
    db.exec("PRAGMA synchronous = FULL");
    createOfflineSaleSendLogTable(db);
    // Notes of every kind go once they are older than keptDays, confirmed ones included. This
    // happens when the connection is opened, not while it stays open.
    const QByteArray oldest =
        QDateTime::currentDateTimeUtc().addDays(-keptDays).toString(Qt::ISODateWithMs).toUtf8();
    db.prepare("DELETE FROM offline_sales_send_log WHERE noted_at < ?1").bind(1, oldest).run();
    m_db = std::make_unique<SqliteDatabase>(std::move(db));
    return *m_db;
}

QCoro::Task<OfflineSaleSendLog::Note> OfflineSaleSendLog::noteOf(QString saleKey)
{
    const Entry entry = co_await entryOf(std::move(saleKey));
    co_return entry.note;
}

QCoro::Task<OfflineSaleSendLog::Entry> OfflineSaleSendLog::entryOf(QString saleKey)
{
    const QByteArray key = saleKey.toUtf8();
    const QFuture<Entry> read = m_worker.run([this, key] {
        SqliteStatement select =
            database().prepare("SELECT note, reason, fingerprint FROM offline_sales_send_log WHERE sale_key = ?1");
        Entry entry;
        // A sale without a note gives the default Entry.
        if (!select.bind(1, key).step())
            return entry;
        const QByteArray note = select.columnText(0);
        // Any text other than the two named here reads as sent.
        entry.note = note == "confirmed" ? Note::confirmed : note == "refused" ? Note::refused : Note::sent;
        entry.reason = QString::fromUtf8(select.columnText(1));
        entry.fingerprint = QString::fromUtf8(select.columnText(2));
        return entry;
    });
    co_return co_await read;
}

QCoro::Task<QHash<QString, QString>> OfflineSaleSendLog::refusals()
{
    const QFuture<QHash<QString, QString>> read = m_worker.run([this] {
        QHash<QString, QString> refused;
        SqliteStatement select = database().prepare("SELECT sale_key, reason FROM offline_sales_send_log WHERE note = 'refused'");
        while (select.step())
            refused.insert(QString::fromUtf8(select.columnText(0)), QString::fromUtf8(select.columnText(1)));
        return refused;
    });
    co_return co_await read;
}

// Sending again after a refusal turns the note back to sent and clears the old reason and
// fingerprint, so refusals() no longer lists the sale. A confirmed sale keeps its note and its
// time.
QCoro::Task<> OfflineSaleSendLog::noteSent(QString saleKey)
{
    co_await write(saleKey, "INSERT INTO offline_sales_send_log (sale_key, note, noted_at) VALUES (?1, 'sent', ?2) "
                            "ON CONFLICT (sale_key) DO UPDATE SET note = 'sent', noted_at = excluded.noted_at, "
                            "reason = NULL, fingerprint = NULL WHERE note <> 'confirmed'");
}

QCoro::Task<> OfflineSaleSendLog::noteNotSent(QString saleKey)
{
    // Only a sent note is taken back; a refusal or a confirmation stays. The test on ?2 is always
    // true, and is there because write() binds a time to ?2 in every statement.
    co_await write(saleKey, "DELETE FROM offline_sales_send_log WHERE sale_key = ?1 AND note = 'sent' AND ?2 IS NOT NULL");
}

QCoro::Task<> OfflineSaleSendLog::noteRefused(QString saleKey, QString reason, QString fingerprint)
{
    // (Named first: GCC 12 mishandles a braced list inside a co_await expression.)
    const QStringList texts{reason, fingerprint};
    co_await write(saleKey,
                   "INSERT INTO offline_sales_send_log (sale_key, note, noted_at, reason, fingerprint) "
                   "VALUES (?1, 'refused', ?2, ?3, ?4) ON CONFLICT (sale_key) DO UPDATE SET note = 'refused', "
                   "noted_at = excluded.noted_at, reason = excluded.reason, fingerprint = excluded.fingerprint "
                   "WHERE note <> 'confirmed'",
                   texts);
}

// Unlike the other writers, this one has no WHERE clause: it replaces a sent or refused note as
// well as a missing one.
QCoro::Task<> OfflineSaleSendLog::noteConfirmed(QString saleKey)
{
    co_await write(saleKey, "INSERT INTO offline_sales_send_log (sale_key, note, noted_at) VALUES (?1, 'confirmed', ?2) "
                            "ON CONFLICT (sale_key) DO UPDATE SET note = 'confirmed', noted_at = excluded.noted_at");
}

// Runs one statement with the key as ?1, the present time as ?2 and the extra texts from ?3 on.
// fixedSql crosses to the worker as a bare pointer, so it must outlive the job, as the string
// literals passed here do.
QCoro::Task<> OfflineSaleSendLog::write(QString saleKey, const char* fixedSql, QStringList texts)
{
    const QByteArray key = saleKey.toUtf8();
    const QFuture<void> written = m_worker.run([this, key, fixedSql, texts] {
        SqliteStatement statement = database().prepare(fixedSql);
        statement.bind(1, key).bind(2, utcNowText());
        for (int i = 0; i < texts.size(); ++i)
            statement.bind(3 + i, texts[i].toUtf8());
        statement.run();
    });
    co_await written;
}
