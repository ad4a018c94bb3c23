/*
 * Drives a selling screen's state object against a scripted backend, a manual clock and local
 * storage, and checks what the cashier would see. Each test routes addresses to canned replies,
 * starts a load or an action on the state, then waits for the result. Products land in the
 * application-wide PosCatalogue, and the state's catalogue view is checked against it, so both
 * singletons are emptied around each test. The later tests hold, delay or drop replies to pin the
 * order of events: screen gone, product switched off, session ended, backend silent.
 */
#include "app/presentation/screens/selling/sell_products_screen_state.h"

#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/presentation/screens/payment/operator_list_message.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/presentation/state/pos_taxes.h"
#include "app/utils/globals.h"
#include "app/data/offline_data_manager.h"
#include "app/utils/unawaited.h"
#include "support/backend_fixture.h"
#include "support/fixtures.h"
#include "support/manual_clock.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Must stay above the addresses built from it: these constants are initialised in the order they
// are written.
const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kProducts = kApi + QStringLiteral("Products/GetAllProducts");
const QString kPackages = kApi + QStringLiteral("Packages/GetAllPackages");
const QString kCategories = kApi + QStringLiteral("Category/GetAllCategory");

// Starts from a full product fixture and overrides three fields, so a test names only what it
// checks while the other fields keep readable values. A change to the fixture reaches every
// product built here.
rec::Json productMap(const char* id, const char* name, const char* category = "FRUITS")
{
    rec::Json map = rec::parse(readFixture(QStringLiteral("pos/product.json")));
    map["productid"] = id;
    map["name"] = name;
    map["productcategorycode"] = category;
    return map;
}

ProductModel product(const char* id, const char* name)
{
    return ProductModel::fromMap(productMap(id, name));
}

// The products keep the order given, which lets a test send an unsorted list and check that the
// sorting is done by the code under test.
QByteArray productList(std::initializer_list<std::pair<const char*, const char*>> products)
{
    rec::Json list = rec::Json::array();
    for (const auto& [id, name] : products)
        list.push_back(productMap(id, name));
    return rec::dumpUtf8(list);
}

// A template because the catalogue, its filtered view and the saved list need not share one
// container type. The order is kept, so comparisons check sorting as well as content.
template <typename Products>
QStringList namesOf(const Products& products)
{
    QStringList names;
    for (const ProductModel& p : products)
        names << p.name;
    return names;
}

// A null parent is written as JSON null and marks a top-level category. Children are nested in the
// map itself, so the caller builds the tree from the inside out.
rec::Json category(const char* code, const char* name, const char* parent, std::vector<rec::Json> children = {})
{
    rec::Json map = rec::Json::object();
    map["productcategorycode"] = code;
    map["productcategoryparentName"] = parent ? rec::Json(parent) : rec::Json(nullptr);
    map["name"] = name;
    map["childProductCategories"] = children;
    return map;
}

template <typename T>
QStringList codesOf(const std::vector<T>& items)
{
    QStringList codes;
    for (const T& item : items) {
        // The two kinds of item name their code differently. The branch not taken is discarded at
        // compile time, so a type without the other member still compiles.
        if constexpr (std::is_same_v<T, ProductCategoryModel>)
            codes << item.categoryCode;
        else
            codes << item.code;
    }
    return codes;
}

PackageSummary packageSummary(const char* code)
{
    return PackageSummary::fromJson(rec::Json{{"code", code}, {"label", "Menu"}, {"productCount", 2}});
}

// The amount is the price of one unit, not of the line. Pass false for fromCatalogue to make a
// package line, as the request-line tests do.
SaleProduct cartLine(const char* id, rec::Number quantity, double amount, bool fromCatalogue = true)
{
    SaleProduct p;
    p.productId = QString::fromLatin1(id);
    p.name = p.productId;
    p.quantity = quantity;
    p.productAmount = amount;
    p.isFromPos = fromCatalogue;
    return p;
}

// A package of P-300 (300, once) and P-100 (100, twice).
rec::Json packageDetails(const char* code)
{
    // The contents add up to 300 + 2 x 100 = 500, while the tests sell the package at 800. The gap
    // of 300 is deliberate: it shows where the difference between the package price and its
    // contents goes.
    return rec::Json{{"code", code},
                     {"label", "Menu"},
                     {"contents",
                      rec::Json::array({rec::Json{{"productId", "P-300"}, {"name", "Riz"}, {"sellingPrice", 300}, {"quantity", 1}},
                                        rec::Json{{"productId", "P-100"}, {"name", "Jus"}, {"sellingPrice", 100}, {"quantity", 2}}})}};
}

} // namespace

