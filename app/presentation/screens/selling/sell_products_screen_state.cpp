/*
 * Loads products, packages, categories, service packages, providers and taxes for a selling
 * screen, and turns cart lines into the lines of a sale request. The product, package and category
 * loaders show what is cached, then replace it with the backend's answer, and keep what is shown
 * when that answer fails. Changes to what is shown go through setState, which applies them at once
 * and merges the redraws they cause. The loaders are coroutines that may resume after the screen
 * is gone, so they check a QPointer to the state before touching its members again. They share a
 * count of loaders waiting on an empty cache and a flag that says a read failed.
 */
#include "app/presentation/screens/selling/sell_products_screen_state.h"

#include "app/config/app_texts.h"
#include "app/data/writes/write_pipeline.h"

#include "app/config/app_localizations.h"
#include "app/data/requests/catalogue_requests.h"
#include "app/data/requests/others_requests.h"
#include "app/presentation/screens/selling/cart_catalogue_prices.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/presentation/state/pos_taxes.h"
#include "app/services/display/customer_display_service.h"
#include "app/services/printing/landi_print_service.h"
#include "app/utils/globals.h"
#include "app/utils/log_channels.h"
#include "app/utils/time_limit.h"
#include "app/utils/unawaited.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

QString catalogueRefreshFailedMessage()
{
    return Texts::theCatalogueCouldNotBeRefreshed();
}

QString countOf(size_t count)
{
    return QString::number(qulonglong(count));
}

template <typename T>
QString countOrNull(const std::optional<T>& result)
{
    return result ? countOf(result->items.size()) : QStringLiteral("null");
}

// A quantity that stays whole when both factors are.
rec::Number timesQuantity(double contentQuantity, const rec::Number& lineQuantity)
{
    // The type of the result follows the factors, not the product: 2 × 3 gives the integer 6,
    // while 0.5 × 2 gives 1 held as a double.
    const double product = contentQuantity * lineQuantity.toDouble();
    if (lineQuantity.isInteger() && contentQuantity == std::floor(contentQuantity))
        return rec::Number(qint64(product));
    return rec::Number(product);
}

} // namespace

// The owner widget is also the QObject parent, so this state is destroyed with it. The clock is
// needed for as long as this object lives.
SellProductsScreenState::SellProductsScreenState(QWidget* owner, const AppOwners& owners, Clock& clock)
    : QObject(owner)
    , m_landiPrintService(LandiPrintService::instance())
    , m_owner(owner)
    , m_owners(owners)
    , m_clock(clock)
    , m_customerDisplay(clock)
{
    // The grid follows the application's catalogue, whoever changed it, and starts from the one
    // already known (a main screen made again, no sign-out between): a read that fails, or one
    // that is slow, may be the only change to come.
    connect(&PosCatalogue::instance(), &PosCatalogue::changed, this, [this] { setState([this] { m_catalogueView.followCatalogue(); }); });
    // The cart follows the new prices of the products it holds, as the grid does.
    connect(&PosCatalogue::instance(), &PosCatalogue::replaced, this, [this](const ProductList& before) {
        // Without the list from before the change there is nothing to compare the cart's prices
        // with.
        if (!m_cartManager || !before)
            return;
        // Only the active cart is repriced here; the manager's other carts are left as they are.
        // An empty result leaves the cart untouched, so setProducts is not called for nothing.
        PosCartNotifier& cart = m_cartManager->activeCart();
        if (std::optional<std::vector<SaleProduct>> followed = linesAtCataloguePrices(cart.products(), *before, PosCatalogue::instance().products()))
            cart.setProducts(std::move(*followed));
    });
    // The totals follow the taxes known, and say when none are.
    connect(&PosTaxes::instance(), &PosTaxes::changed, this, [this] { setState(); });
    connect(&m_printers, &SellPrinterChoice::changed, this, [this] { setState(); });
    m_catalogueView.followCatalogue();
}

SellProductsScreenState::~SellProductsScreenState()
{
    // Done here because QObject's own destructor drops connections only after this class's members
    // are gone, and the listener could still be called in between.
    stopFollowingCarts();
}

