/*
 * Stores queued sales by handing each database call to one worker thread and awaiting its future.
 * Every operation passes through init() first, which opens the file and then moves the sales still
 * held in the old preference, so no caller sees the table before that move was tried. JSON is
 * turned into text, and the creation time taken, before the work reaches the worker. Failures of
 * the worker's calls come back as exceptions at the co_await, except in the move at opening, which
 * logs them and lets the queue open.
 */
#include "app/data/offline_sales_queue_repository.h"

#include "app/data/legacy_offline_sales.h"
#include "app/data/local_storage.h"
#include "app/data/offline_sale_owner.h"
#include "app/data/offline_sales_queue_database.h"
#include "app/data/storage_keys.h"
#include "app/utils/app_log.h"
#include "app/utils/local_timestamp.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QStandardPaths>

#include <stdexcept>

namespace {

// A sale of the earlier scheme as it is queued and remembered: its JSON text without a queue id.
QByteArray legacyPayload(rec::Json sale)
{
    // A moved sale is recognised by the hash of this text, so an id left in it would make the same
    // sale look new.
    sale.erase("__queueId");
    return rec::dumpUtf8(sale);
}

} // namespace

OfflineSalesQueueRepository::Locations OfflineSalesQueueRepository::defaultLocations()
{
    const QString fileNameText = QString::fromLatin1(fileName);
    const QString localData = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    const QString localAppData = qEnvironmentVariable("LOCALAPPDATA").trimmed();

    Locations locations;
    if (localAppData.isEmpty()) {
        locations.folder = localData;
    } else {
        locations.folder = QDir(localAppData).filePath(QStringLiteral("Tessaly/Merchant/databases"));
        if (!localData.isEmpty())
            locations.olderCopies << QDir(localData).filePath(fileNameText);
    }
    // The executable's folder is known only while an application object exists.
    if (QCoreApplication::instance())
        locations.olderCopies << QDir(QCoreApplication::applicationDirPath()).filePath(fileNameText);
    return locations;
}

OfflineSalesQueueRepository& OfflineSalesQueueRepository::instance()
{
    // The locations are worked out once, at the first call; the application's names, which are
    // part of Qt's local data path, must be set before it.
    static OfflineSalesQueueRepository store(defaultLocations());
    return store;
}

OfflineSalesQueueRepository::OfflineSalesQueueRepository(Locations locations)
    : m_locations(std::move(locations))
{
}

// Defined here because the unique_ptr needs the complete database type to delete it, and the
// header only declares that type.
OfflineSalesQueueRepository::~OfflineSalesQueueRepository() = default;

QString OfflineSalesQueueRepository::databasePath() const
{
    // An empty folder must not reach QDir, which would take it for the working folder;
    // _initInternal() turns the empty path into an exception.
    if (m_locations.folder.isEmpty())
        return {};
    return QDir(m_locations.folder).filePath(QString::fromLatin1(fileName));
}

QCoro::Task<> OfflineSalesQueueRepository::init()
{
    const QFuture<void> opened = m_opening.run([this] { return _initInternal(); });
    co_await opened;
}

QCoro::Task<> OfflineSalesQueueRepository::_initInternal()
{
    const QString path = databasePath();
    if (path.isEmpty())
        throw std::runtime_error("no folder is known for the offline sale queue");
    const QStringList olderCopies = m_locations.olderCopies;
    // When the opening throws, the assignment is not reached and m_database stays as it was.
    const QFuture<void> opened =
        m_worker.run([this, path, olderCopies] { m_database = OfflineSalesQueueDatabase::open(path, olderCopies); });
    co_await opened;
    qCInfo(appLog).noquote() << "Offline sale queue opened:" << path;
    co_await _migrateLegacyIfNeeded();
}

