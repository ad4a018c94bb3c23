#pragma once

#include "app/data/sqlite/sqlite_database.h"
#include "app/utils/serial_worker.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>

// What the uploader last knew of each queued sale it handed to the backend, kept in the queue's
// database file (table `offline_sales_send_log`, beside the queue table, which it never touches):
// "sent" once a create request may have reached the backend (taken back when the request is
// known not to have left), "confirmed" once the backend was seen to hold the sale, "refused" with
// the backend's words and the sale as it was refused (its fingerprint) when the backend refused it:
// a refused sale is not sent again without a new cause (the merchant's retry, a changed sale). The note outlives the queue row on purpose: a row that comes back after a
// failed deletion, or a copy of the same sale from the earlier storage scheme, is recognised and
// never sent twice. Notes older than 30 days are dropped when the log opens.
//
// The log has its own connection and its own worker thread; every write is durable when its call
// returns (write-ahead log, full synchronous writes).
class OfflineSaleSendLog {
public:
    enum class Note { none, sent, confirmed, refused };

    struct Entry {
        Note note = Note::none;
        QString reason;      // refused: the backend's words (may be empty)
        QString fingerprint; // refused: the sale as it was refused
    };

    static constexpr const char* tableName = "offline_sales_send_log";
    static constexpr int keptDays = 30;

    // The log of the process, in the offline sale queue's file.
    static OfflineSaleSendLog& instance();

    explicit OfflineSaleSendLog(QString databasePath);
    ~OfflineSaleSendLog();
    OfflineSaleSendLog(const OfflineSaleSendLog&) = delete;
    OfflineSaleSendLog& operator=(const OfflineSaleSendLog&) = delete;

    // Each throws when the file cannot be opened, read or written.
    QCoro::Task<Note> noteOf(QString saleKey);
    QCoro::Task<Entry> entryOf(QString saleKey);
    // The refused sales: their words by sale key.
    QCoro::Task<QHash<QString, QString>> refusals();
    // Marks the sale sent, unless it is already confirmed.
    QCoro::Task<> noteSent(QString saleKey);
    // The request noted sent is known not to have left: the note is taken back (a "sent" note
    // only).
    QCoro::Task<> noteNotSent(QString saleKey);
    // The backend refused the sale, in these words; `fingerprint` tells the sale as it was sent.
    QCoro::Task<> noteRefused(QString saleKey, QString reason, QString fingerprint);
    QCoro::Task<> noteConfirmed(QString saleKey);

private:
    // On the worker's thread: the connection, opened (again) when it is not open yet.
    SqliteDatabase& database();
    // Runs one of the fixed note statements for the sale (?1 the key, ?2 the time, then the
    // further texts given as ?3, ?4).
    QCoro::Task<> write(QString saleKey, const char* fixedSql, QStringList texts = {});

    QString m_path;
    std::unique_ptr<SqliteDatabase> m_db; // made, used and released on the worker's thread
    SerialWorker m_worker;
};

// Creates the send log's table in the queue's file when it is missing (and the columns a file of
// an earlier version lacks); the queue table is left as it is.
void createOfflineSaleSendLogTable(SqliteDatabase& db);