// Gives each test a signed-in session, an empty catalogue, no taxes and one state owned by a bare
// widget standing for the screen. Destroying that widget is how a test makes the screen go away.
class SellProductsScreenStateTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signIn();
        // The catalogue and the taxes outlive any one test, so what an earlier test left would
        // otherwise show up as already known and change the first-load behaviour.
        PosCatalogue::instance().clear();
        PosTaxes::instance().clear();
        owner = std::make_unique<QWidget>();
        state = new SellProductsScreenState(owner.get(), AppOwners(), clock);
    }
    void TearDown() override
    {
        // The widget deletes the state as its child, before the singletons are cleared and the
        // backend is taken down, so no screen is left to react to either.
        owner.reset();
        PosCatalogue::instance().clear();
        PosTaxes::instance().clear();
        BackendTest::TearDown();
    }

    void cacheProducts(std::vector<ProductModel> products)
    {
        // Blocks until the save has finished, so a load started on the next line finds the
        // products on disk.
        QCoro::waitFor(OfflineDataManager().saveProducts(std::move(products)));
    }
    std::vector<ProductModel> cachedProducts() { return QCoro::waitFor(OfflineDataManager().getSavedProducts()); }

    // Declared before the owner, hence destroyed after it: members go in reverse order.
    ManualClock clock;
    std::unique_ptr<QWidget> owner;
    // Owned by the widget, not by the fixture. The guarded pointer turns null when the state is
    // deleted; a test that must outlive the widget detaches the state first.
    QPointer<SellProductsScreenState> state;
};

TEST_F(SellProductsScreenStateTest, ANewStateHasTheStartDefaults)
{
    EXPECT_EQ(state->catalogueView().selectedCategoryIndex(), -1) << "the all-products chip";
    EXPECT_EQ(state->catalogueView().currentPage(), 0);
    EXPECT_EQ(state->saleInProgress().saleType(), PosSaleType::normal);
    EXPECT_FALSE(state->saleInProgress().customer());
    EXPECT_FALSE(state->lastSale().pendingSaleId());
    EXPECT_FALSE(state->lastSale().pendingSale());
    EXPECT_FALSE(state->saleInProgress().shownSale());
    EXPECT_FALSE(state->paymentProgress().activeProviders());
    EXPECT_FALSE(state->isLoading());
    EXPECT_EQ(state->saleInProgress().totalAmount(), 0.0);
    EXPECT_EQ(state->proformaTotal(), 0);
    EXPECT_EQ(state->receiptFooter(), QStringLiteral("MERCI DE VOTRE FIDÉLITÉ, À BIENTÔT !"));
    EXPECT_TRUE(state->catalogueView().searchText().isEmpty());
    EXPECT_EQ(state->parent(), owner.get()) << "owned by the screen";
}

