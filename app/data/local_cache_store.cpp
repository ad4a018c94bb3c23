#include "app/data/local_cache_store.h"

#include "app/data/local_storage.h"
#include "app/data/offline_sales_queue_repository.h"
#include "app/data/preference_store.h"
#include "app/data/storage_keys.h"
#include "app/utils/app_log.h"
#include "app/data/models/pos/shared_products.h"
#include "app/utils/work_pool.h"
#include "app/utils/unawaited.h"
#include "platform/private_folder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFuture>

#include <qcoro/qcorofuture.h>
#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

constexpr int kCacheBusyTimeoutMs = 5000;
// The log is emptied into the file once it holds this much, and cut back to it after that.
constexpr qint64 kLogLimitBytes = 4 * 1024 * 1024;
// A write of this much text empties the log into the file at once and cuts it back to nothing.
constexpr qint64 kLargeContentBytes = 1024 * 1024;

// After a write of `written` bytes: a large one empties the log into the file at once. Written
// already: a checkpoint that cannot run now runs at a later write.
void emptyLogAfter(SqliteDatabase& db, qint64 written)
{
    if (written < kLargeContentBytes)
        return;
    try {
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << "Cache log not emptied:" << QString::fromUtf8(error.what());
    }
}

// The table of the texts written in pieces.
constexpr const char* kPiecesTable = "local_cache_texts";

std::shared_ptr<LocalCacheStore>& processCacheStore()
{
    static std::shared_ptr<LocalCacheStore> store;
    return store;
}

// Binds a text or an integer; false for a content of another kind.
bool bindCacheContent(SqliteStatement& statement, int index, const QVariant& content)
{
    switch (content.metaType().id()) {
    case QMetaType::QString:
        statement.bind(index, content.toString().toUtf8());
        return true;
    case QMetaType::QByteArray: // a text already in UTF-8, held by `content`
        statement.bindKept(index, *static_cast<const QByteArray*>(content.constData()));
        return true;
    case QMetaType::Int:
    case QMetaType::LongLong:
        statement.bind(index, qint64(content.toLongLong()));
        return true;
    default:
        return false;
    }
}

// Writes the caches in the transaction under way; gives the length of the texts written.
qint64 writeRows(SqliteDatabase& db, const std::vector<std::pair<QString, QVariant>>& contents)
{
    // A changed content replaces the row: the old one goes first, so that its pages are used
    // again for the new one (an update in place would take new pages and leave the old ones free
    // in the file). An unchanged content is not written: no page changes.
    SqliteStatement drop = db.prepare("DELETE FROM local_caches WHERE name = ?1 AND content IS NOT ?2");
    SqliteStatement dropPieces = db.prepare("DELETE FROM local_cache_texts WHERE name = ?1");
    SqliteStatement insert = db.prepare("INSERT OR IGNORE INTO local_caches (name, content, saved_at) VALUES (?1, ?2, ?3)");
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 textBytes = 0;
    for (const auto& [name, content] : contents) {
        const QByteArray key = name.toUtf8();
        dropPieces.restart().bind(1, key).run();
        // Each statement's copy of the content goes once it has run.
        drop.restart().bind(1, key);
        if (!bindCacheContent(drop, 2, content))
            throw std::invalid_argument("a cache holds a text or an integer");
        drop.run();
        drop.restart();
        insert.restart().bind(1, key).bind(3, now);
        bindCacheContent(insert, 2, content);
        insert.run();
        insert.restart();
        textBytes += content.typeId() == QMetaType::QByteArray ? content.toByteArray().size()
                     : content.typeId() == QMetaType::QString  ? content.toString().size()
                                                               : 0;
    }
    return textBytes;
}

void logCacheFailure(const char* what, const QString& name, const std::exception& error)
{
    // The content is never logged: only which cache and why.
    qCWarning(appLog).noquote() << QString::fromLatin1(what) << name << QString::fromUtf8(error.what());
}

} // namespace