void SellProductsScreenState::followCarts(PosCartManager* manager, std::function<void()> onChange)
{
    // The former listener goes first, so a second call never leaves two of them. With a null
    // manager or an empty callback, the manager is stored and nothing is listened to.
    stopFollowingCarts();
    m_cartManager = manager;
    if (manager && onChange)
        m_cartListener = connect(manager, &PosCartManager::changed, this, std::move(onChange));
}

PosCartManager* SellProductsScreenState::cartManager() const
{
    // Null once the manager has been destroyed, even if followCarts was given a valid one.
    return m_cartManager.data();
}

void SellProductsScreenState::stopFollowingCarts()
{
    // The cart manager is shared and outlives the screen: only the listener goes.
    QObject::disconnect(m_cartListener);
    // Disconnecting an empty connection does nothing, so this method can be called repeatedly or
    // before any cart was followed.
    m_cartListener = {};
}

void SellProductsScreenState::setState(const std::function<void()>& change)
{
    // Once unmounted, the change itself is dropped, not only its redraw.
    if (!mounted())
        return;
    // Runs before setState returns, which is why callers can capture their local variables by
    // reference.
    if (change)
        change();
    if (m_redrawPending)
        return;
    // Three calls in one turn of the event loop apply three changes but queue one redraw, which
    // shows them all.
    m_redrawPending = true;
    // With this object as context, Qt discards the queued call if the object is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so a setState made while redrawing queues another redraw
            // instead of being swallowed.
            m_redrawPending = false;
            if (mounted())
                emit redraw();
        },
        Qt::QueuedConnection);
}

// ---- loading state ----------------------------------------------------------------------------

void SellProductsScreenState::beginWaitingLoader()
{
    // A count rather than a flag, because loaders overlap: with categories and packages both
    // waiting it goes 2, 1, 0, and the first to finish does not end the wait of the other.
    ++m_waitingLoaders;
    updateLoading();
}

void SellProductsScreenState::endWaitingLoader()
{
    --m_waitingLoaders;
    updateLoading();
}

void SellProductsScreenState::updateLoading()
{
    // A loader whose cache is empty (packages, often) must not hide products already shown.
    setState([this] { m_loading = m_waitingLoaders > 0 && PosCatalogue::instance().products().empty(); });
}

// ---- products ---------------------------------------------------------------------------------

QCoro::Task<> SellProductsScreenState::_getAllProducts(bool tellFailure)
{
    QPointer<SellProductsScreenState> self(this);
    PosCatalogue& catalogue = PosCatalogue::instance();
    developerLog(QStringLiteral("[SellScreen] _getAllProducts: début"));
    const size_t cached = co_await catalogue.showCached();
    // The pointer is tested first, since mounted() cannot be called on a destroyed object.
    if (!self || !mounted())
        co_return;
    developerLog(QStringLiteral("[SellScreen] _getAllProducts: cache=") + countOf(cached)
                 + QStringLiteral(" produit(s) vendable(s)"));
    const bool waiting = cached == 0;
    if (waiting)
        beginWaitingLoader();

    developerLog(QStringLiteral("[SellScreen] _getAllProducts: appel API..."));
    const PosCatalogue::ReadOutcome outcome = co_await catalogue.read();
    if (!self || !mounted())
        co_return;
    developerLog(QStringLiteral("[SellScreen] _getAllProducts: réponse API=")
                 + (outcome.received ? countOf(*outcome.received) : QStringLiteral("null")) + QStringLiteral(" produit(s)"));
    if (outcome.received && outcome.wellFormed)
        developerLog(QStringLiteral("[SellScreen] _getAllProducts: ") + countOf(outcome.kept)
                     + QStringLiteral(" produit(s) après tri"));
    else if (outcome.received)
        developerLog(QStringLiteral("[SellScreen] _getAllProducts: réponse inattendue, catalogue en cache conservé"));
    if (!outcome.received || !outcome.wellFormed) {
        // No answer, or one that does not read whole: what is shown and cached stays, and the
        // seller is told that it was not brought up to date. It is read again once the backend
        // answers again.
        m_catalogueReadFailed = true;
        if (tellFailure)
            tell(catalogueRefreshFailedMessage(), MessageKind::failure);
    }
    // Both branches work out the loading state again: products that have just arrived end it even
    // while another loader is still counted.
    if (waiting)
        endWaitingLoader();
    else
        updateLoading();
}