// Runs as part of the opening, so it uses the worker directly: the public moveLegacySales() awaits
// init() and would wait for the very opening it belongs to.
QCoro::Task<> OfflineSalesQueueRepository::_migrateLegacyIfNeeded()
{
    const LocalStorage legacy(StorageKeys::offLineCashSales);
    const QVariant stored = co_await legacy.getData();
    if (stored.metaType().id() != QMetaType::QString)
        co_return;
    const auto sales = readLegacyOfflineSales(stored);
    if (!sales)
        co_return; // not a JSON array: the preference stays as it is
    std::vector<OfflineSalesQueueDatabase::LegacySale> moves;
    moves.reserve(sales->size());
    for (const rec::Json& sale : *sales)
        moves.push_back({legacyPayload(sale)});
    const QString createdAt = localIsoTimestampNow();
    try {
        const QFuture<void> moved = m_worker.run([this, moves, createdAt] { m_database->moveLegacySales(moves, createdAt); });
        co_await moved;
    } catch (const std::exception& error) {
        // Nothing was moved; the preference stays and the move is tried again at the next start.
        qWarning().noquote() << "Offline sale queue: the earlier queue could not be moved:" << error.what();
        co_return;
    }
    // The preference goes only after the move is committed. A stop between the two leaves the
    // sales in both places, and the remembered hashes keep the next start from queuing them twice.
    if (!co_await legacy.removeData())
        qWarning().noquote() << "Offline sale queue: the earlier queue was moved but stays in the preferences; "
                                "its sales are not queued again";
}

// Since init() has moved the preference's sales first, a sale also found there gets no row id
// here. On a new, empty queue, the sales A, A again and B with `queue` false give 1, nothing,
// nothing: the second A meets the hash just remembered.
QCoro::Task<std::vector<std::optional<qint64>>> OfflineSalesQueueRepository::moveLegacySales(std::vector<LegacySale> sales)
{
    std::vector<OfflineSalesQueueDatabase::LegacySale> moves;
    moves.reserve(sales.size());
    for (const LegacySale& entry : sales)
        moves.push_back({legacyPayload(entry.sale), entry.queue});
    const QString createdAt = localIsoTimestampNow();
    co_await init();
    const QFuture<std::vector<std::optional<qint64>>> moved =
        m_worker.run([this, moves, createdAt] { return m_database->moveLegacySales(moves, createdAt); });
    co_return co_await moved;
}

QCoro::Task<qint64> OfflineSalesQueueRepository::add(rec::Json payload)
{
    if (!payload.is_object())
        throw std::invalid_argument("a queued sale must be a JSON object");
    // The shop and seller live in columns of their own, not in the sale's text.
    const std::optional<QString> shop = OfflineSaleOwner::shopOf(payload);
    std::optional<QString> seller;
    // A seller is kept only beside a stamped shop; otherwise the column stays NULL, even when the
    // request names a shop.
    if (payload.contains(OfflineSaleOwner::shopKey) && payload.contains(OfflineSaleOwner::sellerKey))
        seller = rec::anyTextOr(rec::at(payload, OfflineSaleOwner::sellerKey));
    payload.erase(OfflineSaleOwner::shopKey);
    payload.erase(OfflineSaleOwner::sellerKey);
    const QByteArray text = rec::dumpUtf8(payload);
    // Taken before init(), so the row carries the time of the call and not that of a slow opening.
    const QString createdAt = localIsoTimestampNow();
    co_await init();
    const QFuture<qint64> inserted =
        m_worker.run([this, text, createdAt, shop, seller] { return m_database->insert(text, createdAt, shop, seller); });
    co_return co_await inserted;
}

QCoro::Task<std::vector<rec::Json>> OfflineSalesQueueRepository::getAll()
{
    co_await init();
    const QFuture<std::vector<rec::Json>> rows = m_worker.run([this] { return m_database->readAll(); });
    co_return co_await rows;
}

QCoro::Task<> OfflineSalesQueueRepository::removeById(qint64 id)
{
    co_await init();
    const QFuture<void> removed = m_worker.run([this, id] { m_database->remove(id); });
    co_await removed;
}