LocalCacheStore& LocalCacheStore::instance()
{
    auto& store = processCacheStore();
    if (!store)
        store = std::make_shared<LocalCacheStore>(OfflineSalesQueueRepository::defaultLocations().folder);
    return *store;
}

void LocalCacheStore::openAt(const QString& folder)
{
    processCacheStore() = std::make_shared<LocalCacheStore>(folder);
}

LocalCacheStore::LocalCacheStore(QString folder) : m_folder(std::move(folder)) {}

LocalCacheStore::~LocalCacheStore()
{
    // The connection goes on the worker's thread, after its last job; once the application
    // object is gone that thread can no longer be waited for and the process's end closes it.
    if (!QCoreApplication::instance()) {
        (void)m_db.release();
        return;
    }
    m_worker.run([this] { m_db.reset(); }).waitForFinished();
}

QString LocalCacheStore::databasePath() const
{
    return m_folder.isEmpty() ? QString() : QDir(m_folder).filePath(QString::fromLatin1(fileName));
}

bool LocalCacheStore::isMovedPreferenceKey(const QString& key)
{
    static const QStringList exact = {
        QString::fromLatin1(StorageKeys::cachedProducts),        QString::fromLatin1(StorageKeys::cachedCategories),
        QString::fromLatin1(StorageKeys::cachedPackages),        QString::fromLatin1(StorageKeys::lastSyncTimestamp),
        QString::fromLatin1(StorageKeys::todaySalesCacheV1),     QString::fromLatin1(StorageKeys::todaySalesCacheDateV1),
        QString::fromLatin1(StorageKeys::todaySalesCacheV2),     QString::fromLatin1(StorageKeys::todaySalesCacheDateV2),
    };
    return exact.contains(key) || key.startsWith(QLatin1String(StorageKeys::cachedPackageDetailsPrefix));
}

SqliteDatabase& LocalCacheStore::database()
{
    if (m_db)
        return *m_db;
    const QString path = databasePath();
    if (path.isEmpty())
        throw std::runtime_error("no folder is known for the local caches");
    if (!platform::makePrivateFolder(m_folder))
        throw std::runtime_error("the folder of the local caches cannot be made");
    SqliteDatabase db = SqliteDatabase::open(path, SqliteDatabase::Mode::ReadWriteCreate);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    sqlite3_busy_timeout(db.handle(), kCacheBusyTimeoutMs);
    // Large pages for a new file: a catalogue of tens of megabytes is read in a few hundred
    // pages rather than thousands (a file made with smaller pages keeps them).
    db.exec("PRAGMA page_size = 65536");
    db.exec("PRAGMA journal_mode = WAL");
    // A cache lost to a power cut is fetched again: no need to wait for the disk at each write.
    db.exec("PRAGMA synchronous = NORMAL");
    // Its texts are read and written once, in order, and the system keeps the file's pages: a
    // few pages of its own are enough (a day's copy of tens of megabytes went through 2 MB).
    db.exec("PRAGMA cache_size = -512");
    // The log's bounds, in pages of this file (a file made with smaller pages keeps them). Fixed
    // numbers of this program, never outside text.
    qint64 pageBytes = 4096;
    if (SqliteStatement pageSize = db.prepare("PRAGMA page_size"); pageSize.step())
        pageBytes = std::max<qint64>(512, pageSize.columnInt(0));
    db.exec("PRAGMA wal_autocheckpoint = " + std::to_string(std::max<qint64>(1, kLogLimitBytes / pageBytes)));
    db.exec("PRAGMA journal_size_limit = " + std::to_string(kLogLimitBytes));
    db.exec("CREATE TABLE IF NOT EXISTS local_caches ("
            "name TEXT PRIMARY KEY NOT NULL, "
            "content NOT NULL, "
            "saved_at INTEGER NOT NULL)");
    // The texts written in pieces: their content comes last, so that a row made for a text of
    // tens of megabytes (zeroblob, then written a megabyte at a time) is never put together in
    // memory by SQLite (a value followed by another column is).
    db.exec("CREATE TABLE IF NOT EXISTS local_cache_texts ("
            "name TEXT PRIMARY KEY NOT NULL, "
            "saved_at INTEGER NOT NULL, "
            "content BLOB NOT NULL)");
    m_db = std::make_unique<SqliteDatabase>(std::move(db));
    return *m_db;
}