// ---- packages ---------------------------------------------------------------------------------

QCoro::Task<> SellProductsScreenState::_getAllPackages()
{
    QPointer<SellProductsScreenState> self(this);
    std::vector<PackageSummary> cached = co_await m_offlineData.getSavedPackages();
    if (!self || !mounted())
        co_return;
    // Noted before the list is moved into the view, after which its emptiness would say nothing.
    const bool waiting = cached.empty();
    if (waiting)
        beginWaitingLoader();
    else
        setState([this, &cached] { m_catalogueView.setPackages(std::move(cached)); });

    std::optional<ShapedList<PackageSummary>> result = co_await CatalogueRequests::getAllPackagesShaped();
    if (!self || !mounted())
        co_return;
    // A list that arrived only in part counts as a failed read: it is neither shown nor saved, so
    // the packages already known stay.
    if (!result || !result->whole)
        m_catalogueReadFailed = true;
    if (result && result->whole) {
        // The view takes a copy, and setState takes it immediately, so the same list can then be
        // moved into the save.
        setState([this, &result] { m_catalogueView.setPackages(result->items); });
        co_await m_offlineData.savePackages(std::move(result->items));
        if (!self || !mounted())
            co_return;
    }
    if (waiting)
        endWaitingLoader();
}

// ---- categories -------------------------------------------------------------------------------

QCoro::Task<> SellProductsScreenState::_getAllCategories()
{
    QPointer<SellProductsScreenState> self(this);
    developerLog(QStringLiteral("[SellScreen] _getAllCategories: début"));
    std::vector<ProductCategoryModel> cached = co_await m_offlineData.getSavedCategories();
    if (!self || !mounted())
        co_return;
    developerLog(QStringLiteral("[SellScreen] _getAllCategories: cache=") + countOf(cached.size())
                 + QStringLiteral(" élément(s)"));
    const bool waiting = cached.empty();
    if (waiting)
        beginWaitingLoader();
    else
        setState([this, &cached] { m_catalogueView.setCategories(std::move(cached)); });

    developerLog(QStringLiteral("[SellScreen] _getAllCategories: appel API..."));
    std::optional<std::vector<ProductCategoryModel>> result = co_await CatalogueRequests::getAllCategories();
    if (!self || !mounted())
        co_return;
    developerLog(QStringLiteral("[SellScreen] _getAllCategories: réponse API=")
                 + (result ? countOf(result->size()) : QStringLiteral("null")) + QStringLiteral(" élément(s)"));
    if (!result)
        m_catalogueReadFailed = true;
    if (result) {
        // The save has to be started before the next step moves the list away. The loader does not
        // wait for it to finish.
        unawaited(m_offlineData.saveCategories(*result));
        setState([this, &result] { m_catalogueView.setCategories(std::move(*result)); });
    }
    if (waiting)
        endWaitingLoader();
}

// ---- service packages, taxes, operators -------------------------------------------------------

QCoro::Task<> SellProductsScreenState::_getAllServicePackages()
{
    QPointer<SellProductsScreenState> self(this);
    std::optional<std::vector<ServicePackageSummary>> result = co_await CatalogueRequests::getAllServicePackages();
    // No check of mounted() is needed here, because setState makes it. This list has no cached
    // step, so it does not take part in the loading state.
    if (!self)
        co_return;
    if (!result) {
        m_catalogueReadFailed = true;
        co_return;
    }
    setState([this, &result] { m_catalogueView.setServicePackages(std::move(*result)); });
}

QCoro::Task<> SellProductsScreenState::_getTaxes()
{
    // The owner's: the screen follows it (changed()) and touches nothing of its own here.
    PosTaxes& taxes = PosTaxes::instance();
    co_await taxes.showKept();
    co_await taxes.read();
}

