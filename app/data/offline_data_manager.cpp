#include "app/data/offline_data_manager.h"

#include "app/data/cache_write_turn.h"
#include "app/data/local_cache_store.h"
#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/utils/pool_job.h"
#include "app/data/models/pos/product_name_order.h"
#include "platform/freed_memory.h"

#include <QDateTime>
#include <QDebug>
#include <QFuture>

#include <qcoro/qcorofuture.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace {

// The widest instant a date can hold: 100 000 000 days either side of the epoch.
constexpr qint64 kLatestRepresentableMs = 8'640'000'000'000'000;
constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
constexpr const char* kProductsNotRead = "Erreur lors de la récupération des produits: ";

void logFailure(const char* prefix, const std::exception& error)
{
    qDebug().noquote() << QString::fromUtf8(prefix) + QString::fromUtf8(error.what());
}

[[noreturn]] void throwNotAText(const QVariant& value)
{
    throw rec::TypeError(std::string("the cache holds a ") + (value.typeName() ? value.typeName() : "value")
                         + ", not a text");
}

QString storedText(const QVariant& value)
{
    if (value.metaType().id() != QMetaType::QString)
        throwNotAText(value);
    return value.toString();
}

// A text read by LocalCacheStore::readBytes().
QByteArray storedBytes(const QVariant& value)
{
    if (value.metaType().id() != QMetaType::QByteArray)
        throwNotAText(value);
    return value.toByteArray();
}

// The records of a list cache's text, kept as UTF-8: the catalogue reads the bytes as they are.
template <typename Record>
std::vector<Record> recordsOfCacheText(const QByteArray& utf8)
{
    if constexpr (std::is_same_v<Record, ProductModel>)
        return ProductModel::fromCacheText(utf8);
    else
        return Record::fromCacheText(QString::fromUtf8(utf8));
}

// A list cache's text as it is kept (UTF-8); none when nothing is stored. Throws when the cache
// holds something else than a text.
QCoro::Task<std::optional<QByteArray>> storedCacheText(const char* key)
{
    const QVariant stored = co_await LocalCacheStore::instance().readBytes(QString::fromLatin1(key));
    if (!stored.isValid())
        co_return std::nullopt;
    co_return storedBytes(stored);
}

// Reads one list cache: nothing stored gives the empty list; anything unreadable gives the
// empty list and one line, never a part of the list.
template <typename Record>
QCoro::Task<std::vector<Record>> readListCache(const char* key, const char* failurePrefix)
{
    try {
        const std::optional<QByteArray> text = co_await storedCacheText(key);
        if (!text)
            co_return std::vector<Record>();
        // A catalogue of many thousand products takes longer than a frame to read, or to copy.
        const QFuture<std::shared_ptr<std::vector<Record>>> read =
            inBackgroundHeld([text] { return recordsOfCacheText<Record>(*text); });
        co_return std::move(*co_await read);
    } catch (const std::exception& error) {
        logFailure(failurePrefix, error);
        co_return std::vector<Record>();
    }
}

template <typename Record>
QCoro::Task<> writeListCache(const char* key, const std::vector<Record>& records, qint64 now, const char* failurePrefix)
{
    const CacheWriteTurn turn(key);
    try {
        const std::vector<Record>* list = &records; // kept by the caller until the text is made
        // What making the text of many thousand records freed on the way goes back to the system
        // at once, not at the next sign-out: the catalogue is saved at each sign-in.
        const QFuture<QString> made = inBackground([list] {
            QString text = Record::toCacheText(*list);
            platform::returnFreedMemory();
            return text;
        });
        const QString text = co_await made;
        if (!turn.isCurrent())
            co_return; // a later write of this list, or another shop's sign-in, came meanwhile
        // The list and its time in one transaction.
        std::vector<std::pair<QString, QVariant>> contents;
        contents.emplace_back(QString::fromLatin1(key), text);
        contents.emplace_back(QString::fromLatin1(StorageKeys::lastSyncTimestamp), QVariant::fromValue<qlonglong>(now));
        co_await LocalCacheStore::instance().writeAll(std::move(contents));
    } catch (const std::exception& error) {
        logFailure(failurePrefix, error);
    }
}

} // namespace

OfflineDataManager::OfflineDataManager(Clock clock)
    : m_clock(std::move(clock))
{
}

qint64 OfflineDataManager::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

QString OfflineDataManager::packageDetailsKey(const QString& code)
{
    return QString::fromLatin1(StorageKeys::cachedPackageDetailsPrefix) + code;
}

QCoro::Task<> OfflineDataManager::saveProducts(std::vector<ProductModel> products)
{
    return saveProducts(makeProductList(std::move(products)));
}

QCoro::Task<> OfflineDataManager::saveProducts(ProductList products)
{
    // products, held by this call, keeps the list until the text is made.
    co_await writeListCache(StorageKeys::cachedProducts, *products, now(),
                            "Erreur lors de la sauvegarde des produits: ");
}

QCoro::Task<std::vector<ProductModel>> OfflineDataManager::getSavedProducts()
{
    co_return co_await readListCache<ProductModel>(StorageKeys::cachedProducts, kProductsNotRead);
}

