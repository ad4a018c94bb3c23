#include "app/data/offline_sales_queue_database.h"

#include "app/data/offline_sale_owner.h"
#include "platform/private_folder.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <stdexcept>

namespace {

// 1: id, payload, created_at. 2: and the shop and seller each sale was made under.
constexpr int kSchemaVersion = 2;
constexpr int kBusyTimeoutMs = 5000;
constexpr const char* kQueueIdKey = "__queueId";

constexpr const char* kCreateTable = "CREATE TABLE offline_sales_queue ("
                                     "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                     "payload TEXT NOT NULL, "
                                     "created_at TEXT NOT NULL, "
                                     "shop TEXT, "
                                     "seller TEXT)";

// The columns of the first schema; a later one only adds after them.
const QStringList& firstColumns()
{
    static const QStringList columns{QStringLiteral("id"), QStringLiteral("payload"), QStringLiteral("created_at")};
    return columns;
}

QByteArray utf8OrNull(const std::optional<QString>& text)
{
    return text ? text->toUtf8() : QByteArray();
}

// The shop a stored payload's request names, for a row stored before rows kept their shop.
std::optional<QString> shopNamedByPayload(const QByteArray& payloadJson)
{
    try {
        return OfflineSaleOwner::shopNamedBy(rec::parse(payloadJson));
    } catch (const rec::FormatError&) {
        return std::nullopt;
    }
}

QString normalisedPath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// True when the file is a readable SQLite database whose queue table has the expected columns.
bool holdsQueueTable(SqliteDatabase& db)
{
    SqliteStatement columns = db.prepare("PRAGMA table_info(offline_sales_queue)");
    QStringList names;
    while (columns.step())
        names << QString::fromUtf8(columns.columnText(1));
    if (names.mid(0, firstColumns().size()) != firstColumns())
        return false;
    SqliteStatement check = db.prepare("PRAGMA quick_check");
    return check.step() && check.columnText(0) == "ok";
}

void removeWithCompanions(const QString& path)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// Copies an older queue file to `target` through SQLite's own backup (so that a file in
// write-ahead-log mode is copied whole), first to a side file that is renamed into place only
// when complete. Returns false, leaving `target` absent, when the copy is refused or fails.
bool takeOverOlderCopy(const QString& older, const QString& target)
{
    const QString part = target + QStringLiteral(".part");
    try {
        SqliteDatabase source = SqliteDatabase::open(older, SqliteDatabase::Mode::ReadOnly);
        if (!holdsQueueTable(source)) {
            qWarning().noquote() << "Offline sale queue: the older file" << older
                                 << "holds no readable queue table; it is not taken over";
            return false;
        }
        removeWithCompanions(part);
        {
            SqliteDatabase copy = SqliteDatabase::open(part, SqliteDatabase::Mode::ReadWriteCreate);
            copy.restoreFrom(source);
            copy.exec("PRAGMA journal_mode = DELETE");
        }
        if (!QFile::rename(part, target))
            throw std::runtime_error("the copy could not be moved into place");
        return true;
    } catch (const std::exception& error) {
        qWarning().noquote() << "Offline sale queue: the older file" << older << "could not be taken over:"
                             << error.what();
        removeWithCompanions(part);
        return false;
    }
}

void takeOverFirstOlderCopy(const QString& target, const QStringList& olderCopies)
{
    const QString normalisedTarget = normalisedPath(target);
    for (const QString& older : olderCopies) {
        if (normalisedPath(older) == normalisedTarget || !QFileInfo(older).isFile())
            continue;
        // Only the first older file found is considered, as an earlier version would have used it.
        takeOverOlderCopy(older, target);
        return;
    }
}

// Rows queued before the queue kept each sale's shop keep their content; their shop is the one
// their own request names (the shop of the session that made the sale), none when it names none.
// Their seller is not known.
void addOwnerColumns(SqliteDatabase& db)
{
    db.exec("ALTER TABLE offline_sales_queue ADD COLUMN shop TEXT");
    db.exec("ALTER TABLE offline_sales_queue ADD COLUMN seller TEXT");
    std::vector<std::pair<qint64, QString>> named;
    {
        SqliteStatement rows = db.prepare("SELECT id, payload FROM offline_sales_queue");
        while (rows.step()) {
            if (!rows.columnIsText(1))
                continue;
            if (const std::optional<QString> shop = shopNamedByPayload(rows.columnText(1)))
                named.emplace_back(rows.columnInt(0), *shop);
        }
    }
    SqliteStatement update = db.prepare("UPDATE offline_sales_queue SET shop = ?2 WHERE id = ?1");
    for (const auto& row : named)
        update.restart().bind(1, row.first).bind(2, row.second.toUtf8()).run();
}

void setUpSchema(SqliteDatabase& db)
{
    SqliteTransaction transaction(db);
    const int version = db.userVersion();
    if (version == 0) {
        db.exec(kCreateTable);
        db.setUserVersion(kSchemaVersion);
    } else if (version == 1) {
        addOwnerColumns(db);
        db.setUserVersion(kSchemaVersion);
    }
    transaction.commit();
}

// The sales moved in from the earlier storage scheme, by the SHA-256 of their JSON text, so that
// none is queued again while the earlier store still holds it.
void setUpLegacyMovedTable(SqliteDatabase& db)
{
    db.exec("CREATE TABLE IF NOT EXISTS legacy_moved_sales ("
            "content_hash TEXT PRIMARY KEY NOT NULL, "
            "moved_at TEXT NOT NULL) WITHOUT ROWID");
}

QByteArray contentHash(const QByteArray& payloadJson)
{
    return QCryptographicHash::hash(payloadJson, QCryptographicHash::Sha256).toHex();
}

// Takes the group's and the others' access away; the owner's stays as it is.
bool takeAccessFromOthers(const QString& path)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    return !(permissions & others) || QFile::setPermissions(path, permissions & ~others);
}

