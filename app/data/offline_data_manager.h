#pragma once

#include "app/data/models/pos/package_models.h"
#include "app/data/models/pos/product_category_model.h"
#include "app/data/models/pos/store_product_model.h"
#include "app/data/models/pos/shared_products.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

// The catalogue copies that let the selling screen work without the network (kept in the local
// cache store), and the clock of the offline sign-in (kept in the preference store). Holds no state: create one wherever it
// is needed. Nothing fails towards the caller: a failure logs one line and gives the neutral
// answer (nothing, an empty list, none).
class OfflineDataManager {
public:
    // Milliseconds since the Unix epoch.
    using Clock = std::function<qint64()>;

    // Offline sign-in stays allowed while fewer than this many whole days (24-hour periods) have
    // passed since the last successful online sign-in.
    static constexpr qint64 offlineWindowDays = 7;

    explicit OfflineDataManager(Clock clock = {});

    // The three lists replace their whole cache and stamp "last_sync_timestamp". Of the writes
    // of one list on their way at once, the one begun last is kept, and a write begun before
    // another shop's sign-in (keepCachesFor) is dropped.
    QCoro::Task<> saveProducts(std::vector<ProductModel> products);
    // The same for a shared list, which is written without being copied.
    QCoro::Task<> saveProducts(ProductList products);
    QCoro::Task<std::vector<ProductModel>> getSavedProducts();
    // The same sorted by name without regard to case, read and sorted in one job on the shared
    // pool, ready to share: the selling screen's catalogue.
    QCoro::Task<ProductList> getSavedProductsByName();
    QCoro::Task<> savePackages(std::vector<PackageSummary> packages);
    QCoro::Task<std::vector<PackageSummary>> getSavedPackages();
    QCoro::Task<> saveCategories(std::vector<ProductCategoryModel> categories);
    QCoro::Task<std::vector<ProductCategoryModel>> getSavedCategories();

    // Kept under "cached_package_details_" followed by the package's code, never expired.
    QCoro::Task<> savePackageDetails(QString code, PackageDetails details);
    QCoro::Task<std::optional<PackageDetails>> getSavedPackageDetails(QString code);

    // The caches are the shop's: an online sign-in to another shop's account (`account`, the
    // shop's own id) drops them first, so that its screens never show, nor sell from, the
    // previous shop's catalogue, packages or day's sales. Caches of an unknown shop (written
    // before the shop was noted) are kept. Queued offline sales are not caches and stay.
    QCoro::Task<> keepCachesFor(QString account);

    // The offline sign-in window runs from the last successful ONLINE sign-in: the sign-in calls
    // this after every online sign-in, and never after an offline one (which must not extend it).
    QCoro::Task<> saveOfflineLoginTimestamp();
    // Removed on sign-out, on expiry and when the start-up sends the user back to sign-in.
    QCoro::Task<> clearOfflineLoginTimestamp();
    // True when offline sign-in must be refused: no stamp (no online sign-in to run from), a
    // stamp that cannot be read, or 7 whole days or more since it. A stamp in the future (the
    // clock was set back) counts as not expired.
    QCoro::Task<bool> isOfflineSessionExpired();

    static QString packageDetailsKey(const QString& code);

private:
    qint64 now() const;

    Clock m_clock;
};