QCoro::Task<ProductList> OfflineDataManager::getSavedProductsByName()
{
    try {
        // Decoded on the pool as soon as it is read: the UI thread is often still making the main
        // screen then.
        std::function<ProductList(const QVariant&)> decode = [](const QVariant& stored) {
            if (!stored.isValid())
                return makeProductList({});
            ProductList products = makeProductList(productsSortedByLowerName(ProductModel::fromCacheTextInParts(storedBytes(stored))));
            // What the decoding freed on every pool thread (each part's texts and fields) goes back
            // to the system once all the parts are done, in a job of its own: the grid does not wait.
            workPool().start([] { platform::returnFreedMemory(); });
            return products;
        };
        QCoro::Task<ProductList> reading =
            LocalCacheStore::instance().readBytesThen(QString::fromLatin1(StorageKeys::cachedProducts), std::move(decode));
        co_return co_await std::move(reading);
    } catch (const std::exception& error) {
        logFailure(kProductsNotRead, error);
        co_return makeProductList({});
    }
}

QCoro::Task<> OfflineDataManager::savePackages(std::vector<PackageSummary> packages)
{
    co_await writeListCache(StorageKeys::cachedPackages, packages, now(),
                            "Erreur lors de la sauvegarde des packages: ");
}

QCoro::Task<std::vector<PackageSummary>> OfflineDataManager::getSavedPackages()
{
    co_return co_await readListCache<PackageSummary>(StorageKeys::cachedPackages,
                                                     "Erreur lors de la récupération des packages: ");
}

QCoro::Task<> OfflineDataManager::saveCategories(std::vector<ProductCategoryModel> categories)
{
    co_await writeListCache(StorageKeys::cachedCategories, categories, now(),
                            "Erreur lors de la sauvegarde des catégories: ");
}

QCoro::Task<std::vector<ProductCategoryModel>> OfflineDataManager::getSavedCategories()
{
    co_return co_await readListCache<ProductCategoryModel>(StorageKeys::cachedCategories,
                                                           "Erreur lors de la récupération des catégories: ");
}

QCoro::Task<> OfflineDataManager::savePackageDetails(QString code, PackageDetails details)
{
    try {
        const QString text = PackageDetails::toCacheText(details);
        co_await LocalCacheStore::instance().write(packageDetailsKey(code), text);
    } catch (const std::exception& error) {
        logFailure("Erreur lors de la sauvegarde des détails du package: ", error);
    }
}

QCoro::Task<std::optional<PackageDetails>> OfflineDataManager::getSavedPackageDetails(QString code)
{
    try {
        const QVariant stored = co_await LocalCacheStore::instance().read(packageDetailsKey(code));
        if (!stored.isValid())
            co_return std::nullopt;
        co_return PackageDetails::fromCacheText(storedText(stored));
    } catch (const std::exception& error) {
        logFailure("Erreur lors de la récupération des détails du package: ", error);
        co_return std::nullopt;
    }
}

QCoro::Task<> OfflineDataManager::keepCachesFor(QString account)
{
    if (account.isEmpty())
        co_return;
    const QString ownerKey = QStringLiteral("caches_account");
    LocalCacheStore& store = LocalCacheStore::instance();
    const QVariant owner = co_await store.read(ownerKey);
    if (owner.isValid() && owner.toString() != account) {
        CacheWriteTurn::cachesGoToAnotherShop();
        const bool removed = co_await store.removeAllBut(ownerKey);
        if (!removed)
            co_return; // the earlier shop stays noted: the next sign-in tries again
    }
    co_await store.write(ownerKey, account);
}

QCoro::Task<> OfflineDataManager::saveOfflineLoginTimestamp()
{
    try {
        co_await LocalStorage(StorageKeys::offlineLoginTimestamp).setData(QVariant::fromValue<qlonglong>(now()));
    } catch (const std::exception& error) {
        logFailure("Erreur lors de la sauvegarde du timestamp offline: ", error);
    }
}

QCoro::Task<> OfflineDataManager::clearOfflineLoginTimestamp()
{
    try {
        co_await LocalStorage(StorageKeys::offlineLoginTimestamp).removeData();
    } catch (const std::exception& error) {
        logFailure("Erreur lors de l'effacement du timestamp offline: ", error);
    }
}

QCoro::Task<bool> OfflineDataManager::isOfflineSessionExpired()
{
    try {
        const QVariant stored = co_await LocalStorage(StorageKeys::offlineLoginTimestamp).getData();
        if (!stored.isValid())
            co_return true; // no online sign-in to run from: no offline sign-in
        const int kind = stored.metaType().id();
        if (kind != QMetaType::LongLong && kind != QMetaType::Int)
            throw rec::TypeError(std::string("the offline sign-in time is a ") + stored.typeName() + ", not an integer");
        const qint64 stamp = stored.toLongLong();
        if (stamp > kLatestRepresentableMs || stamp < -kLatestRepresentableMs)
            throw std::out_of_range("the offline sign-in time lies outside the range of dates");
        const qint64 wholeDays = (now() - stamp) / kDayMs; // truncated toward zero
        co_return wholeDays >= offlineWindowDays;
    } catch (const std::exception& error) {
        logFailure("Erreur lors de la vérification de l'expiration offline: ", error);
        co_return true; // a stamp that cannot be read cannot open the offline window
    }
}