// The queue holds the merchant's sales: its folder and files are kept from other users.
void keepOwnerOnly(const QString& folder, const QString& path)
{
    bool limited = takeAccessFromOthers(folder);
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        const QString file = path + QLatin1String(suffix);
        if (QFileInfo::exists(file))
            limited = takeAccessFromOthers(file) && limited;
    }
    if (!limited)
        qWarning().noquote() << "Offline sale queue: access to" << folder << "could not be limited to its owner";
}

// A file or folder that cannot be written is named, rather than SQLite's "readonly database".
[[noreturn]] void rethrowNamingTheFolder(const QString& folder, const QString& path)
{
    const QFileInfo folderInfo(folder);
    const QFileInfo fileInfo(path);
    if (!folderInfo.isWritable())
        throw std::runtime_error("the folder of the offline sale queue is not writable: " + folder.toStdString());
    if (fileInfo.exists() && !fileInfo.isWritable())
        throw std::runtime_error("the offline sale queue file is not writable: " + path.toStdString());
    throw;
}

} // namespace

std::unique_ptr<OfflineSalesQueueDatabase> OfflineSalesQueueDatabase::open(const QString& path,
                                                                           const QStringList& olderCopies)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!platform::makePrivateFolder(folder))
        throw std::runtime_error("the folder of the offline sale queue cannot be created: " + folder.toStdString());
    if (!QFileInfo::exists(path))
        takeOverFirstOlderCopy(path, olderCopies);

    try {
        SqliteDatabase db = SqliteDatabase::open(path, SqliteDatabase::Mode::ReadWriteCreate);
        // Before the write-ahead log is made: SQLite gives it the mode of the database file.
        keepOwnerOnly(folder, path);
        sqlite3_busy_timeout(db.handle(), kBusyTimeoutMs);
        db.exec("PRAGMA journal_mode = WAL");
        db.exec("PRAGMA synchronous = FULL");
        setUpSchema(db);
        setUpLegacyMovedTable(db);
        keepOwnerOnly(folder, path);
        return std::unique_ptr<OfflineSalesQueueDatabase>(new OfflineSalesQueueDatabase(std::move(db)));
    } catch (const SqliteError&) {
        rethrowNamingTheFolder(folder, path);
    }
}

