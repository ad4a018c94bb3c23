#pragma once

#include "app/data/sqlite/sqlite_database.h"
#include "app/utils/serial_worker.h"
#include "app/utils/shared_start.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

// The copies of backend data that this computer keeps (the catalogue, categories, packages and
// their details, today's sales), in a SQLite file of their own: one row per cache in
// `local_caches` (name, content, saved_at), the content a text (stored as text, or as the bytes
// of a text written in pieces) or an integer. They are data, not
// preferences: a change of one cache writes that row only, and a row whose content is unchanged
// is not written at all. The file's log is kept small: a checkpoint runs after every few
// megabytes written, and after a write of a large cache (megabytes of text) the log is emptied
// into the file and cut back, so that the file and its log do not keep the text twice.
//
// There is one store per process (instance()). Its statements run one after another on a thread
// of its own; every operation is awaited there. The first call of any operation opens the file
// (once) and moves the caches an earlier version kept in the preference file into it: each one
// the table does not hold yet is copied, then the preference keys are removed. A failed opening
// makes the reads waiting for it give nothing and the writes fail, logged; the next read or write
// opens the file again.
class LocalCacheStore : public std::enable_shared_from_this<LocalCacheStore> {
public:
    static constexpr const char* fileName = "merchant_caches.db";
    static constexpr const char* tableName = "local_caches";

    // The store of the process, in the offline sale queue's folder.
    static LocalCacheStore& instance();
    // Replaces the process-wide store by one kept in `folder` (tests, portable installs); the
    // one replaced lives on until the operations started on it are over.
    static void openAt(const QString& folder);

    explicit LocalCacheStore(QString folder);
    ~LocalCacheStore();
    LocalCacheStore(const LocalCacheStore&) = delete;
    LocalCacheStore& operator=(const LocalCacheStore&) = delete;

    QString databasePath() const;

    // The content of the cache (a QString or a qlonglong); an invalid QVariant when absent or
    // when the file cannot be read. Never throws.
    QCoro::Task<QVariant> read(QString name);
    // The same with a text given as its UTF-8 bytes (a QByteArray), as the file keeps it: a large
    // text (the catalogue) is read without two conversions of the whole of it.
    QCoro::Task<QVariant> readBytes(QString name);
    // What readBytes() gives, handed to `then` on the work pool as soon as it is read, without a
    // turn through the calling thread in between (the catalogue's decoding at sign-in waited for a
    // UI thread still making the main screen). What `then` throws comes out of the task.
    template <typename Result>
    QCoro::Task<Result> readBytesThen(QString name, std::function<Result(const QVariant&)> then);
    // Stores a text or an integer; true once it is on disk (at once when it is unchanged).
    // Anything else, or a file that cannot be written, gives false, logged with the name.
    QCoro::Task<bool> write(QString name, QVariant content);
    // Stores several caches in one transaction (a list and the day it is of): all of them or,
    // when one cannot be written, none. False as write() does.
    QCoro::Task<bool> writeAll(std::vector<std::pair<QString, QVariant>> contents);
    // A text given in pieces: `pieces` hands each piece, in order, to the function it is given;
    // it runs on the store's thread.
    using Pieces = std::function<void(const std::function<void(std::string_view)>&)>;
    // Stores the text of `name`, `bytes` bytes long, from its pieces, with the caches `beside`, in
    // one transaction: a text of tens of megabytes goes to the file a megabyte at a time and is
    // never whole in memory. False as writeAll() does, and when the pieces do not make `bytes`
    // bytes (nothing is written then).
    QCoro::Task<bool> writeInPieces(QString name, qint64 bytes, Pieces pieces, std::vector<std::pair<QString, QVariant>> beside);
    // The bytes `offset` ... `offset + length - 1` of a text cache, as a QByteArray (fewer when the
    // text is shorter); an invalid QVariant when it is absent, no text, or cannot be read.
    QCoro::Task<QVariant> readRange(QString name, qint64 offset, qint64 length);
    // The length in bytes of a text cache (its UTF-8 bytes), without reading it; -1 when it is
    // absent, no text, or cannot be read.
    QCoro::Task<qint64> sizeOf(QString name);
    QCoro::Task<bool> remove(QString name);
    // Removes every cache but the one named `kept`; false (logged) when the file cannot be written.
    QCoro::Task<bool> removeAllBut(QString kept);

    // The preference keys of the earlier versions that hold caches and move here.
    static bool isMovedPreferenceKey(const QString& key);

private:
    QCoro::Task<QVariant> readContent(QString name, bool textAsBytes);
    // On the worker's thread: the content of a cache as read() or readBytes() give it.
    QVariant contentNow(const QByteArray& key, bool textAsBytes);
    // Runs `work` on the row of a text cache (its table and rowid), on the store's thread; `failed` when
    // there is no such row or the file cannot be read.
    template <typename Result>
    QCoro::Task<Result> onTextRow(QString name, std::function<Result(SqliteDatabase&, const char*, qint64)> work, Result failed);
    QCoro::Task<> openAndMove();
    // Removes the caches (of both tables) that meet one of this class's fixed conditions, with
    // `name` bound to ?1.
    QCoro::Task<bool> removeWhere(const char* condition, QString name, const char* failure);
    // On the worker's thread.
    SqliteDatabase& database();

    QString m_folder;
    SharedStart m_opening;
    std::unique_ptr<SqliteDatabase> m_db; // made, used and released on the worker's thread
    SerialWorker m_worker;
};