// Three setState calls in one turn change the data immediately but ask for a single redraw,
// emitted once the event loop runs. After the owner is destroyed, setState does not even run its
// callback: the total stays at 2 instead of becoming 9.
TEST_F(SellProductsScreenStateTest, RedrawsAreFoldedIntoOnePerTurnAndStopWithTheOwner)
{
    QSignalSpy redraws(state.data(), &SellProductsScreenState::redraw);
    state->setState([this] { state->setProformaTotal(1); });
    state->setState([this] { state->setProformaTotal(2); });
    state->setState();
    EXPECT_EQ(state->proformaTotal(), 2) << "changes apply at once";
    EXPECT_EQ(redraws.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(redraws.count(), 1);

    // Detaching has to come before the unique_ptr takes over. With the parent still set, resetting
    // the owner would delete the state and the pointer would delete it a second time.
    state->setParent(nullptr); // kept alive to watch it
    std::unique_ptr<SellProductsScreenState> orphan(state.data());
    owner.reset();
    state->setState([this] { state->setProformaTotal(9); });
    QCoreApplication::processEvents();
    EXPECT_EQ(state->proformaTotal(), 2) << "nothing once the screen is gone";
    EXPECT_EQ(redraws.count(), 1);
}

// The 300 ms delay leaves a window in which only the saved copy can be on display. The backend
// list then replaces it rather than merging: avocat (P-1) is absent from the reply and disappears.
// A case-sensitive sort would put Banane before avocat, which is what the mixed capitals catch.
TEST_F(SellProductsScreenStateTest, CachedProductsShowFirstThenTheBackendsSortedByName)
{
    cacheProducts({product("P-2", "Banane"), product("P-1", "avocat")});
    backend->on("GET", kProducts).reply(200, productList({{"P-3", "cerise"}, {"P-2", "Banane"}, {"P-4", "Ananas"}})).after(300ms);
    unawaited(state->_getAllProducts());
    ASSERT_TRUE(waitUntil([] { return !PosCatalogue::instance().products().empty(); }));
    EXPECT_EQ(namesOf(PosCatalogue::instance().products()), QStringList({"avocat", "Banane"})) << "the cache, by name whatever the case";
    EXPECT_EQ(namesOf(state->catalogueView().filteredProducts()), namesOf(PosCatalogue::instance().products())) << "the all-products chip";
    // Compares addresses, not values. A view holding its own copies would pass the name checks
    // above and fail here.
    EXPECT_EQ(&state->catalogueView().filteredProducts()[0], &PosCatalogue::instance().products()[0]) << "the chip shows the catalogue's own records, not a copy";
    EXPECT_FALSE(state->isLoading());

    ASSERT_TRUE(waitUntil([] { return PosCatalogue::instance().products().size() == 3; }));
    EXPECT_EQ(namesOf(PosCatalogue::instance().products()), QStringList({"Ananas", "Banane", "cerise"}));
    EXPECT_EQ(namesOf(state->catalogueView().filteredProducts()), namesOf(PosCatalogue::instance().products()));
    EXPECT_EQ(&state->catalogueView().filteredProducts()[2], &PosCatalogue::instance().products()[2]);
    // Waited for rather than checked at once, since the catalogue can show the new list before the
    // save is done.
    ASSERT_TRUE(waitUntil([this] { return cachedProducts().size() == 3; })) << "the answer replaces the cache";
}

// A products reply is taken whole or not at all: one bad element rejects the list, so a partly
// read catalogue never replaces a good one in memory or on disk. The message appears once per
// failed products load, and a packages reply that cannot be read adds none.
TEST_F(SellProductsScreenStateTest, AReplyThatDoesNotReadWholeKeepsTheCacheAndTheCatalogueAndSaysSo)
{
    QCoro::waitFor(OfflineDataManager().savePackages({packageSummary("PK-1")}));
    // The price is passed as JSON, not as a number, so that a case can send text, a negative or a
    // huge value in an otherwise valid product.
    const auto priced = [](const char* id, rec::Json price) {
        rec::Json map = productMap(id, "cerise");
        map["sellingprice"] = std::move(price);
        return map;
    };
    const QString failed =
        QStringLiteral("Le catalogue n'a pas pu être actualisé : les produits déjà connus restent affichés.");
    // The bodies go from not being a list, through broken JSON, to well-formed lists with
    // unacceptable values. The mixed case matters most: P-8 cannot be read and P-9 is at -5, and
    // neither may be dropped quietly to let the other in.
    struct Case {
        const char* name;
        QByteArray body;
    } cases[] = {
        {"an object without a list", R"({"message":"maintenance"})"},
        {"a text", R"("ok")"},
        {"null", "null"},
        {"truncated", R"([{"productid": "P-9", "name": )"},
        {"an HTML page", "<html><body>502 Bad Gateway</body></html>"},
        {"prices as text", rec::dumpUtf8(rec::Json::array({priced("P-8", "1500"), priced("P-9", "900")}))},
        {"prices of \"NaN\"", rec::dumpUtf8(rec::Json::array({priced("P-8", "NaN")}))},
        {"an unreadable product beside one at -5", rec::dumpUtf8(rec::Json::array({priced("P-8", "abc"), priced("P-9", -5)}))},
        {"a price of 1e308", rec::dumpUtf8(rec::Json::array({priced("P-8", 1e308)}))},
        {"every number at -5", rec::dumpUtf8(rec::Json::array({[&] {
             // Sets the other numeric fields to -5 as well as the price, so that a product
             // negative throughout is refused like one with a single bad value.
             rec::Json map = priced("P-8", -5);
             for (const char* key : {"coastPrice", "quantity", "discountPrice", "minimumPrice", "loyalitypoint"})
                 map[key] = -5;
             return map;
         }()}))},
        {"elements that are not products", "[1, 2, 3]"},
    };
    QStringList said;
    // The state is also the context object, so the connection ends with it. The lambda writes to a
    // local list, which must outlive the loads run below.
    QObject::connect(state, &SellProductsScreenState::messageShown, state,
                     [&said](const QString& text, MessageKind) { said << text; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        said.clear();
        // Saved again for each case, so that a case which wrongly overwrote the copy cannot affect
        // the next one.
        cacheProducts({product("P-1", "avocat")});
        backend->on("GET", kProducts).reply(200, c.body);
        backend->on("GET", kPackages).reply(200, R"("ok")");
        bool done = false;
        // The two loads run one after the other, products first. The lambda captures nothing on
        // purpose: it is a temporary destroyed once the call returns, while parameters live in the
        // coroutine frame until it ends. The flag is passed by reference, so the test has to wait
        // for it before leaving the scope.
        [](SellProductsScreenState* s, bool& finished) -> QCoro::Task<> {
            co_await s->_getAllProducts();
            co_await s->_getAllPackages();
            finished = true;
        }(state, done);
        ASSERT_TRUE(waitUntil([&done] { return done; }));
        EXPECT_EQ(namesOf(PosCatalogue::instance().products()), QStringList{"avocat"});
        EXPECT_EQ(cachedProducts().size(), 1u);
        // PK-1 was saved before the loop and the packages reply is a bare text, so the list shown
        // can only come from the saved copy.
        EXPECT_EQ(codesOf(state->catalogueView().allPackages()), QStringList{"PK-1"});
        EXPECT_EQ(QCoro::waitFor(OfflineDataManager().getSavedPackages()).size(), 1u);
        EXPECT_EQ(said, QStringList{failed}) << "said once, by the products load";
    }
    // No answer at all keeps them too, and says so.
    said.clear();
    backend->on("GET", kProducts).reply(503, "{}");
    QCoro::waitFor(state->_getAllProducts());
    EXPECT_EQ(namesOf(PosCatalogue::instance().products()), QStringList{"avocat"});
    EXPECT_EQ(said.count(), 1);

    // A well-formed empty list is the catalogue.
    backend->on("GET", kProducts).reply(200, "[]");
    // An empty list is an answer, unlike the failures above: it clears the catalogue and the saved
    // copy, with no message.
    QCoro::waitFor(state->_getAllProducts());
    EXPECT_TRUE(PosCatalogue::instance().products().empty());
    EXPECT_EQ(said.count(), 1) << "nothing more said";
    EXPECT_TRUE(waitUntil([this] { return cachedProducts().empty(); })) << "the cache is written off the UI thread";
}

// The second reply is valid JSON but its one entry carries just a code and a country, too little
// to read as an operator. The list from the first reply has to survive it. An absent list and an
// empty one are separate outcomes, each with its own message: the first invites a retry, the
// second says there is no operator.
TEST_F(SellProductsScreenStateTest, AProvidersListThatDoesNotReadKeepsTheOneKnownAndIsToldApart)
{
    const QString address = QStringLiteral("https://hub.merchant-services.test/api/CreditLoaders/GetActiveProviderV2");
    rec::Json moov = rec::parse(readFixture(QStringLiteral("numeric_payment/operator_reply.json")));
    backend->on("GET", address).reply(200, rec::dumpUtf8(rec::Json::array({moov})));
    QCoro::waitFor(state->_getActiveProviders());
    ASSERT_TRUE(state->paymentProgress().activeProviders());
    EXPECT_EQ(state->paymentProgress().activeProviders()->size(), 1u);

    backend->on("GET", address).reply(200, R"([{"code": "MOOV", "countryCode": "TG"}])");
    QCoro::waitFor(state->_getActiveProviders());
    ASSERT_TRUE(state->paymentProgress().activeProviders()) << "the list known stays";
    EXPECT_EQ(state->paymentProgress().activeProviders()->size(), 1u);

    EXPECT_EQ(operatorListMessage(std::nullopt), QStringLiteral("La liste des opérateurs n'a pas pu être lue. Réessayez."));
    EXPECT_EQ(operatorListMessage(std::vector<OperatorModel>{}), QStringLiteral("Aucun opérateur disponible"));
}

// The packages request never ends, so a spinner tied to all loads would stay for good. It depends
// on whether products are known: on while the catalogue is empty, off as soon as the products
// arrive after 200 ms.
TEST_F(SellProductsScreenStateTest, APackageListThatHangsHidesNoProduct)
{
    backend->on("GET", kPackages).hang();
    backend->on("GET", kProducts).reply(200, productList({{"P-1", "avocat"}})).after(200ms);
    unawaited(state->_getAllPackages());
    unawaited(state->_getAllProducts());
    ASSERT_TRUE(waitUntil([this] { return state->isLoading(); })) << "nothing known yet: the spinner";
    ASSERT_TRUE(waitUntil([] { return !PosCatalogue::instance().products().empty(); }));
    EXPECT_FALSE(state->isLoading()) << "products known: no spinner while the packages wait";

    auto other = std::make_unique<QWidget>();
    // A second screen over the same catalogue, which already holds avocat. Its packages load hangs
    // too, yet it must not show the spinner.
    auto* second = new SellProductsScreenState(other.get(), AppOwners(), clock);
    unawaited(second->_getAllPackages());
    QCoreApplication::processEvents();
    EXPECT_FALSE(second->isLoading()) << "a known catalogue is never hidden";
}

// The backend sends B before A and nests three levels under A. The full list comes out sorted with
// each parent ahead of its children, A, A1, A1a, A2, B, while the chips show just A and B.
TEST_F(SellProductsScreenStateTest, TheCategoryTreeGivesTopLevelChipsAndADepthFirstList)
{
    const rec::Json tree = rec::Json::array(
        {category("B", "b", nullptr),
         category("A", "A", nullptr,
                  {category("A1", "A1", "A", {category("A1a", "A1a", "A1")}), category("A2", "A2", "A")})});
    backend->on("GET", kCategories).reply(200, rec::dumpUtf8(tree));
    QCoro::waitFor(state->_getAllCategories());
    // Index 1 is B in the sorted chips, not in the order received. The categories are then loaded
    // again to check that a reload leaves the selection where it was.
    state->catalogueView().selectCategory(1); // B, a leaf
    QCoro::waitFor(state->_getAllCategories());
    EXPECT_EQ(codesOf(state->catalogueView().allCategories()), QStringList({"A", "A1", "A1a", "A2", "B"}));
    EXPECT_EQ(codesOf(state->catalogueView().visibleCategories()), QStringList({"A", "B"}));
    EXPECT_EQ(codesOf(state->catalogueView().categories()), QStringList({"A", "B"}));
    EXPECT_EQ(state->catalogueView().selectedCategoryIndex(), 1) << "the selection stays";
    // Two entries, not five: the tree is saved by its top-level categories, with the children
    // inside them.
    EXPECT_TRUE(waitUntil([] { return QCoro::waitFor(OfflineDataManager().getSavedCategories()).size() == 2u; }));
}

// Both taxes read correctly, one a rate and one a fixed amount. TVA is left out purely because
// isApply is false.
TEST_F(SellProductsScreenStateTest, TaxesApplyOnlyTheAppliedOnes)
{
    backend->on("GET", kApi + QStringLiteral("BeneficiarysTaxes/GetBeneficiarysTaxes"))
        .reply(200, R"([{"code":"TVA","isFixAmount":false,"taxeValue":18,"isApply":false},
                        {"code":"TIMBRE","isFixAmount":true,"taxeValue":500,"isApply":true}])");
    QCoro::waitFor(state->_getTaxes());
    ASSERT_TRUE(PosTaxes::instance().appliedTaxes());
    EXPECT_EQ(TaxModel::codesOf(*PosTaxes::instance().appliedTaxes()), QStringList{"TIMBRE"});
}

// The catalogue is the application's: a read under way when its screen goes still lands there,
// and the screen that asked for it is neither drawn nor used again.
TEST_F(SellProductsScreenStateTest, ALoadThatEndsAfterTheScreenWentChangesNothing)
{
    // The reply stays pending until releaseHeld, which lets the screen be destroyed at a known
    // point in the middle of the load.
    backend->on("GET", kProducts).reply(200, productList({{"P-1", "avocat"}})).holdUntilReleased();
    const auto readsSent = [this] { return backend->requests().size(); };
    // Detached so that the state survives its screen and can still be asked what it did. The
    // pending coroutine also keeps using this object.
    state->setParent(nullptr);
    std::unique_ptr<SellProductsScreenState> orphan(state.data());
    QSignalSpy redraws(state.data(), &SellProductsScreenState::redraw);
    bool done = false;
    [](SellProductsScreenState* s, bool& finished) -> QCoro::Task<> {
        co_await s->_getAllProducts();
        finished = true;
    }(state, done);
    ASSERT_TRUE(waitUntil([&] { return readsSent() == 1; })) << "the load waits for the backend";
    owner.reset();
    // Drops the redraws made while the screen was alive, so the count below covers what happened
    // after it went.
    redraws.clear();
    backend->releaseHeld();
    ASSERT_TRUE(waitUntil([&done] { return done; }));
    state->_onRefresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(redraws.count(), 0);
    EXPECT_EQ(readsSent(), 1u) << "the refresh of a gone screen loads nothing";

    // And a state destroyed while its load waits is simply forgotten.
    auto other = std::make_unique<QWidget>();
    // Unlike the detached state above, this one is deleted with its widget while its load is
    // suspended. The read must finish without touching it and still update the shared catalogue,
    // which the spy on PosCatalogue observes.
    auto* gone = new SellProductsScreenState(other.get(), AppOwners(), clock);
    QSignalSpy catalogueChanges(&PosCatalogue::instance(), &PosCatalogue::changed);
    unawaited(gone->_getAllProducts());
    ASSERT_TRUE(waitUntil([&] { return readsSent() == 2; }));
    other.reset();
    backend->releaseHeld();
    EXPECT_TRUE(waitUntil([&] { return catalogueChanges.count() > 0; })) << "the read lands in the application's catalogue";
}

// Every piece of sale state is first moved off its default, so that the reset is visible. The
// active cart was loaded from a saved one: refresh empties the active cart, but the saved cart
// must keep its line for P-1.
TEST_F(SellProductsScreenStateTest, RefreshStartsASaleAgainAndKeepsALoadedSavedCart)
{
    PosCartManager manager;
    state->followCarts(&manager);
    manager.activeCart().addProduct(cartLine("P-1", 2, 500));
    const QString id = manager.saveActiveCartAsProforma(QStringLiteral("Table 3"));
    manager.loadCartAsActive(id);

    backend->on("GET", kProducts).reply(200, productList({{"P-1", "avocat"}}));
    ProductCategoryModel fruits;
    fruits.categoryCode = QStringLiteral("FRUITS");
    fruits.name = QStringLiteral("Fruits");
    state->catalogueView().selectFromList(fruits, 0, {fruits});
    state->catalogueView().setSearchText(QStringLiteral("avo"));
    state->saleInProgress().setSaleType(PosSaleType::gift);
    state->lastSale().setPendingSaleId(QStringLiteral("S-9"));
    state->catalogueView().showPackages();
    state->_onRefresh();
    EXPECT_FALSE(state->catalogueView().selectedCategoryCode());
    EXPECT_TRUE(state->catalogueView().searchText().isEmpty());
    EXPECT_EQ(state->saleInProgress().saleType(), PosSaleType::normal);
    EXPECT_FALSE(state->lastSale().pendingSaleId());
    EXPECT_FALSE(state->catalogueView().showsPackages());
    EXPECT_TRUE(manager.activeCart().products().empty());
    EXPECT_EQ(manager.savedCart(id)->products().size(), 1u) << "the saved cart keeps its lines";

    // The refresh has only started here. The selection is already back to all products, yet the
    // grid is empty because this test had no catalogue before.
    EXPECT_TRUE(state->isRefreshing()) << "the refresh shows it is loading";
    EXPECT_EQ(state->catalogueView().selectedCategoryIndex(), -1) << "the all-products chip";
    EXPECT_TRUE(state->catalogueView().filteredProducts().empty()) << "nothing known yet";
    ASSERT_TRUE(waitUntil([this] { return !state->isRefreshing(); }));
    EXPECT_EQ(namesOf(state->catalogueView().filteredProducts()), QStringList{"avocat"}) << "the grid shows the catalogue again";
    // The second refresh starts with avocat known, so the grid must stay filled during the reload.
    // This is the counterpart of the empty grid after the first one.
    state->_onRefresh();
    EXPECT_EQ(namesOf(state->catalogueView().filteredProducts()), QStringList{"avocat"}) << "at once, while it reloads";
    ASSERT_TRUE(waitUntil([this] { return !state->isRefreshing(); }));
}

// The point of sale sells the products on sale only, and follows a sale switch or an edit made on
// another screen: a product switched off leaves at once, and stays out even when a read sent
// before the switch answers after it; the next read settles what the backend holds.
TEST_F(SellProductsScreenStateTest, TheCatalogueHoldsTheProductsOnSaleAndFollowsSwitchesMadeElsewhere)
{
    // Name and reference are both set to the product id, so the name lists below read as lists of
    // ids.
    const auto catalogue = [](std::vector<std::pair<const char*, bool>> products) {
        rec::Json list = rec::Json::array();
        for (const auto& [id, onSale] : products) {
            rec::Json map = productMap(id, id);
            map["reference"] = id;
            map["isSellable"] = onSale;
            list.push_back(map);
        }
        return rec::dumpUtf8(list);
    };
    // Counts the catalogue requests alone; the sale switch and other loads also reach the backend.
    const auto reads = [this] {
        return std::count_if(backend->requests().begin(), backend->requests().end(),
                             [](const RecordedRequest& r) { return r.address == kProducts; });
    };
    backend->on("GET", kProducts).reply(200, catalogue({{"P-1", true}, {"P-2", false}, {"P-3", true}}));
    QCoro::waitFor(state->_getAllProducts());
    EXPECT_EQ(namesOf(PosCatalogue::instance().products()), QStringList({"P-1", "P-3"}));
    EXPECT_EQ(namesOf(state->catalogueView().filteredProducts()), namesOf(PosCatalogue::instance().products()));

    MerchantBloc bloc;
    // The point of sale's read is held; the switch's own read of the list, just before it is
    // sent, answers.
    const auto before = catalogue({{"P-1", true}, {"P-2", false}, {"P-3", true}});
    const int readsBefore = int(reads());
    // The reply is chosen for each request. With one read done so far, the request that brings the
    // count to 2 is held and later ones answer at once. Holding them all would block the switch,
    // which reads the list before sending its own request.
    backend->on("GET", kProducts).answerWith([&reads, readsBefore, before](const RecordedRequest&) {
        Route list;
        list.reply(200, before);
        if (reads() == readsBefore + 1)
            list.holdUntilReleased();
        return list;
    });
    bool readDone = false;
    [](SellProductsScreenState* s, bool& finished) -> QCoro::Task<> {
        co_await s->_getAllProducts();
        finished = true;
    }(state, readDone);
    // The held read must be on its way before the switch is made; otherwise it would not be an
    // answer older than the switch.
    ASSERT_TRUE(waitUntil([&] { return reads() == 2; }));
    backend->on("POST", kApi + "BeneficiarySales/MakeProductSellableOrNot/P-1").reply(200, "true");
    bloc.add(OnOffProductEvent("P-1"));
    ASSERT_TRUE(waitUntil([this] { return namesOf(state->catalogueView().filteredProducts()) == QStringList{"P-3"}; })) << "out at once";
    backend->on("GET", kProducts).reply(500, "{}"); // the read the switch asks for fails
    // The released reply still lists P-1 as on sale. As the newer read is set to fail, nothing but
    // the memory of the switch can keep P-1 out.
    backend->releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return readDone; }));
    EXPECT_EQ(namesOf(PosCatalogue::instance().products()), QStringList{"P-3"}) << "the read sent before the switch does not bring it back";

    // P-3 saved off sale by the product editor (what it tells once its save is done), P-1 switched
    // back on meanwhile: the read tells.
    backend->on("GET", kProducts).reply(200, catalogue({{"P-1", true}, {"P-2", false}, {"P-3", false}}));
    // P-3 is reported off sale, and the read that follows brings P-1 back. A read sent after the
    // switch is believed, where the one sent before it was not.
    PosCatalogue::instance().productEdited(QStringLiteral("P-3"), false);
    ASSERT_TRUE(waitUntil([this] { return namesOf(state->catalogueView().filteredProducts()) == QStringList{"P-1"}; }));
    EXPECT_EQ(namesOf(PosCatalogue::instance().products()), QStringList{"P-1"});
}