OfflineSalesQueueDatabase::OfflineSalesQueueDatabase(SqliteDatabase db)
    : m_db(std::move(db))
    , m_insert(m_db.prepare("INSERT OR ABORT INTO offline_sales_queue (payload, created_at, shop, seller) "
                            "VALUES (?1, ?2, ?3, ?4)"))
    , m_findPayload(m_db.prepare("SELECT 1 FROM offline_sales_queue WHERE payload = ?1 LIMIT 1"))
    , m_findMoved(m_db.prepare("SELECT 1 FROM legacy_moved_sales WHERE content_hash = ?1"))
    , m_rememberMoved(m_db.prepare("INSERT INTO legacy_moved_sales (content_hash, moved_at) VALUES (?1, ?2)"))
    , m_selectAll(m_db.prepare("SELECT id, payload, created_at, shop, seller FROM offline_sales_queue ORDER BY id ASC"))
    , m_delete(m_db.prepare("DELETE FROM offline_sales_queue WHERE id = ?1"))
{
}

qint64 OfflineSalesQueueDatabase::insert(const QByteArray& payloadJson, const QString& createdAt,
                                         const std::optional<QString>& shop, const std::optional<QString>& seller)
{
    m_insert.restart().bind(1, payloadJson).bind(2, createdAt.toUtf8());
    if (shop)
        m_insert.bind(3, utf8OrNull(shop));
    if (seller)
        m_insert.bind(4, utf8OrNull(seller));
    m_insert.run();
    return m_db.lastInsertRowId();
}

std::vector<std::optional<qint64>> OfflineSalesQueueDatabase::moveLegacySales(const std::vector<LegacySale>& sales,
                                                                              const QString& createdAt)
{
    const QByteArray created = createdAt.toUtf8();
    std::vector<std::optional<qint64>> rowIds;
    SqliteTransaction transaction(m_db);
    for (const LegacySale& sale : sales) {
        const QByteArray hash = contentHash(sale.payloadJson);
        const bool movedBefore = m_findMoved.restart().bind(1, hash).step();
        m_findMoved.restart();
        if (movedBefore) {
            rowIds.emplace_back();
            continue;
        }
        const bool queued = !sale.queue || m_findPayload.restart().bind(1, sale.payloadJson).step();
        m_findPayload.restart();
        if (queued) {
            rowIds.emplace_back();
        } else {
            m_insert.restart().bind(1, sale.payloadJson).bind(2, created);
            if (const std::optional<QString> shop = shopNamedByPayload(sale.payloadJson))
                m_insert.bind(3, shop->toUtf8());
            m_insert.run();
            rowIds.emplace_back(m_db.lastInsertRowId());
        }
        m_rememberMoved.restart().bind(1, hash).bind(2, created).run();
    }
    transaction.commit();
    return rowIds;
}

std::vector<rec::Json> OfflineSalesQueueDatabase::readAll()
{
    std::vector<rec::Json> entries;
    m_selectAll.restart();
    while (m_selectAll.step()) {
        const qint64 id = m_selectAll.columnInt(0);
        rec::Json payload;
        if (m_selectAll.columnIsText(1)) {
            try {
                payload = rec::parse(m_selectAll.columnText(1));
            } catch (const rec::FormatError&) {
            }
        }
        if (!payload.is_object()) {
            qWarning().noquote() << QStringLiteral("Offline sale queue: row %1 is skipped, its payload is not the JSON "
                                                   "text of an object; the row is kept")
                                        .arg(id);
            continue;
        }
        payload[kQueueIdKey] = id;
        if (!m_selectAll.columnIsNull(3))
            payload[OfflineSaleOwner::shopKey] = m_selectAll.columnText(3).toStdString();
        if (!m_selectAll.columnIsNull(4))
            payload[OfflineSaleOwner::sellerKey] = m_selectAll.columnText(4).toStdString();
        entries.push_back(std::move(payload));
    }
    m_selectAll.restart();
    return entries;
}

void OfflineSalesQueueDatabase::remove(qint64 id)
{
    m_delete.restart().bind(1, id).run();
}
