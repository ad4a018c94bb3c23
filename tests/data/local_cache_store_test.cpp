/*
 * Drives the cache store against real files: caches live in a SQLite database of their own, while
 * the preferences stay in a small JSON file. The tests go in through OfflineDataManager,
 * PosCartManager or LocalCacheStore itself, wait for each coroutine with QCoro::waitFor, then look
 * at the outcome from outside, by file sizes, bytes written or a second database connection. The
 * stores are shared by the whole process, so a test reopens them to prove that a value comes from
 * disk and not from memory.
 */
#include "app/data/local_cache_store.h"

#include "app/data/local_storage.h"
#include "app/data/models/record.h"
#include "app/data/sqlite/sqlite_database.h"
#include "app/data/storage_keys.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/data/offline_data_manager.h"
#include "support/fixtures.h"
#include "support/log_capture.h"
#include "support/temp_store.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace {

// Enough products to pass the 10 MiB check below, which takes about 524 bytes of cache text for
// each of the 20000.
constexpr int kLargeCatalogue = 20000;
// 65536 bytes: room for the preferences and a cart, but far less than the large catalogue, so a
// file or a write that includes the catalogue cannot pass.
constexpr qint64 kFewKilobytes = 64 * 1024;

// Copies one fixture product and changes its id and name, so a count of 2 gives P-0 and P-1. The
// same arguments give an equal list each time, which the test of the unchanged cache relies on.
std::vector<ProductModel> catalogue(int count, const char* prefix = "P-")
{
    const rec::Json base = rec::parse(readFixture(QStringLiteral("pos/product.json")));
    std::vector<ProductModel> products;
    products.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        rec::Json map = base;
        map["productid"] = prefix + std::to_string(i);
        map["name"] = "Produit n°" + std::to_string(i) + " épicé à la crème";
        products.push_back(ProductModel::fromMap(map));
    }
    return products;
}

