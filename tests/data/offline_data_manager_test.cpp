/*
 * Checks what a till keeps for working offline: the sign-in stamp with its seven-day window, and
 * the cached products, packages, categories and package details. Managers are built with a fixed
 * clock, and what they save is also read straight from the stores, so the kept form is tested
 * along with the result. Saving a list stamps the sync as well; a damaged cache gives an empty
 * result and a log line instead of an exception. The later tests cover order in time: a change of
 * shop clears the caches, and a slow write must not overwrite one begun after it.
 */
#include "app/data/offline_data_manager.h"

#include "app/data/local_cache_store.h"
#include "app/data/local_storage.h"
#include "app/data/models/record.h"
#include "app/data/storage_keys.h"
#include "support/fixtures.h"
#include "support/log_capture.h"
#include "support/temp_store.h"

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// 2024-03-01T12:00:00Z
constexpr qint64 kNow = 1'709'294'400'000;
constexpr qint64 kHour = 60LL * 60 * 1000;
constexpr qint64 kDay = 24 * kHour;

// The clock is captured by value, so a manager stays at one instant. Tests move time forward by
// making another manager, which works because the data lies in the shared stores and not in the
// manager.
OfflineDataManager managerAt(qint64 now)
{
    return OfflineDataManager([now] { return now; });
}

// Caches live in the local cache store, the sign-in stamp in the preferences.
QVariant stored(const QString& key)
{
    // The store itself says which keys it holds. Choosing the wrong one would find nothing, which
    // looks the same as a value that was never saved.
    if (LocalCacheStore::isMovedPreferenceKey(key))
        return QCoro::waitFor(LocalCacheStore::instance().read(key));
    return QCoro::waitFor(LocalStorage(key).getData());
}

// Must pick the store by the same rule as stored(), so that a value planted here is found by the
// manager.
void store(const QString& key, const QVariant& value)
{
    if (LocalCacheStore::isMovedPreferenceKey(key))
        QCoro::waitFor(LocalCacheStore::instance().write(key, value));
    else
        QCoro::waitFor(LocalStorage(key).setData(value));
}

ProductModel product(const char* id)
{
    // Starts from a complete product and changes the id alone, so products made here differ just
    // where a test needs to tell them apart.
    rec::Json map = rec::parse(readFixture(QStringLiteral("pos/product.json")));
    map["productid"] = id;
    return ProductModel::fromMap(map);
}

PackageSummary package(const char* code)
{
    return PackageSummary::fromJson(rec::Json{{"code", code},
                                              {"label", "Menu"},
                                              {"dateCreation", "2024-03-01T14:05:00.000"},
                                              {"dateUpdate", "2024-03-02T09:30:15.250"},
                                              {"productCount", 2}});
}

ProductCategoryModel category()
{
    return ProductCategoryModel::fromMap(rec::parse(readFixture(QStringLiteral("pos/category_tree.json"))));
}

const QString kExpiryLine = QStringLiteral("Erreur lors de la vérification de l'expiration offline: ");

} // namespace

// Each test gets its own fixture object, and several of them rely on starting with nothing stored.
class OfflineDataManagerTest : public TempStoreTest {};