// A catalogue read still on its way when the merchant signs out belongs to the session that
// ended: its answer is neither shown to the next session nor written over the saved copy.
TEST_F(SellProductsScreenStateTest, ACatalogueReadThatOutlivesItsSessionLandsNowhere)
{
    cacheProducts({product("P-1", "avocat")});
    backend->on("GET", kProducts).reply(200, productList({{"P-9", "ancien"}})).holdUntilReleased();
    bool readDone = false;
    [](bool& finished) -> QCoro::Task<> {
        co_await PosCatalogue::instance().read();
        finished = true;
    }(readDone);
    ASSERT_TRUE(waitUntil([this] { return !backend->requests().empty(); }));
    PosCatalogue::instance().clear(); // what signing out does
    backend->releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return readDone; }));
    EXPECT_TRUE(PosCatalogue::instance().products().empty());
    EXPECT_EQ(namesOf(cachedProducts()), QStringList{"avocat"}) << "the saved copy is not overwritten";
}

// The amount charged must not change when a package is split. At 800, the P-100 units keep their
// price of 100 and P-300 takes the rest, 800 - 2 x 100 = 600. For three packages that gives 3 x
// 600 + 6 x 100 = 2400, which is 3 x 800.
TEST_F(SellProductsScreenStateTest, RequestLinesSellAPackageAsItsContents)
{
    backend->on("GET", kApi + QStringLiteral("Packages/PK-1")).reply(200, rec::dumpUtf8(packageDetails("PK-1")));
    // Registers SP-1 as a service package, even with empty details. That is what keeps it as a
    // single line at 5000 in the cases below.
    state->saleInProgress().keepServicePackageDetails(QStringLiteral("SP-1"), ServicePackageDetails());

    struct Case {
        const char* name;
        std::vector<SaleProduct> cart;
        QStringList expected; // "id quantity@price"
    };
    // Same product and price as the plain P-100 lines, but with the deposit flag, so it must stay
    // on a line of its own.
    SaleProduct withDeposit = cartLine("P-100", 1, 100);
    withDeposit.withConsigne = true;
    // In the merge case, P-100 at 100 comes from two cart lines and from the package: 1 + 2 + 2 =
    // 5. The merged line stays where the product first appeared, ahead of P-300; the one at 150
    // remains separate because its price differs.
    const std::vector<Case> cases = {
        {"package of 300 x 1 and 100 x 2 at 800, three times",
         {cartLine("PK-1", 3, 800, false)},
         {"P-300 3@600.000000", "P-100 6@100.000000"}},
        {"same product, price and deposit flag merge",
         {cartLine("P-100", 1, 100), cartLine("PK-1", 1, 800, false), cartLine("P-100", 2, 100), withDeposit,
          cartLine("P-100", 1, 150)},
         {"P-100 5@100.000000", "P-300 1@600.000000", "P-100 1@100.000000", "P-100 1@150.000000"}},
        {"a service package is one line", {cartLine("SP-1", 1, 5000, false)}, {"SP-1 1@5000.000000"}},
        {"an unknown package goes as it is", {cartLine("PK-404", 2, 700, false)}, {"PK-404 2@700.000000"}},
        {"quantity 0 sends nothing", {cartLine("PK-1", 0, 800, false)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<SaleProduct> lines = QCoro::waitFor(state->_buildSalesProductsForApi(c.cart));
        QStringList got;
        for (const SaleProduct& l : lines)
            got << l.productId + QLatin1Char(' ') + l.quantity.toString() + QLatin1Char('@')
                       + QString::number(l.productAmount, 'f', 6);
        // Compares the order of the lines as well as their content, with prices to six decimals.
        EXPECT_EQ(got, c.expected);
    }
    const std::vector<SaleProduct> contents =
        QCoro::waitFor(state->_buildSalesProductsForApi({cartLine("PK-1", 3, 800, false)}));
    EXPECT_TRUE(contents[0].quantity.isInteger()) << "whole quantities stay whole";
    EXPECT_FALSE(contents[0].promoPrice);

    // Read once online, the package is found offline by a later screen.
    backend->refuse(QStringLiteral("tg.merchant-backend.test"));
    // A new state holds no package details of its own, so with the backend refusing connections
    // the contents of PK-1 can only come from what the earlier read stored.
    auto other = std::make_unique<QWidget>();
    auto* later = new SellProductsScreenState(other.get(), AppOwners(), clock);
    const std::vector<SaleProduct> offline = QCoro::waitFor(later->_buildSalesProductsForApi({cartLine("PK-1", 1, 800, false)}));
    ASSERT_EQ(offline.size(), 2u);
    EXPECT_EQ(offline[1].productId, QStringLiteral("P-100"));
}

// Package details are waited for up to 10 seconds on the injected clock. Past that the package is
// sold as its own line, PK-1, so that the sale can go on without them.
TEST_F(SellProductsScreenStateTest, ASilentBackendHoldsTheSaleTenSecondsAtMost)
{
    backend->on("GET", kApi + QStringLiteral("Packages/PK-1")).hang();
    std::optional<std::vector<SaleProduct>> lines;
    std::vector<SaleProduct> cart{cartLine("PK-1", 1, 800, false)};
    [](SellProductsScreenState* s, std::vector<SaleProduct> in, std::optional<std::vector<SaleProduct>>& out) -> QCoro::Task<> {
        out = co_await s->_buildSalesProductsForApi(std::move(in));
    }(state, std::move(cart), lines);
    // The clock may only move once the request is out. Advancing it earlier could pass the time
    // before the wait has begun.
    ASSERT_TRUE(waitUntil([this] { return backend->requests().size() == 1; }));
    // One millisecond short of the limit: still waiting. The next step brings the total to exactly
    // 10000 ms and ends the wait, which fixes the boundary on both sides.
    clock.advance(9999ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(lines);
    clock.advance(1ms);
    ASSERT_TRUE(waitUntil([&lines] { return lines.has_value(); }));
    ASSERT_EQ(lines->size(), 1u);
    EXPECT_EQ(lines->at(0).productId, QStringLiteral("PK-1"));
}