// A file that is missing or cannot be opened reads as empty, so a caller can poll for content
// before the file exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes this process handed to write() so far (Linux); -1 where the system does not say.
qint64 bytesWrittenByProcess()
{
    // A line such as "wchar: 12345" loses its six leading characters and the space, leaving 12345.
    // Without this file the text is empty, no line matches and the result is -1.
    for (const QByteArray& line : readFile(QStringLiteral("/proc/self/io")).split('\n')) {
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// SQLite changes this number for a connection when a different connection has committed to the
// database. Two values can be compared only if they come from the same open connection, and that
// connection's own commits do not show. Gives -1 if there is no row.
qint64 dataVersion(SqliteDatabase& db)
{
    SqliteStatement version = db.prepare("PRAGMA data_version");
    return version.step() ? version.columnInt(0) : -1;
}

} // namespace

class LocalCacheStoreTest : public TempStoreTest {
protected:
    QString preferenceFile() const { return QDir(storeDir()).filePath(QStringLiteral("preferences.json")); }

    // A preference file as an earlier version left it: the caches beside the preferences.
    void writeEarlierPreferenceFile(const QString& productCache)
    {
        // The product cache goes in as one string, as the other list caches do, while the sync
        // time is a number. The details of a package have a key made of the prefix and the
        // package's code.
        rec::Json file = rec::Json::object();
        file["appLanguage"] = "fr";
        file[StorageKeys::cachedProducts] = rec::toStd(productCache);
        file[StorageKeys::cachedCategories] = "[]";
        file[StorageKeys::cachedPackages] = R"([{"code":"PK-1","label":"Menu midi","productCount":3}])";
        file[std::string(StorageKeys::cachedPackageDetailsPrefix) + "PK-1"] = readFixture(QStringLiteral("pos/package_details.json")).toStdString();
        file[StorageKeys::lastSyncTimestamp] = 1709294400000;
        file[StorageKeys::todaySalesCacheV2] = "[]";
        file[StorageKeys::todaySalesCacheDateV2] = "2026-12-16";
        file[StorageKeys::winPrinterName] = "Caisse";
        QFile out(preferenceFile());
        // A failed ASSERT leaves this helper only, not the test that called it.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(rec::dumpUtf8(file));
        // Closed first, so that the buffered bytes are in the file when the store is opened on it
        // again.
        out.close();
        reopenStore();
    }
};

TEST_F(LocalCacheStoreTest, AnEarlierPreferenceFileHandsItsCachesOverOnceAndKeepsItsPreferences)
{
    const std::vector<ProductModel> products = catalogue(kLargeCatalogue);
    writeEarlierPreferenceFile(ProductModel::toCacheText(products));
    ASSERT_GT(QFileInfo(preferenceFile()).size(), 10 * 1024 * 1024) << "the file an earlier version grew";

    OfflineDataManager manager;
    EXPECT_EQ(QCoro::waitFor(manager.getSavedProducts()), products);
    ASSERT_EQ(QCoro::waitFor(manager.getSavedPackages()).size(), 1u);
    EXPECT_TRUE(QCoro::waitFor(manager.getSavedPackageDetails(QStringLiteral("PK-1"))));
    LocalCacheStore& caches = LocalCacheStore::instance();
    EXPECT_EQ(QCoro::waitFor(caches.read(StorageKeys::lastSyncTimestamp)), QVariant::fromValue<qlonglong>(1709294400000));
    EXPECT_EQ(QCoro::waitFor(caches.read(StorageKeys::todaySalesCacheDateV2)), QVariant(QStringLiteral("2026-12-16")));

    // The preference file keeps the preferences only.
    EXPECT_TRUE(waitUntil([&] { return QFileInfo(storeFile()).size() < kFewKilobytes; }));
    const rec::Json left = rec::parse(readFile(storeFile()));
    for (auto it = left.begin(); it != left.end(); ++it)
        EXPECT_FALSE(LocalCacheStore::isMovedPreferenceKey(QString::fromStdString(it.key()))) << it.key();
    EXPECT_EQ(QCoro::waitFor(LocalStorage(StorageKeys::winPrinterName).getData()), QVariant(QStringLiteral("Caisse")));
    EXPECT_EQ(QCoro::waitFor(LocalStorage("appLanguage").getData()), QVariant(QStringLiteral("fr")));

    // A restart reads them from their own file.
    reopenStore();
    // A new manager is used, so the list cannot come from anything the first one still holds.
    EXPECT_EQ(QCoro::waitFor(OfflineDataManager().getSavedProducts()).size(), size_t(kLargeCatalogue));

    // A copy of an older cache found again in the preferences (a removal that never reached the
    // disk) never replaces the newer one; it is only removed.
    writeEarlierPreferenceFile(ProductModel::toCacheText(catalogue(1, "OLD-")));
    // The old copy holds a single product, OLD-0, so a count of 1 here would mean that it had
    // replaced the newer cache.
    EXPECT_EQ(QCoro::waitFor(OfflineDataManager().getSavedProducts()).size(), size_t(kLargeCatalogue));
    EXPECT_TRUE(waitUntil([&] { return !rec::parse(readFile(storeFile())).contains(StorageKeys::cachedProducts); }));
}

TEST_F(LocalCacheStoreTest, ACartChangeBesideALargeCatalogueWritesAFewKilobytes)
{
    QCoro::waitFor(OfflineDataManager().saveProducts(catalogue(kLargeCatalogue)));
    PosCartManager manager;
    // Queued events and pending preference writes are finished before the counter is read;
    // otherwise their bytes would be charged to the cart change.
    QCoreApplication::processEvents();
    LocalStorage::waitForPendingWrites();
    const qint64 before = bytesWrittenByProcess();

    SaleProduct line;
    line.productId = QStringLiteral("P-17");
    line.name = QStringLiteral("Produit n°17");
    line.quantity = rec::Number(1);
    line.productAmount = 1500;
    manager.activeCart().addProduct(line);
    // Nothing returned by addProduct is awaited, so the file is polled until the product's id
    // turns up in it.
    ASSERT_TRUE(waitUntil([&] { return readFile(storeFile()).contains("P-17"); })) << "the cart is on disk";

    // The counter covers the whole process, hence the difference. Where the system gives no
    // counter, the size of the preference file stands for the cost of writing it once.
    const qint64 written = before >= 0 ? bytesWrittenByProcess() - before : QFileInfo(storeFile()).size();
    EXPECT_LT(written, kFewKilobytes) << "a cart change rewrote " << written << " bytes";
}

TEST_F(LocalCacheStoreTest, AnUnchangedCacheIsNotWrittenAndAnUnusableFolderLosesNothing)
{
    // The clock is fixed so that both saves of the same list happen at the same time; a later time
    // would itself be a change to store.
    OfflineDataManager manager([] { return qint64(1709294400000); });
    QCoro::waitFor(manager.saveProducts(catalogue(50)));
    // The observer is a second connection, as data_version does not report a connection's own
    // commits.
    SqliteDatabase observer = SqliteDatabase::open(LocalCacheStore::instance().databasePath(), SqliteDatabase::Mode::ReadOnly);
    const qint64 first = dataVersion(observer);
    QCoro::waitFor(manager.saveProducts(catalogue(50)));
    EXPECT_EQ(dataVersion(observer), first) << "the same list at the same time changes nothing on disk";
    // One product more must move the number, which proves that the observer does see the store's
    // writes and that the equality above means something.
    QCoro::waitFor(manager.saveProducts(catalogue(51)));
    EXPECT_NE(dataVersion(observer), first);
    EXPECT_FALSE(QCoro::waitFor(LocalCacheStore::instance().write(StorageKeys::cachedCategories, QVariant(true))))
        << "a cache holds a text or an integer";

    // A folder that cannot be made: reads give nothing, writes say they failed, one line each.
    QFile blocker(QDir(storeDir()).filePath(QStringLiteral("blocked")));
    // A plain file takes the name of the parent folder, so "blocked/caches" cannot be created
    // under it, whatever rights the user running the test has.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LocalCacheStore::openAt(QDir(storeDir()).filePath(QStringLiteral("blocked/caches")));
    // Capturing starts after the store is opened, so the two lines expected below belong to the
    // failed write and the failed read.
    LogCapture log;
    LocalCacheStore& caches = LocalCacheStore::instance();
    EXPECT_FALSE(QCoro::waitFor(caches.write(StorageKeys::cachedCategories, QStringLiteral("[]"))));
    EXPECT_FALSE(QCoro::waitFor(caches.read(StorageKeys::cachedCategories)).isValid());
    EXPECT_EQ(log.lines().size(), 2) << log.all().toStdString();
}

TEST_F(LocalCacheStoreTest, ATextIsReadAsItsBytesOrAsTextAndANewFileHasLargePages)
{
    LocalCacheStore& caches = LocalCacheStore::instance();
    // The accents take two bytes in UTF-8 and the emoji four (two UTF-16 units), so a wrong
    // conversion between text and bytes would show.
    const QString text = QStringLiteral(R"(["{\"name\":\"Thé glacé 🍋\"}"])");
    ASSERT_TRUE(QCoro::waitFor(caches.write(StorageKeys::cachedProducts, text)));
    ASSERT_TRUE(QCoro::waitFor(caches.write(StorageKeys::lastSyncTimestamp, QVariant::fromValue<qlonglong>(7))));

    const QVariant bytes = QCoro::waitFor(caches.readBytes(StorageKeys::cachedProducts));
    EXPECT_EQ(bytes.metaType().id(), QMetaType::QByteArray);
    EXPECT_EQ(bytes.toByteArray(), text.toUtf8());
    EXPECT_EQ(QCoro::waitFor(caches.read(StorageKeys::cachedProducts)), QVariant(text));
    // Only texts come back as bytes: an integer keeps its type here, and a cache that was not
    // written gives an invalid value.
    EXPECT_EQ(QCoro::waitFor(caches.readBytes(StorageKeys::lastSyncTimestamp)), QVariant::fromValue<qlonglong>(7));
    EXPECT_FALSE(QCoro::waitFor(caches.readBytes(StorageKeys::cachedPackages)).isValid());

    SqliteDatabase observer = SqliteDatabase::open(caches.databasePath(), SqliteDatabase::Mode::ReadOnly);
    // 65536 is the largest page size SQLite has; at that size 20 MiB of text fills about 320
    // pages.
    SqliteStatement pageSize = observer.prepare("PRAGMA page_size");
    ASSERT_TRUE(pageSize.step());
    EXPECT_EQ(pageSize.columnInt(0), 65536) << "a catalogue of megabytes is read in a few hundred pages";
}

TEST_F(LocalCacheStoreTest, LargeCachesWrittenDayAfterDayKeepTheFileAndItsLogNearTheirText)
{
    LocalCacheStore& caches = LocalCacheStore::instance();
    const QString path = caches.databasePath();
    qint64 largest = 0;
    for (int day = 0; day < 4; ++day) {
        // A day's sales of a few megabytes, each day another text, beside a catalogue.
        const QByteArray sales(3 * 1024 * 1024 + day * 200 * 1024, char('a' + day));
        // Alternates between 'k' and 'l', so each day's text differs from the day before and has
        // to be written again.
        const QString catalogueText(2 * 1024 * 1024, QChar(u'k' + day % 2));
        ASSERT_TRUE(QCoro::waitFor(caches.writeAll({{StorageKeys::todaySalesCacheV2, sales},
                                                    {StorageKeys::todaySalesCacheDateV2, QStringLiteral("2026-12-1%1").arg(day)}})));
        ASSERT_TRUE(QCoro::waitFor(caches.write(StorageKeys::cachedProducts, catalogueText)));
        // Both texts are ASCII, so their lengths are byte counts. Day 0 has 3 MiB + 2 MiB = 5 MiB,
        // which allows 7.5 MiB for the database and its log together.
        const qint64 text = sales.size() + catalogueText.size();
        // Keeps the largest size of all days so far, so a peak on an early day still counts on
        // later ones. A log file that does not exist adds 0.
        largest = std::max(largest, QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size());
        EXPECT_LE(QFileInfo(path + QStringLiteral("-wal")).size(), 4 * 1024 * 1024) << "day " << day;
        EXPECT_LE(double(largest), 1.5 * double(text)) << "day " << day << ": the file keeps old texts beside the new";
    }
    // 'd' is the letter of day 3: the last text written is the one read.
    EXPECT_EQ(QCoro::waitFor(caches.readBytes(StorageKeys::todaySalesCacheV2)).toByteArray().front(), 'd');
}

TEST_F(LocalCacheStoreTest, CachesWrittenTogetherAreAllWrittenOrNone)
{
    LocalCacheStore& caches = LocalCacheStore::instance();
    ASSERT_TRUE(QCoro::waitFor(caches.writeAll({{StorageKeys::todaySalesCacheV2, QStringLiteral("[1]")},
                                                {StorageKeys::todaySalesCacheDateV2, QStringLiteral("2026-12-15")}})));
    LogCapture log;
    // The valid list comes first and the refused boolean second, so a store writing one entry at a
    // time would already have replaced "[1]" when it met the bad value.
    EXPECT_FALSE(QCoro::waitFor(caches.writeAll({{StorageKeys::todaySalesCacheV2, QStringLiteral("[2]")},
                                                 {StorageKeys::todaySalesCacheDateV2, QVariant(true)}})));
    EXPECT_EQ(QCoro::waitFor(caches.read(StorageKeys::todaySalesCacheV2)), QVariant(QStringLiteral("[1]")))
        << "the list is not kept under a day it is not of";
    EXPECT_EQ(QCoro::waitFor(caches.read(StorageKeys::todaySalesCacheDateV2)), QVariant(QStringLiteral("2026-12-15")));
    EXPECT_EQ(log.lines().size(), 1) << log.all().toStdString();
}