TEST_F(OfflineDataManagerTest, OfflineSignInWindowRunsSevenWholeDaysFromTheStamp)
{
    struct Case {
        const char* name;
        QVariant stamp; // invalid: nothing stored
        bool expired;
        bool logged;
    };
    // The window is open while less than 7 days have passed: 6 days 23 hours is 167 of 168 hours,
    // and 1 ms short still counts, but exactly 7 days does not. A stamp in the future counts as
    // not expired. A stamp of the wrong kind or outside the range of dates counts as expired and
    // is logged, whereas having no stamp is normal and stays silent.
    const std::vector<Case> cases = {
        {"no stamp: no offline sign-in", QVariant(), true, false},
        {"6 days 23 hours ago", QVariant::fromValue<qlonglong>(kNow - 6 * kDay - 23 * kHour), false, false},
        {"1 ms short of 7 days", QVariant::fromValue<qlonglong>(kNow - 7 * kDay + 1), false, false},
        {"exactly 7 days ago", QVariant::fromValue<qlonglong>(kNow - 7 * kDay), true, false},
        {"30 days ago", QVariant::fromValue<qlonglong>(kNow - 30 * kDay), true, false},
        {"in the future (clock set back)", QVariant::fromValue<qlonglong>(kNow + kHour), false, false},
        {"a text instead of an integer", QVariant(QString::number(kNow)), true, true},
        {"a real instead of an integer", QVariant(double(kNow)), true, true},
        {"outside the range of dates", QVariant::fromValue<qlonglong>(9'000'000'000'000'000), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one store, so the case without a stamp removes the key explicitly
        // instead of relying on the order of the table.
        if (c.stamp.isValid())
            store(StorageKeys::offlineLoginTimestamp, c.stamp);
        else
            QCoro::waitFor(LocalStorage(StorageKeys::offlineLoginTimestamp).removeData());
        // Starts after the stamp is placed, so the lines seen are those of the check itself.
        LogCapture log;
        EXPECT_EQ(QCoro::waitFor(managerAt(kNow).isOfflineSessionExpired()), c.expired);
        EXPECT_EQ(log.contains(kExpiryLine), c.logged) << log.all().toStdString();
    }
}

TEST_F(OfflineDataManagerTest, TheStampIsNowInMillisecondsAndClearingEndsTheWindow)
{
    QCoro::waitFor(managerAt(kNow).saveOfflineLoginTimestamp());
    EXPECT_EQ(stored(StorageKeys::offlineLoginTimestamp), QVariant::fromValue<qlonglong>(kNow));
    // The second manager sits six days later and reads the stamp the first one saved.
    EXPECT_FALSE(QCoro::waitFor(managerAt(kNow + 6 * kDay).isOfflineSessionExpired()));
    QCoro::waitFor(managerAt(kNow).clearOfflineLoginTimestamp());
    // Clearing removes the key, and with no stamp the session counts as expired even at the very
    // moment of the sign-in.
    EXPECT_FALSE(stored(StorageKeys::offlineLoginTimestamp).isValid());
    EXPECT_TRUE(QCoro::waitFor(managerAt(kNow).isOfflineSessionExpired()));
}

TEST_F(OfflineDataManagerTest, ListCachesComeBackInOrderAndStampTheSync)
{
    OfflineDataManager manager = managerAt(kNow);
    LogCapture log;
    EXPECT_TRUE(QCoro::waitFor(manager.getSavedProducts()).empty());
    EXPECT_TRUE(log.lines().isEmpty()) << "nothing stored is not a failure";

    const std::vector<ProductModel> products = {product("P-1"), product("P-2")};
    QCoro::waitFor(manager.saveProducts(products));
    EXPECT_EQ(QCoro::waitFor(manager.getSavedProducts()), products);
    // Looks at the raw cache: the outer array holds texts that are themselves JSON, so a reader
    // has to parse twice.
    const rec::Json productCache = rec::parse(stored(StorageKeys::cachedProducts).toString());
    ASSERT_TRUE(productCache.is_array() && productCache.size() == 2);
    EXPECT_TRUE(productCache[0].is_string()) << "each product is kept as its own JSON text";

    // The codes are out of order on purpose; a cache that sorted by code would give PK-1 first and
    // fail.
    const std::vector<PackageSummary> packages = {package("PK-2"), package("PK-1")};
    QCoro::waitFor(manager.savePackages(packages));
    const std::vector<PackageSummary> readPackages = QCoro::waitFor(manager.getSavedPackages());
    ASSERT_EQ(readPackages.size(), 2u);
    EXPECT_EQ(readPackages[0].toJson(), packages[0].toJson());
    EXPECT_EQ(readPackages[1].toJson(), packages[1].toJson());

    QCoro::waitFor(manager.saveCategories({category()}));
    EXPECT_EQ(QCoro::waitFor(manager.getSavedCategories()), std::vector<ProductCategoryModel>{category()});

    // An empty list is a real result and replaces the old one as "[]". The clock is 5 ms further
    // on, so the stamp checked below can only come from this last save.
    QCoro::waitFor(managerAt(kNow + 5).saveCategories({}));
    EXPECT_EQ(stored(StorageKeys::cachedCategories).toString(), QStringLiteral("[]"));
    EXPECT_EQ(stored(StorageKeys::lastSyncTimestamp), QVariant::fromValue<qlonglong>(kNow + 5));
}

// The caches are the shop's: another shop's sign-in on the same till starts without them.
TEST_F(OfflineDataManagerTest, TheCachesGoWhenAnotherShopSignsIn)
{
    OfflineDataManager manager = managerAt(kNow);
    // Reads the cache again at each call, so it shows the state after the latest step.
    const auto cached = [&] { return QCoro::waitFor(manager.getSavedProducts()).size(); };
    QCoro::waitFor(manager.saveProducts(std::vector<ProductModel>{product("P-1")}));
    QCoro::waitFor(manager.savePackageDetails(QStringLiteral("PK-1"), PackageDetails::fromJson(rec::parse(readFixture(QStringLiteral("pos/package_details.json"))))));

    // The first call has no earlier shop to compare with, so it notes SHOP-A and keeps what is
    // there. It is the later call with SHOP-B that finds a difference and clears.
    QCoro::waitFor(manager.keepCachesFor(QStringLiteral("SHOP-A")));
    EXPECT_EQ(cached(), 1u) << "caches of a shop not noted yet are kept";
    QCoro::waitFor(manager.keepCachesFor(QStringLiteral("SHOP-A")));
    EXPECT_EQ(cached(), 1u) << "the same shop again";

    QCoro::waitFor(manager.keepCachesFor(QStringLiteral("SHOP-B")));
    EXPECT_EQ(cached(), 0u);
    // Package details lie under a key of their own for each code, so the clearing has to reach
    // them as well as the lists.
    EXPECT_FALSE(QCoro::waitFor(manager.getSavedPackageDetails(QStringLiteral("PK-1"))).has_value());
    QCoro::waitFor(manager.saveProducts(std::vector<ProductModel>{product("P-2")}));
    // SHOP-B is now the noted shop, so repeating it clears nothing.
    QCoro::waitFor(manager.keepCachesFor(QStringLiteral("SHOP-B")));
    EXPECT_EQ(cached(), 1u) << "the new shop's own caches stay";
}

TEST_F(OfflineDataManagerTest, AnUnreadableListCacheGivesAnEmptyListAndOneLine)
{
    struct Case {
        const char* name;
        const char* key;
        QVariant value;
        // The fixed start of the expected log line; the error detail after it is not compared.
        QString line;
    };
    const QString products = QStringLiteral("Erreur lors de la récupération des produits: ");
    const QString packages = QStringLiteral("Erreur lors de la récupération des packages: ");
    const QString categories = QStringLiteral("Erreur lors de la récupération des catégories: ");
    // The first case is valid JSON in the wrong shape, objects where texts are expected. In the
    // package case PK-1 is sound, but the productCount of 1.5 in PK-2 empties the whole list, so a
    // caller never gets part of a catalogue as if it were complete.
    const std::vector<Case> cases = {
        {"products kept as objects instead of texts", StorageKeys::cachedProducts,
         QString::fromUtf8(rec::dumpUtf8(rec::Json::array({product("P-1").toMap()}))), products},
        {"products that are not JSON", StorageKeys::cachedProducts, QStringLiteral("[\"{broken"), products},
        {"products stored as a number", StorageKeys::cachedProducts, QVariant::fromValue<qlonglong>(3), products},
        {"one bad package spoils the list", StorageKeys::cachedPackages,
         QStringLiteral(R"([{"code":"PK-1","productCount":1},{"code":"PK-2","productCount":1.5}])"), packages},
        {"categories in an object", StorageKeys::cachedCategories, QStringLiteral("{}"), categories},
    };
    OfflineDataManager manager = managerAt(kNow);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store(QString::fromLatin1(c.key), c.value);
        LogCapture log;
        // The three lists are read although one is damaged: the single line expected below shows
        // that the other two stay silent and are not affected.
        EXPECT_TRUE(QCoro::waitFor(manager.getSavedProducts()).empty());
        EXPECT_TRUE(QCoro::waitFor(manager.getSavedPackages()).empty());
        EXPECT_TRUE(QCoro::waitFor(manager.getSavedCategories()).empty());
        ASSERT_EQ(log.lines().size(), 1) << log.all().toStdString();
        EXPECT_TRUE(log.lines().front().startsWith(c.line)) << log.all().toStdString();
        log.clear();
        // The sorted catalogue reads the product cache too, so it logs once for a product case and
        // not at all for the others. The second failure also shows that the first read left the
        // bad value in place.
        EXPECT_TRUE(QCoro::waitFor(manager.getSavedProductsByName())->empty());
        EXPECT_EQ(log.lines().size(), c.line == products ? 1 : 0) << log.all().toStdString();
        // Removes the damaged value, or the next case would find two bad caches and log more than
        // one line.
        QCoro::waitFor(LocalCacheStore::instance().remove(QString::fromLatin1(c.key)));
    }
}

// The selling screen's catalogue: read in parts at once when large, sorted by name without regard
// to case, equal names in the order they were kept.
TEST_F(OfflineDataManagerTest, TheCatalogueComesBackSortedByNameWithoutRegardToCase)
{
    OfflineDataManager manager = managerAt(kNow);
    EXPECT_TRUE(QCoro::waitFor(manager.getSavedProductsByName())->empty());

    // Lower-cased, these sort by code unit, so é comes after z. With eight products the ids come
    // back as P-2, P-6, P-1, P-4, P-0, P-3, P-7, P-5: both spellings of ananas first, in kept
    // order, and Éclair last.
    const char* names[] = {"eau", "Bissap", "ananas", "Eau", "bissap", "Éclair", "ANANAS", "zeste"};
    for (const size_t count : {size_t(8), size_t(4000)}) { // 4000: several megabytes, read in parts
        SCOPED_TRACE(count);
        std::vector<ProductModel> products;
        for (size_t i = 0; i < count; ++i) {
            // The ids are unique while the names repeat, so a swap between equal names can be
            // seen. The temporary string lives until the whole statement ends, long enough for the
            // call to use its text.
            products.push_back(product(("P-" + std::to_string(i)).c_str()));
            products.back().name = QString::fromUtf8(names[i % std::size(names)]);
        }
        QCoro::waitFor(manager.saveProducts(products));
        std::vector<ProductModel> expected = products;
        // The sort has to be stable: at 4000 products each name occurs 500 times, and an ordinary
        // sort could arrange those freely and make the expected list wrong.
        std::stable_sort(expected.begin(), expected.end(), [](const ProductModel& a, const ProductModel& b) {
            return a.name.toLower() < b.name.toLower();
        });
        const ProductList sorted = QCoro::waitFor(manager.getSavedProductsByName());
        ASSERT_EQ(sorted->size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            // The id shows a misplaced product first; the full map then shows that its fields came
            // through intact.
            ASSERT_EQ((*sorted)[i].productId, expected[i].productId) << i;
            ASSERT_EQ((*sorted)[i].toMap(), expected[i].toMap()) << i;
        }
    }
}

TEST_F(OfflineDataManagerTest, PackageDetailsAreKeptUnderTheirCode)
{
    OfflineDataManager manager = managerAt(kNow);
    const PackageDetails details = PackageDetails::fromJson(rec::parse(readFixture(QStringLiteral("pos/package_details.json"))));
    QCoro::waitFor(manager.savePackageDetails(QStringLiteral("P-7"), details));

    EXPECT_TRUE(stored(QStringLiteral("cached_package_details_P-7")).isValid());
    const std::optional<PackageDetails> read = QCoro::waitFor(manager.getSavedPackageDetails(QStringLiteral("P-7")));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->toJson(), details.toJson());
    // The sync stamp belongs to the list saves, so loading a single package does not make the
    // catalogue look fresh.
    EXPECT_FALSE(stored(StorageKeys::lastSyncTimestamp).isValid()) << "details do not stamp the sync";

    LogCapture log;
    // A code that was never saved gives no value and no log line, while the damaged entry below
    // gives no value and one line.
    EXPECT_FALSE(QCoro::waitFor(manager.getSavedPackageDetails(QStringLiteral("P-8"))));
    EXPECT_TRUE(log.lines().isEmpty());
    store(QStringLiteral("cached_package_details_P-9"), QStringLiteral("[1]"));
    EXPECT_FALSE(QCoro::waitFor(manager.getSavedPackageDetails(QStringLiteral("P-9"))));
    EXPECT_TRUE(log.contains(QStringLiteral("Erreur lors de la récupération des détails du package: ")));
}