QCoro::Task<> LocalCacheStore::openAndMove()
{
    // Held by the job: the process may replace its preference store while the job waits its turn.
    const std::shared_ptr<PreferenceStore> preferences = PreferenceStore::shared();
    const QFuture<QStringList> opened = m_worker.run([this, preferences] {
        SqliteDatabase& db = database();
        std::vector<std::pair<qsizetype, QString>> moved;
        for (const QString& key : preferences->keys()) {
            if (isMovedPreferenceKey(key))
                moved.emplace_back(0, key);
        }
        if (moved.empty())
            return QStringList();
        SqliteTransaction transaction(db);
        SqliteStatement insert =
            db.prepare("INSERT OR IGNORE INTO local_caches (name, content, saved_at) VALUES (?1, ?2, ?3)");
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (auto& [size, key] : moved) {
            const std::optional<QVariant> value = preferences->plainValue(key);
            if (!value)
                continue;
            insert.restart().bind(1, key.toUtf8()).bind(3, now);
            size = value->toString().size();
            if (bindCacheContent(insert, 2, *value))
                insert.run(); // a content of another kind was never readable: it is only removed
        }
        transaction.commit();
        // The largest first: once it is gone, the preference file that each later removal
        // rewrites is small.
        std::stable_sort(moved.begin(), moved.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        QStringList keys;
        for (const auto& entry : moved)
            keys << entry.second;
        return keys;
    });
    const QStringList moved = co_await opened;
    if (moved.isEmpty())
        co_return;
    qCInfo(appLog).noquote() << "Caches moved out of the preference file:" << moved.join(QStringLiteral(", "));
    for (const QString& key : moved)
        unawaited(LocalStorage(key).removeData());
}

QCoro::Task<QVariant> LocalCacheStore::read(QString name)
{
    return readContent(std::move(name), false);
}

QCoro::Task<QVariant> LocalCacheStore::readBytes(QString name)
{
    return readContent(std::move(name), true);
}

QVariant LocalCacheStore::contentNow(const QByteArray& key, bool textAsBytes)
{
    // A text is read straight into the buffer it is given in (one written in pieces is kept as its
    // bytes).
    SqliteStatement select = database().prepare(
        "SELECT rowid, typeof(content) = 'text', CASE WHEN typeof(content) = 'text' THEN 0 ELSE content END "
        "FROM local_caches WHERE name = ?1");
    QByteArray text;
    if (select.bind(1, key).step()) {
        if (select.columnIsNull(2))
            return QVariant();
        if (select.columnInt(1) == 0)
            return QVariant(qlonglong(select.columnInt(2)));
        text = database().readValueBytes(tableName, "content", select.columnInt(0));
    } else {
        SqliteStatement pieces = database().prepare("SELECT rowid FROM local_cache_texts WHERE name = ?1");
        if (!pieces.bind(1, key).step())
            return QVariant();
        text = database().readValueBytes(kPiecesTable, "content", pieces.columnInt(0));
    }
    return textAsBytes ? QVariant(text) : QVariant(QString::fromUtf8(text));
}

QCoro::Task<QVariant> LocalCacheStore::readContent(QString name, bool textAsBytes)
{
    const std::shared_ptr<LocalCacheStore> kept = shared_from_this(); // while this operation runs
    try {
        const QFuture<void> opened = m_opening.run([this] { return openAndMove(); });
        co_await opened;
        const QByteArray key = name.toUtf8();
        const QFuture<QVariant> read = m_worker.run([this, key, textAsBytes] { return contentNow(key, textAsBytes); });
        co_return co_await read;
    } catch (const std::exception& error) {
        logCacheFailure("Cache not read:", name, error);
        co_return QVariant();
    }
}

template <typename Result>
QCoro::Task<Result> LocalCacheStore::readBytesThen(QString name, std::function<Result(const QVariant&)> then)
{
    const std::shared_ptr<LocalCacheStore> kept = shared_from_this(); // while this operation runs
    bool opened = true;
    try {
        const QFuture<void> opening = m_opening.run([this] { return openAndMove(); });
        co_await opening;
    } catch (const std::exception& error) {
        logCacheFailure("Cache not read:", name, error);
        opened = false;
    }
    if (!opened)
        co_return then(QVariant());
    const QByteArray key = name.toUtf8();
    QFuture<QVariant> read = m_worker.run([this, key, name] {
        try {
            return contentNow(key, true);
        } catch (const std::exception& error) {
            logCacheFailure("Cache not read:", name, error);
            return QVariant();
        }
    });
    const QFuture<Result> made = read.then(&workPool(), [then](const QVariant& content) { return then(content); });
    co_return co_await made;
}

template QCoro::Task<ProductList> LocalCacheStore::readBytesThen<ProductList>(QString, std::function<ProductList(const QVariant&)>);

QCoro::Task<bool> LocalCacheStore::write(QString name, QVariant content)
{
    std::vector<std::pair<QString, QVariant>> contents;
    contents.emplace_back(std::move(name), std::move(content));
    return writeAll(std::move(contents));
}

QCoro::Task<bool> LocalCacheStore::writeAll(std::vector<std::pair<QString, QVariant>> contents)
{
    const std::shared_ptr<LocalCacheStore> kept = shared_from_this(); // while this operation runs
    QStringList names;
    for (const auto& entry : contents)
        names << entry.first;
    try {
        const QFuture<void> opened = m_opening.run([this] { return openAndMove(); });
        co_await opened;
        auto given = std::make_shared<std::vector<std::pair<QString, QVariant>>>(std::move(contents));
        const QFuture<bool> written = m_worker.run([this, given] {
            SqliteDatabase& db = database();
            SqliteTransaction transaction(db);
            const qint64 textBytes = writeRows(db, *given);
            transaction.commit();
            given->clear(); // the texts go as soon as they are written, on this thread
            emptyLogAfter(db, textBytes);
            return true;
        });
        co_return co_await written;
    } catch (const std::exception& error) {
        logCacheFailure("Cache not written:", names.join(QStringLiteral(", ")), error);
        co_return false;
    }
}

template <typename Result>
QCoro::Task<Result> LocalCacheStore::onTextRow(QString name, std::function<Result(SqliteDatabase&, const char*, qint64)> work,
                                               Result failed)
{
    const std::shared_ptr<LocalCacheStore> kept = shared_from_this(); // while this operation runs
    try {
        const QFuture<void> opened = m_opening.run([this] { return openAndMove(); });
        co_await opened;
        const QByteArray key = name.toUtf8();
        const QFuture<Result> done = m_worker.run([this, key, work, failed] {
            SqliteStatement select =
                database().prepare("SELECT rowid FROM local_caches WHERE name = ?1 AND typeof(content) = 'text'");
            if (select.bind(1, key).step())
                return work(database(), tableName, select.columnInt(0));
            SqliteStatement pieces = database().prepare("SELECT rowid FROM local_cache_texts WHERE name = ?1");
            if (pieces.bind(1, key).step())
                return work(database(), kPiecesTable, pieces.columnInt(0));
            return failed;
        });
        co_return co_await done;
    } catch (const std::exception& error) {
        logCacheFailure("Cache not read:", name, error);
        co_return failed;
    }
}

QCoro::Task<QVariant> LocalCacheStore::readRange(QString name, qint64 offset, qint64 length)
{
    const std::function<QVariant(SqliteDatabase&, const char*, qint64)> read = [offset, length](SqliteDatabase& db, const char* table,
                                                                                                qint64 row) {
        return QVariant(db.readValueBytes(table, "content", row, offset, length));
    };
    co_return co_await onTextRow(std::move(name), read, QVariant());
}

QCoro::Task<qint64> LocalCacheStore::sizeOf(QString name)
{
    const std::function<qint64(SqliteDatabase&, const char*, qint64)> measure = [](SqliteDatabase& db, const char* table, qint64 row) {
        return db.valueBytes(table, "content", row);
    };
    co_return co_await onTextRow(std::move(name), measure, qint64(-1));
}

QCoro::Task<bool> LocalCacheStore::writeInPieces(QString name, qint64 bytes, Pieces pieces,
                                                 std::vector<std::pair<QString, QVariant>> beside)
{
    const std::shared_ptr<LocalCacheStore> kept = shared_from_this(); // while this operation runs
    try {
        const QFuture<void> opened = m_opening.run([this] { return openAndMove(); });
        co_await opened;
        auto given = std::make_shared<std::vector<std::pair<QString, QVariant>>>(std::move(beside));
        const QByteArray key = name.toUtf8();
        const QFuture<bool> written = m_worker.run([this, key, bytes, pieces, given] {
            constexpr qsizetype kStep = 256 << 10; // written a quarter of a megabyte at a time
            SqliteDatabase& db = database();
            SqliteTransaction transaction(db);
            // The old row goes first, so that its pages are used again for the new one.
            db.prepare("DELETE FROM local_caches WHERE name = ?1").bind(1, key).run();
            db.prepare("DELETE FROM local_cache_texts WHERE name = ?1").bind(1, key).run();
            db.prepare("INSERT INTO local_cache_texts (name, saved_at, content) VALUES (?1, ?2, zeroblob(?3))")
                .bind(1, key)
                .bind(2, QDateTime::currentMSecsSinceEpoch())
                .bind(3, bytes)
                .run();
            const qint64 row = db.lastInsertRowId();
            qint64 at = 0;
            QByteArray step;
            step.reserve(kStep);
            const auto flush = [&] {
                if (step.isEmpty())
                    return;
                if (at + step.size() > bytes)
                    throw std::invalid_argument("the pieces make more than the length given");
                db.writeValueBytes(kPiecesTable, "content", row, at, step.constData(), step.size());
                at += step.size();
                step.resize(0);
            };
            pieces([&](std::string_view piece) {
                if (step.size() + qsizetype(piece.size()) > kStep)
                    flush();
                step.append(piece.data(), qsizetype(piece.size()));
                if (step.size() >= kStep)
                    flush();
            });
            flush();
            if (at != bytes)
                throw std::invalid_argument("the pieces make less than the length given");
            writeRows(db, *given);
            transaction.commit();
            given->clear();
            emptyLogAfter(db, bytes);
            return true;
        });
        co_return co_await written;
    } catch (const std::exception& error) {
        logCacheFailure("Cache not written:", name, error);
        co_return false;
    }
}

QCoro::Task<bool> LocalCacheStore::removeAllBut(QString kept)
{
    co_return co_await removeWhere("name <> ?1", kept, "Caches not removed, but");
}

QCoro::Task<bool> LocalCacheStore::remove(QString name)
{
    co_return co_await removeWhere("name = ?1", name, "Cache not removed:");
}

QCoro::Task<bool> LocalCacheStore::removeWhere(const char* condition, QString name, const char* failure)
{
    const std::shared_ptr<LocalCacheStore> kept = shared_from_this(); // while this operation runs
    try {
        const QFuture<void> opened = m_opening.run([this] { return openAndMove(); });
        co_await opened;
        const QByteArray key = name.toUtf8();
        const QFuture<bool> removed = m_worker.run([this, condition, key] {
            SqliteTransaction transaction(database());
            for (const char* table : {tableName, kPiecesTable})
                database().prepare(std::string("DELETE FROM ") + table + " WHERE " + condition).bind(1, key).run();
            transaction.commit();
            return true;
        });
        co_return co_await removed;
    } catch (const std::exception& error) {
        logCacheFailure(failure, name, error);
        co_return false;
    }
}