QCoro::Task<> SellProductsScreenState::_getActiveProviders()
{
    QPointer<SellProductsScreenState> self(this);
    // Counted so that overlapping reads are each accounted for. The count goes down on failure
    // too.
    ++m_providerReads;
    std::optional<std::vector<OperatorModel>> result = co_await OthersRequests::getActiveProviders();
    if (!self)
        co_return;
    --m_providerReads;
    // A list that could not be read keeps the one known (none until one was read).
    if (result)
        setState([this, &result] { m_paymentProgress.setActiveProviders(std::move(*result)); });
}

// ---- refresh ----------------------------------------------------------------------------------

void SellProductsScreenState::_onRefresh()
{
    // reloadCatalogue raises this flag, so a refresh asked for during any reload is ignored, and
    // the cart is not cleared again.
    if (m_refreshing)
        return;
    setState([this] {
        // Back to the all-products chip: the grid shows the catalogue at once and follows the
        // reload.
        m_catalogueView.resetForRefresh();
        m_saleInProgress.forgetCustomer();
        m_lastSale.forgetForRefresh();
        m_saleInProgress.setSaleType(PosSaleType::normal);
        if (m_cartManager)
            m_cartManager->clearActiveCart();
    });
    // When unmounted, the reset above was skipped, so no reload follows either.
    if (!mounted())
        return;
    unawaited(reloadCatalogue());
    // Providers are read again only if no list was ever obtained; a known one is kept through a
    // refresh.
    if (!m_paymentProgress.activeProviders())
        unawaited(_getActiveProviders());
    unawaited(PosTaxes::instance().readUnlessFresh());
}

QCoro::Task<> SellProductsScreenState::reloadCatalogue(bool tellFailure)
{
    // tellFailure goes to the product loader alone, so the seller gets at most one message even if
    // all four lists fail. The others only raise the failed flag.
    QPointer<SellProductsScreenState> self(this);
    setState([this] {
        m_refreshing = true;
        m_catalogueReadFailed = false; // each list read now says again whether it failed
    });
    // Started together; each shows what it gets as it comes.
    QCoro::Task<> categories = _getAllCategories();
    // A QCoro task runs from the moment it is called up to its first suspension, so the flags
    // above must be set before any loader is created.
    QCoro::Task<> products = _getAllProducts(tellFailure);
    QCoro::Task<> packages = _getAllPackages();
    QCoro::Task<> servicePackages = _getAllServicePackages();
    // The loaders are already under way, so awaiting them in turn lasts about as long as the
    // slowest. The order here does not decide which list shows first.
    co_await std::move(categories);
    co_await std::move(products);
    co_await std::move(packages);
    co_await std::move(servicePackages);
    // Loaders return normally when the screen is gone, so this point can be reached without it.
    if (self)
        setState([this] { m_refreshing = false; });
}

// ---- sale request lines -----------------------------------------------------------------------