// A large list's text takes longer to make than a small one's begun after it; a sale switch
// reads the catalogue again while the sign-in's copy is still being written.
TEST_F(OfflineDataManagerTest, OfListWritesOnTheirWayTheOneBegunLastIsKept)
{
    OfflineDataManager manager = managerAt(kNow);
    std::vector<ProductModel> large(10'000, product("P-OLD"));
    // The task starts running at the call and is not awaited yet, so this write is still on its
    // way when the small one begins.
    QCoro::Task<> older = manager.saveProducts(std::move(large));
    QCoro::waitFor(manager.saveProducts(std::vector<ProductModel>{product("P-NEW")}));
    // Waits until the older write has ended before reading; otherwise the check could pass merely
    // because the large list had not arrived yet.
    QCoro::waitFor(std::move(older));
    EXPECT_EQ(QCoro::waitFor(manager.getSavedProducts()).size(), 1u) << "the list begun last, not the one made last";

    // Here the competing step is a clearing, not another save: the write begins before the change
    // of shop and ends after it.
    older = manager.saveProducts(std::vector<ProductModel>(10'000, product("P-A")));
    // SHOP-A has to be noted first. Without it SHOP-B would be the first shop known, and the
    // caches would be kept.
    QCoro::waitFor(manager.keepCachesFor(QStringLiteral("SHOP-A")));
    QCoro::waitFor(manager.keepCachesFor(QStringLiteral("SHOP-B")));
    // The write is allowed to finish after the clearing, and its 10,000 products must still not
    // appear in the cache.
    QCoro::waitFor(std::move(older));
    EXPECT_TRUE(QCoro::waitFor(manager.getSavedProducts()).empty()) << "the shop signed out of leaves nothing behind";
}