QCoro::Task<std::vector<SaleProduct>> SellProductsScreenState::_buildSalesProductsForApi(std::vector<SaleProduct> lines)
{
    QPointer<SellProductsScreenState> self(this);
    // Lines keep the order in which they first appear. The map holds indexes rather than pointers,
    // which would break when the vector grows.
    std::vector<SaleProduct> merged;
    std::map<QString, size_t> indexOfKey;
    const auto upsert = [&merged, &indexOfKey](SaleProduct line) {
        // Two lines of A at 2.5 share the key "A|2.500000|false", so quantities 1 and 2 become 3,
        // while A at 2.6 stays apart. A merged line keeps the other fields of the first one.
        const QString key = line.productId + QLatin1Char('|') + QString::number(line.productAmount, 'f', 6)
                            + QLatin1Char('|') + (line.withConsigne ? QStringLiteral("true") : QStringLiteral("false"));
        const auto found = indexOfKey.find(key);
        if (found != indexOfKey.end()) {
            SaleProduct& present = merged[found->second];
            present.quantity = present.quantity + line.quantity;
            return;
        }
        indexOfKey.emplace(key, merged.size());
        merged.push_back(std::move(line));
    };

    for (SaleProduct& line : lines) {
        // The line is passed by value, so it is still whole when it is moved below as an ordinary
        // line.
        const std::optional<PackageDetails> package = co_await _resolvePackageDetailsForSale(line);
        if (!self)
            co_return merged;
        if (!package) {
            upsert(std::move(line));
            continue;
        }
        // Only package lines are dropped for a zero or negative quantity; an ordinary line has
        // already gone through unchanged.
        if (line.quantity.toDouble() <= 0)
            continue;
        double weights = 0;
        // Contents share the package price in proportion to their own selling price. One without a
        // price counts as 1, so it still gets a share and the sum is not zero.
        for (const PackageProductView& content : package->contents)
            weights += content.sellingPrice > 0 ? content.sellingPrice : 1;
        for (const PackageProductView& content : package->contents) {
            const rec::Number quantity = timesQuantity(content.quantity, line.quantity);
            if (quantity.toDouble() <= 0)
                continue;
            // For a package at 100 holding 2 A priced 30 and 1 B priced 20, the weights add up to
            // 50. A's share is 60, so 30 a unit, and B's is 40. Selling 3 packages gives 6 A at 30
            // and 3 B at 40, or 300.
            const double weight = content.sellingPrice > 0 ? content.sellingPrice : 1;
            double unit = weights > 0 ? weight * line.productAmount / weights : 0;
            unit = content.quantity > 0 ? unit / content.quantity : 0;
            SaleProduct part;
            part.productId = content.productId;
            part.name = content.name;
            part.quantity = quantity;
            part.productAmount = unit;
            // Marks the part as an ordinary product, which _resolvePackageDetailsForSale does not
            // look up in storage or on the backend.
            part.isFromPos = true;
            upsert(std::move(part));
        }
    }
    co_return merged;
}

// Looks in memory, then in the saved data, then asks the backend, and stops at the first details
// that have contents. No value means that the line is sent as it is.
QCoro::Task<std::optional<PackageDetails>> SellProductsScreenState::_resolvePackageDetailsForSale(SaleProduct line)
{
    QPointer<SellProductsScreenState> self(this);
    const QString code = line.productId;
    if (m_saleInProgress.servicePackageDetails(code))
        co_return std::nullopt; // a service package is sent as one line
    if (const PackageDetails* known = m_saleInProgress.packageDetails(code); known && !known->contents.empty())
        co_return PackageDetails(*known); // a copy: co_return of a stored value would move it out of the cache
    // Such lines are matched against memory only, so ordinary products cost no storage read or
    // request.
    if (line.isFromPos)
        co_return std::nullopt;

    std::optional<PackageDetails> offline = co_await m_offlineData.getSavedPackageDetails(code);
    if (!self)
        co_return std::nullopt;
    if (offline && !offline->contents.empty()) {
        // Kept in memory so that the next line with this code is answered without another read.
        m_saleInProgress.keepPackageDetails(code, *offline);
        co_return offline;
    }

    // A slow backend must not hold the sale: past the limit the line goes as it is.
    std::optional<std::optional<PackageDetails>> fetched =
        co_await withTimeLimit(CatalogueRequests::getPackageDetails(code), packageDetailsTimeLimit, m_clock);
    if (!self)
        co_return std::nullopt;
    // The outer optional is empty when the time limit passed; the inner one is empty when the
    // backend gave no details. Only the first case is logged, and both send the line unchanged.
    if (!fetched) {
        developerLog(QStringLiteral("[SellScreen] détails du pack ") + code
                     + QStringLiteral(" : délai dépassé, ligne envoyée telle quelle"));
        co_return std::nullopt;
    }
    if (!*fetched || (*fetched)->contents.empty())
        co_return std::nullopt;
    // Memory is filled before the save suspends, so a lookup made meanwhile already finds the
    // details. After the save only the local result is used, so no further check of the screen is
    // needed.
    m_saleInProgress.keepPackageDetails(code, **fetched);
    co_await m_offlineData.savePackageDetails(code, **fetched);
    co_return *fetched;
}
