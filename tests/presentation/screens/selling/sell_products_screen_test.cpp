/*
 * Drives the point-of-sale selling screen inside the real app shell against a scripted backend,
 * and checks what the seller sees, what the cart holds and what reaches the customer display. The
 * fixture registers default replies; a test overrides the ones it cares about before the load that
 * uses them, then taps or types and waits on conditions, because loads and redraws finish on later
 * turns of the event loop. Catalogue, taxes and display are reached as shared instances, the cart
 * through the registry of the main screen. Paging and text search are also tested alone, without a
 * screen.
 */
#include "app/presentation/screens/selling/sell_products_screen.h"

#include "app/data/local_storage.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/active_theme.h"
#include "app/presentation/components/network_image.h"
#include "app/presentation/components/pos_package_mini_tile.h"
#include "app/presentation/components/pos_sell_product_tile.h"
#include "app/presentation/components/tile_painting.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/selling/customer_picker.h"
#include "app/presentation/screens/selling/sell_cart_panel.h"
#include "app/presentation/screens/selling/sell_catalogue_paging.h"
#include "app/presentation/screens/selling/sell_catalogue_panel.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/screens/shell/main_screen.h"
#include "app/presentation/screens/shell/menu_choice.h"
#include "app/presentation/screens/shell/tab_screens.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/presentation/state/pos_taxes.h"
#include "app/presentation/state/theme_mode_cubit.h"
#include "app/services/display/customer_display_service.h"
#include "app/utils/globals.h"
#include "app/data/offline_data_manager.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/fixtures.h"
#include "support/manual_clock.h"
#include "support/screenshots.h"
#include "support/sell_screen_fixture.h"
#include "support/socat_pty_pair.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The replies are registered under these full addresses, and some tests count recorded requests by
// comparing with them, so an address has to match the one the app builds character for character.
const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kProducts = kApi + QStringLiteral("Products/GetAllProducts");
const QString kPackages = kApi + QStringLiteral("Packages/GetAllPackages");
const QString kCategories = kApi + QStringLiteral("Category/GetAllCategory");
const QString kServicePackages = kApi + QStringLiteral("ServicePackages/GetAllServicePackages");
const QString kTaxes = kApi + QStringLiteral("BeneficiarysTaxes/GetBeneficiarysTaxes");

// Builds one product as the backend would send it: the fixture file supplies the full set of
// fields, and the arguments overwrite those the tests check. The reference is derived from the id,
// so "P-1" gets "REF-P-1".
rec::Json productMap(const QString& id, const QString& name, double selling, double discount, const QString& category = "FRUITS")
{
    rec::Json map = rec::parse(readFixture(QStringLiteral("pos/product.json")));
    map["productid"] = id.toStdString();
    map["name"] = name.toStdString();
    map["reference"] = ("REF-" + id).toStdString();
    map["productcategorycode"] = category.toStdString();
    map["sellingprice"] = selling;
    map["discountPrice"] = discount;
    // These overrides keep the product plain whatever the fixture file holds: no variants, no
    // container product, no picture to ask for and no minimum price above zero.
    map["HasVariants"] = false;
    map["ContainerProductId"] = nullptr;
    map["imageUrl"] = nullptr;
    map["minimumPrice"] = 0;
    return map;
}

// Serialises the items as the JSON list a catalogue address answers with. The vector is taken by
// value so that each map can be moved into the list.
QByteArray listOf(std::vector<rec::Json> items)
{
    // Starting from an explicit array makes an empty vector come out as an empty list.
    rec::Json list = rec::Json::array();
    for (auto& item : items)
        list.push_back(std::move(item));
    return rec::dumpUtf8(list);
}

// A category without children. A test that needs a deeper level overwrites
// "childProductCategories" on the returned value, as the one with BOISSONS does.
rec::Json category(const QString& code, const QString& name)
{
    return rec::Json{{"productcategorycode", code.toStdString()}, {"productcategoryparentName", nullptr}, {"name", name.toStdString()},
                     {"childProductCategories", rec::Json::array()}};
}

// Finds a descendant by object name and gives null when the parent is null or nothing matches.
// Tests rely on that null both to wait for a widget and to assert that it is absent.
template <typename T>
T* child(QWidget* parent, const QString& name)
{
    return parent ? parent->findChild<T*>(name) : nullptr;
}

} // namespace

// Shared ground for the screen tests: default backend replies, a way to open the screen once it is
// loaded, and helpers that tap painted rows, which are not widgets and so cannot be clicked by
// name.
class SellProductsScreenTest : public SellScreenFixture {
protected:
    // The base class is set up first because the replies below are registered on its backend.
    // Nothing is opened here, so a test can still replace a reply before the first load.
    void SetUp() override
    {
        SellScreenFixture::SetUp();
        // Both products are discounted, and they sit in different categories. P-1 goes from 2000
        // to 1500, P-2 from 1500 to 1200; the totals expected further down come from the lower
        // prices.
        backend->on("GET", kProducts)
            .reply(200, listOf({productMap("P-1", "Poulet braisé", 2000, 1500), productMap("P-2", "Riz gras", 1500, 1200, "PLATS")}));
        backend->on("GET", kCategories).reply(200, listOf({category("FRUITS", "Fruits"), category("PLATS", "Plats")}));
        backend->on("GET", kPackages).reply(200, R"([{"code":"PK-1","label":"Menu midi","productCount":3}])");
        backend->on("GET", kServicePackages).reply(200, "[]");
        // One proportional and one fixed tax, so both kinds count in a total: a net amount of 2400
        // gets 240 from TVA and 500 from TIMBRE, which makes 3140.
        backend->on("GET", kTaxes)
            .reply(200, R"([{"code":"TVA","isFixAmount":false,"taxeValue":10,"isApply":true},
                            {"code":"TIMBRE","isFixAmount":true,"taxeValue":500,"isApply":true}])");
    }

    // Opens the screen and returns once the two products are known, the applied taxes are there
    // and loading is over. The count of 2 is fixed, so a test that serves another number of
    // products needs its own condition.
    SellProductsScreen* open()
    {
        return openSellScreen([](SellProductsScreen& screen) {
            return PosCatalogue::instance().products().size() == 2 && PosTaxes::instance().appliedTaxes() && !screen.state().isLoading();
        });
    }
    // Looks the cart up through main on each call, so it follows a test that replaces main with a
    // new screen.
    PosCartManager& cart() { return RootRegistry::of(main)->get<PosCartManager>(); }
    // Clicks inside a row's rectangle. visualRect gives viewport coordinates, so the click goes to
    // the viewport and not to the view. The default offset of 20 by 20 lands inside the tile, away
    // from its edge.
    static void tapRow(QListView* view, int row, QPoint offset = {20, 20})
    {
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.topLeft() + offset);
    }
    // Gives the row that shows a product, or -1 when it is not in the view. The cast is unchecked:
    // the view must use a PosProductListModel, as the grid and the strip do; the list of cart
    // lines must not be passed here.
    static int rowOf(QListView* view, const QString& productId)
    {
        const auto& records = static_cast<PosProductListModel*>(view->model())->records();
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i].productId == productId)
                return int(i);
        return -1;
    }
    // Searches everything under the navigator, so it gives null while no dialog with that button
    // is open. Tests wait for non-null to know a dialog has opened and for null to know it has
    // gone.
    QAbstractButton* dialogButton(const char* name)
    {
        return root->navigator().findChild<QAbstractButton*>(QString::fromLatin1(name));
    }

};

// Follows one sale from the tile to the payment step: the prices drawn on the tile, the line in
// the cart, the total with taxes, and the bytes that come out of a pseudo-terminal standing for
// the customer display.
TEST_F(SellProductsScreenTest, ADiscountedProductShowsBothPricesAndSellsWithTaxesOnTheDisplay)
{
    SocatPtyPair pair;
    ASSERT_TRUE(pair.isReady()) << pair.error().toStdString();
    // The port is set before the screen opens, and waitFor keeps the event loop running until the
    // setting has finished, so that frames sent later go to this pair.
    QCoro::waitFor(CustomerDisplayService::instance().setPort(pair.sendEnd()));
    PtyReader reader(pair);
    ASSERT_TRUE(reader.isOpen());

    SellProductsScreen* screen = open();
    ASSERT_TRUE(screen->isWide());
    ASSERT_TRUE(screen->isExtraLarge());
    auto* grid = screen->catalogue()->grid();
    ASSERT_TRUE(grid->isVisible());
    // The grid's row is used as an index into the catalogue. That holds while no search, category
    // or later page changes which products the rows show.
    const ProductModel poulet = PosCatalogue::instance().products()[size_t(rowOf(grid, "P-1"))];
    using Part = TilePricePart;
    // The large tile puts the full price before the reduced one, and the flag is true on the full
    // price. The text has a narrow no-break space between thousands and a no-break space before
    // and inside "F CFA", so ordinary spaces would not compare equal.
    EXPECT_EQ(PosSellProductTileDelegate::priceParts(poulet, PosSellProductTileDelegate::Kind::large),
              (std::vector<Part>{{QString::fromUtf8("2\u202F000\u00A0F\u00A0CFA"), true}, {QString::fromUtf8("1\u202F500\u00A0F\u00A0CFA"), false}}));
    // The compact tile carries the same two parts in the opposite order, reduced price first.
    EXPECT_EQ(PosSellProductTileDelegate::priceParts(poulet, PosSellProductTileDelegate::Kind::compact),
              (std::vector<Part>{{QString::fromUtf8("1\u202F500\u00A0F\u00A0CFA"), false}, {QString::fromUtf8("2\u202F000\u00A0F\u00A0CFA"), true}}));

    tapRow(grid, rowOf(grid, "P-1"));
    ASSERT_EQ(cart().activeCart().products().size(), 1u);
    const SaleProduct line = cart().activeCart().products()[0];
    // The line keeps both prices: productAmount stays at the full 2000 and the discount travels
    // apart in promoPrice.
    EXPECT_EQ(line.productAmount, 2000.0);
    EXPECT_EQ(line.promoPrice, 1500.0);
    // A second tap on the same product raises the quantity of its line to 2 instead of adding a
    // second line.
    tapRow(grid, rowOf(grid, "P-1"));
    EXPECT_EQ(cart().activeCart().products()[0].quantity, rec::Number(2));
    // Leaves the P-1 line behind before the sale under test. The total below counts P-2 alone,
    // which it could not do if the two units of P-1 were still in the active cart.
    cart().setDefaultAsActive();

    double paid = 0;
    // The hook stands in for the payment step and records the total handed to it. It writes to a
    // local variable, so it must not be called after this test has ended.
    screen->hooks()._setPaymentMethod = [&](double total) { paid = total; };
    tapRow(grid, rowOf(grid, "P-2"));
    tapRow(grid, rowOf(grid, "P-2"));
    QCoreApplication::processEvents();
    auto* sell = child<QPushButton>(screen, "sellButton");
    ASSERT_TRUE(sell && sell->isVisible());
    // Two units of P-2 at 1200 make 2400; 10 % adds 240 and the fixed tax 500, hence 3140.
    EXPECT_EQ(child<QLabel>(screen, "totalValue")->text(), QString::fromUtf8("3\u202F140\u00A0F\u00A0CFA"));
    // The count is of lines, not units: two taps on P-2 still read "1 article".
    EXPECT_EQ(child<QLabel>(screen, "cartCount")->text(), "1 article");
    (void)reader.takeEverythingSent(); // the welcome frames of the start
    sell->click();
    EXPECT_EQ(paid, 3140.0);
    EXPECT_EQ(screen->state().saleInProgress().totalAmount(), 3140.0);
    // The cart's own frames may still be on their way: what arrives is gathered.
    QByteArray displayed;
    // Bytes may arrive in pieces, so each try appends to what came before and looks for the whole
    // frame in the sum. Testing each piece alone could miss a frame split between two reads.
    EXPECT_TRUE(waitUntil([&] {
        displayed += reader.takeEverythingSent();
        return displayed.contains(CustomerDisplayService::frame(QStringLiteral("TOTAL"), QStringLiteral("3 140 FCFA")));
    }));
    // Pins the layout of a frame: a form feed, then two lines of 20 characters, each with its text
    // centred and closed by a carriage return. TOTAL has 7 spaces before it and 8 after, so the
    // odd space goes to the right. The display text uses plain spaces, unlike the labels on
    // screen.
    EXPECT_EQ(CustomerDisplayService::frame(QStringLiteral("TOTAL"), QStringLiteral("3 140 FCFA")),
              QByteArray("\x0C") + "       TOTAL        \r" + "     3 140 FCFA     \r");

    saveScreenshots(*root, QStringLiteral("sell_products_wide_cart"));
}

// A reply holding a product priced below zero is no catalogue (the one known stays); a copy kept
// from before that holds one shows it not for sale, and it never makes a line.
TEST_F(SellProductsScreenTest, AProductPricedBelowZeroIsShownNotForSaleAndNeverMakesALine)
{
    rec::Json broken = productMap("P-3", "Prix cassé", -5, 0);
    broken["quantity"] = -3;
    const QByteArray catalogue = listOf({productMap("P-1", "Poulet braisé", 2000, 1500), broken});
    // The stored copy is built straight from the maps and saved before the screen opens. It is
    // what gives open() its two products, since the reply with the negative price is refused as a
    // whole, P-1 included.
    QCoro::waitFor(OfflineDataManager().saveProducts(
        std::vector<ProductModel>{ProductModel::fromMap(rec::parse(catalogue).at(0)), ProductModel::fromMap(broken)}));
    backend->on("GET", kProducts).reply(200, catalogue);
    SellProductsScreen* screen = open();
    // Waits for the refusal in the log, so that the checks below run after the reply was judged
    // and not merely before it arrived.
    EXPECT_TRUE(waitUntil([&] { return logs->contains(QStringLiteral("a price below zero for product 'P-3'")); }))
        << "the reply was not taken for the catalogue";
    auto* grid = screen->catalogue()->grid();
    const int brokenRow = rowOf(grid, "P-3");
    ASSERT_GE(brokenRow, 0);
    const ProductModel& shown = static_cast<PosProductListModel*>(grid->model())->records()[size_t(brokenRow)];
    // In place of prices the tile has a single part with the word for not for sale, and its flag
    // is false.
    EXPECT_EQ(PosSellProductTileDelegate::priceParts(shown, PosSellProductTileDelegate::Kind::large),
              (std::vector<TilePricePart>{{"Invendable", false}}));

    // Two taps, so that neither making a line nor raising a quantity can get through. The events
    // are then processed to give any delayed addition time to show.
    tapRow(grid, brokenRow);
    tapRow(grid, brokenRow);
    QCoreApplication::processEvents();
    EXPECT_TRUE(cart().activeCart().products().empty());
    EXPECT_TRUE(logs->contains(QStringLiteral("P-3")));

    // The good product beside it sells, and the total is that of its line alone.
    tapRow(grid, rowOf(grid, "P-1"));
    ASSERT_EQ(cart().activeCart().products().size(), 1u);
    // totalPrice() leaves taxes out: one P-1 at its reduced price is 1500, whereas with 10 % and
    // the fixed 500 it would be 2150.
    EXPECT_DOUBLE_EQ(cart().activeCart().totalPrice(), 1500);
}

// Checks that a known catalogue stays on screen in both bad moments of a new read: while the
// answer is still pending and after it has come back as a failure.
TEST_F(SellProductsScreenTest, APointOfSaleOpenedAgainFromTheMenuShowsTheKnownCatalogueWhileItsReadWaitsAndWhenItFails)
{
    // The merchant goes to the module chooser (the account screen's "Menu principal") and opens
    // the point of sale again: the catalogue is known, and the new selling tab reads it again.
    open();
    // Counts the catalogue reads made so far. Other requests are left out by comparing the full
    // address.
    const auto reads = [this] {
        return std::count_if(backend->requests().begin(), backend->requests().end(),
                             [](const RecordedRequest& r) { return r.address == kProducts; });
    };
    const auto readsBefore = reads();
    // Replaces the default reply for the next read with a failure that is held back until
    // releaseHeld(), so the pending state lasts as long as the test needs it.
    backend->on("GET", kProducts).reply(503, "{}").holdUntilReleased();
    auto* chooser = new MenuChoice;
    root->navigator().push(chooser);
    QTest::mouseClick(chooser->findChild<QAbstractButton*>(QStringLiteral("menuTile_pos")), Qt::LeftButton);
    auto* again = qobject_cast<MainScreen*>(root->navigator().currentPage());
    // The page must be a new main screen. With the first one still current, the checks would pass
    // on widgets that had been loaded before.
    ASSERT_TRUE(again && again != main);
    auto* screen = again->findChild<SellProductsScreen*>();
    ASSERT_NE(screen, nullptr);
    QStringList said;
    // Gathers the messages the state sends out. The first of them is the sign, further down, that
    // the failed read has been handled.
    QObject::connect(&screen->state(), &SellProductsScreenState::messageShown, screen,
                     [&said](const QString& text, MessageKind) { said << text; });

    // Run twice, once for each moment. It processes events first so that a pending redraw cannot
    // hide an emptied list, then looks at the state, the chip's count and the rows themselves.
    const auto showsTheCatalogue = [screen] {
        QCoreApplication::processEvents();
        EXPECT_FALSE(screen->state().isLoading());
        EXPECT_EQ(screen->state().catalogueView().filteredProducts().size(), 2u);
        EXPECT_EQ(child<QPushButton>(screen, "allProductsChip")->text(), "Toutes (2)");
        auto* grid = screen->catalogue()->grid();
        EXPECT_TRUE(grid->isVisible());
        EXPECT_GE(rowOf(grid, "P-1"), 0);
        EXPECT_GE(rowOf(grid, "P-2"), 0);
    };
    // The request has been recorded but its answer is held, so from here until the release the
    // read is certainly under way.
    ASSERT_TRUE(waitUntil([&] { return reads() > readsBefore; }));
    {
        SCOPED_TRACE("while the read is on its way");
        showsTheCatalogue();
    }
    backend->releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !said.isEmpty(); }));
    {
        SCOPED_TRACE("once the read failed");
        showsTheCatalogue();
    }
}

// Checks the row of page buttons and the slicing of products as plain functions. Pages hold 20
// products and are numbered from 0 in code, while the buttons count from 1.
TEST(SellCataloguePagingTest, PageRowsKeepSevenButtonsAroundTheCurrentPage)
{
    using namespace SellCataloguePaging;
    const struct {
        size_t products;
        int page;
        // The row as text: square brackets mark the current page, round ones an arrow that cannot
        // be used, and "…" a gap. 800 products make 40 pages, so page index 19 is button 20 with
        // three neighbours on each side; 160 make 8, where the seven buttons meet the last page
        // and no gap is drawn; 20 fit on one page, so there is no row at all.
        const char* row;
    } cases[] = {
        {800, 19, "< 1 … 17 18 19 [20] 21 22 23 … 40 >"},
        {160, 0, "(<) [1] 2 3 4 5 6 7 8 >"},
        {21, 0, "(<) [1] 2 >"},
        {20, 0, ""},
        {800, 39, "< 1 … 34 35 36 37 38 39 [40] (>)"},
        {41, 7, "< 1 2 [3] (>)"}, // a page beyond the last shows the last
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(pageRow(c.products, c.page)), QString::fromUtf8(c.row)) << c.products << " " << c.page;

    // 45 products with their position as id, so an id tells which slice was taken: page 0 starts
    // at 0, page 1 at 20, and page 2 holds the last five, 40 to 44.
    std::vector<ProductModel> products(45);
    for (size_t i = 0; i < products.size(); ++i)
        products[i].productId = QString::number(i);
    EXPECT_EQ(_paginatedProducts(products, 1).front().productId, "20");
    EXPECT_EQ(_paginatedProducts(products, 2).size(), 5u);
    // Page index 9 does not exist and falls back to the last page, which starts at 40.
    EXPECT_EQ(_paginatedProducts(products, 9).front().productId, "40");

    // Rows of a shared catalogue page the same way, on the catalogue's own records.
    const ProductRows all(makeProductList(products));
    const ProductRows second = _paginatedProducts(all, 1);
    ASSERT_EQ(second.size(), 20u);
    // Comparing addresses shows that a page refers to the catalogue's own records and copies no
    // product.
    EXPECT_EQ(&second[0], &all[20]);
    EXPECT_TRUE(_paginatedProducts(all, 1).sameRowsAs(second)) << "the same page twice: the grid keeps its rows";
    EXPECT_EQ(_paginatedProducts(all, 9).size(), 5u);
    // The ids ending in 0 are 0, 10, 20, 30 and 40. Five rows fit on one page, so asking for page
    // index 4 falls back to the first, whose fifth row is 40.
    const ProductRows tens = ProductRows::matching(all.shared(), [](const ProductModel& p) { return p.productId.endsWith(QLatin1Char('0')); });
    EXPECT_EQ(tens.size(), 5u);
    EXPECT_EQ(_paginatedProducts(tens, 4)[4].productId, "40") << "a category's rows, on one page";

    // Exactly 20 products fill one page and start no second one, so page index 3 again gives all
    // 20.
    products.resize(20);
    EXPECT_EQ(_paginatedProducts(products, 3).size(), 20u);
}

// Measures the space the style leaves for a button's text, because a button can be large enough as
// a widget while the padding of the style sheet leaves no room for the number.
TEST_F(SellProductsScreenTest, EveryPageButtonHasRoomForItsNumberAndTurnsThePage)
{
    std::vector<rec::Json> products;
    for (int i = 0; i < 45; ++i)
        products.push_back(productMap(QStringLiteral("P-%1").arg(i), QStringLiteral("Produit %1").arg(i), 1000, 0));
    backend->on("GET", kProducts).reply(200, listOf(std::move(products)));
    // open() waits for two products, so this test brings its own condition. 45 products give three
    // pages, hence the buttons 0 to 2 and the two arrows.
    SellProductsScreen* screen = openSellScreen([](SellProductsScreen& s) { return PosCatalogue::instance().products().size() == 45 && !s.state().isLoading(); });
    ASSERT_TRUE(screen && screen->isExtraLarge());
    // Without a style sheet the measurement below would pass for the wrong reason, so the test
    // stops if the theme is not applied.
    ASSERT_FALSE(qApp->styleSheet().isEmpty()) << "the theme's button padding is what left the boxes empty";
    for (const char* name : {"pageButton_0", "pageButton_1", "pageButton_2", "previousPageButton", "nextPageButton"}) {
        // Assigned inside the wait, since the row of pages may be rebuilt and only the button
        // found on the successful try is known to be the visible one.
        QPushButton* button = nullptr;
        // The row of pages follows the products the screen shows, drawn on a later turn.
        ASSERT_TRUE(waitUntil([&] { return (button = child<QPushButton>(screen, QString::fromLatin1(name))) && button->isVisible(); }))
            << name;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // Asks the button's own style for the contents rectangle, which takes padding and borders
        // off the outer size. The text's advance width has to fit in it.
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        EXPECT_GE(contents.width(), button->fontMetrics().horizontalAdvance(button->text())) << name;
        EXPECT_FALSE(button->text().isEmpty()) << name;
    }
    EXPECT_EQ(child<QPushButton>(screen, "pageButton_2")->text(), "3");
    child<QPushButton>(screen, "pageButton_2")->click();
    // The last page keeps 45 - 40 = 5 products. The wait is for the model, which follows the click
    // on a later turn.
    EXPECT_TRUE(waitUntil([&] { return screen->catalogue()->grid()->model()->rowCount() == 5; })) << "the last page holds 5";
    EXPECT_FALSE(child<QPushButton>(screen, "pageButton_2")->isEnabled()) << "the current page";
}

TEST_F(SellProductsScreenTest, ChipsStopAtFourAndBackReturnsToTheLevelAbove)
{
    // Three categories without children and one with two, so the top level has exactly four chips
    // and a level below exists to go down into.
    rec::Json parent = category("BOISSONS", "Boissons");
    parent["childProductCategories"] = rec::Json::array({category("JUS", "Jus"), category("EAU", "Eau")});
    backend->on("GET", kCategories)
        .reply(200, listOf({category("A", "Alpha"), category("B", "Beta"), category("C", "Gamma"), parent}));
    SellProductsScreen* screen = open();
    ASSERT_TRUE(waitUntil([&] { return screen->state().catalogueView().visibleCategories().size() == 4; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(child<QPushButton>(screen, "categoryChip_3"));
    EXPECT_FALSE(child<QPushButton>(screen, "moreCategoriesChip")) << "4 categories: no Plus";
    EXPECT_EQ(child<QPushButton>(screen, "allProductsChip")->text(), "Toutes (2)");

    const auto& level = screen->state().catalogueView().visibleCategories();
    const auto boissons = std::find_if(level.begin(), level.end(), [](const auto& c) { return c.categoryCode == "BOISSONS"; });
    // Selecting by position goes through the code a chip uses. The position is worked out before
    // the call, because the selection changes which categories are visible.
    screen->catalogue()->_selectCategory(int(boissons - level.begin()));
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->state().catalogueView().visibleCategories().size(), 2u);
    // Going down a level selects none of its categories: JUS and EAU are on show, and neither is
    // chosen yet.
    EXPECT_FALSE(screen->state().catalogueView().selectedCategoryIndex());
    auto* back = child<QAbstractButton>(screen, "categoryBackButton");
    ASSERT_TRUE(back && back->isVisible());
    back->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->state().catalogueView().visibleCategories().size(), 4u);
    EXPECT_FALSE(back->isVisible());
    // Going back restores the four chips but not the full product list: the catalogue still holds
    // two products, in FRUITS and PLATS, and the filtered list stays empty.
    EXPECT_TRUE(screen->state().catalogueView().filteredProducts().empty());

    // Adds a fifth category by repeating the first; only the number matters here. The change is
    // made inside setState so that the screen is rebuilt from it.
    screen->state().setState([&] {
        std::vector<ProductCategoryModel> five = screen->state().catalogueView().categories();
        five.push_back(five.front());
        screen->state().catalogueView().setCategories(std::move(five));
    });
    QCoreApplication::processEvents();
    EXPECT_TRUE(child<QPushButton>(screen, "moreCategoriesChip")) << "5 categories: Plus";
    // Chips are numbered from 0, so the four shown are 0 to 3, and the fifth category must not get
    // a chip of its own.
    EXPECT_FALSE(child<QPushButton>(screen, "categoryChip_4"));

    QScrollBar* bar = screen->catalogue()->chipRow()->horizontalScrollBar();
    // Sets a range by hand, so the expected values do not depend on how wide the chips are drawn.
    // From position 0, a step of -120 stays at 0, 120 goes to 120 and 1000 stops at 300.
    bar->setRange(0, 300);
    bar->setValue(0);
    EXPECT_EQ(screen->catalogue()->wheelTarget(-120), 0) << "clamped at the start";
    EXPECT_EQ(screen->catalogue()->wheelTarget(120), 120);
    EXPECT_EQ(screen->catalogue()->wheelTarget(1000), 300) << "clamped at the end";
}

// First checks the two width limits on both sides, then works the compact tiles of a narrow
// window, where one tile has its own plus and minus areas.
TEST_F(SellProductsScreenTest, TheLayoutFollowsTheWidthAndTheNarrowCartSteps)
{
    // With no taxes, the narrow cart can be checked for showing its tax row at 0 while the wide
    // one's label stays hidden.
    backend->on("GET", kTaxes).reply(200, "[]");
    open();
    const struct {
        int width;
        bool wide;
        // The limits, seen from the cases: 1200 is wide and 1199 is not; 950 is still extra large
        // and 900 is not.
        bool extraLarge;
    } cases[] = {{1200, true, true}, {1199, false, true}, {950, false, true}, {900, false, false}};
    for (const auto& c : cases) {
        QWidget window;
        window.resize(c.width, 700);
        // The screen is a child of the window, which deletes it at the end of each round. It
        // shares the app's cart, empty at this point, so the cart panel can show only because of
        // the width.
        auto* screen = new SellProductsScreen(clock, &cart(), &window);
        window.show();
        QCoreApplication::processEvents();
        screen->state().setState();
        QCoreApplication::processEvents();
        EXPECT_EQ(screen->isWide(), c.wide) << c.width;
        EXPECT_EQ(screen->isExtraLarge(), c.extraLarge) << c.width;
        EXPECT_EQ(screen->cartPanel()->isVisible(), c.wide) << "narrow: no cart while it is empty";
    }

    QWidget window;
    window.resize(900, 700);
    auto* screen = new SellProductsScreen(clock, &cart(), &window);
    (new QVBoxLayout(&window))->addWidget(screen);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return screen->catalogue()->strip()->isVisible(); }));
    QListView* strip = screen->catalogue()->strip();
    const int row = rowOf(strip, "P-2");
    // Asks the delegate where plus and minus are for the row as it is laid out now. The caller
    // says whether the product is in the cart, since the areas depend on it; the rectangle is read
    // again on each call.
    const auto areas = [&](bool inCart) {
        return PosSellProductTileDelegate::hitAreas(strip->visualRect(strip->model()->index(row, 0)), inCart);
    };
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, areas(false).plus.center());
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen->cartPanel()->isVisible());
    EXPECT_EQ(child<QLabel>(screen, "narrowTaxesValue")->text(), QString::fromUtf8("0\u00A0F\u00A0CFA")) << "narrow: Taxes also at 0";
    EXPECT_FALSE(child<QLabel>(screen, "taxesLabel")->isVisible());
    EXPECT_EQ(SellCartPanel::countText(2), "2 articles");
    // Lets the new line's entry time pass before the picture is taken, so that it does not catch
    // the line half way in.
    QTest::qWait(CartLineModel::kEntryMs + 50);
    window.grab().save(QDir(screenshotFolder()).filePath(QStringLiteral("sell_products_narrow_cart_900x700.png")));

    // The compact minus: 2.5 -> 1.5, 0.5 -> gone, 1 -> gone.
    for (const auto& [from, to] : std::vector<std::pair<double, double>>{{2.5, 1.5}, {0.5, 0}, {1, 0}}) {
        cart().activeCart().setProducts({});
        // The strip's row doubles as the catalogue's index, which works because the strip shows
        // the unfiltered list.
        SaleProduct line = PosSellProductSteps::lineOf(PosCatalogue::instance().products()[size_t(row)]);
        line.quantity = rec::Number(from);
        cart().activeCart().addProduct(line);
        QCoreApplication::processEvents();
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, areas(true).minus.center());
        // A product without a line counts as 0, so the same comparison covers a lowered quantity
        // and a removed line.
        EXPECT_EQ(PosSellProductSteps::quantityInCart(cart().activeCart(), "P-2"), to) << from;
    }
    EXPECT_EQ(PosSellProductSteps::_fmtQty(3.0), "3");
    EXPECT_EQ(PosSellProductSteps::_fmtQty(1.25), "1.25");
}

// Checks that the two controls a seller cannot do without lie wholly inside the window and are not
// cut by a parent, in the smallest size and in a large one.
TEST_F(SellProductsScreenTest, InTheSmallestWindowTheSellButtonAndThePagerShowWhole)
{
    std::vector<rec::Json> many;
    // 25 products give two pages. With 20 or fewer there would be no row of pages to look for.
    for (int i = 1; i <= 25; ++i)
        many.push_back(productMap(QStringLiteral("P-%1").arg(i), QStringLiteral("Produit %1").arg(i), 1000, 0));
    backend->on("GET", kProducts).reply(200, listOf(std::move(many)));
    root = makeAppRoot(network);
    // main is replaced along with root because cart() finds its registry through main; the line
    // added below must go to the cart of the new app.
    main = new MainScreen(BeneficiaryType::pos);
    root->navigator().pushAndRemoveAll(main);
    auto* screen = main->findChild<SellProductsScreen*>();
    ASSERT_TRUE(waitUntil([&] { return PosCatalogue::instance().products().size() == 25 && PosTaxes::instance().appliedTaxes() && !screen->state().isLoading(); }));
    cart().activeCart().addProduct(PosSellProductSteps::lineOf(PosCatalogue::instance().products()[0]));
    for (const QSize size : {kSmallestWindowContent, QSize(1920, 1080)}) {
        root->resize(size);
        QCoreApplication::processEvents();
        for (const char* name : {"sellButton", "pageRow"}) {
            auto* part = screen->findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_TRUE(part && part->isVisible()) << name;
            // Translates the part's rectangle into the root's coordinates, as its own position is
            // relative to its direct parent.
            const QRect inWindow(part->mapTo(root.get(), QPoint(0, 0)), part->size());
            EXPECT_TRUE(root->rect().contains(inWindow)) << name << " at " << size.width() << "x" << size.height();
            // Lying inside the window is not enough: a scroll area or a neighbour may still hide a
            // part. The visible region is compared with the full rectangle to catch that.
            EXPECT_EQ(part->visibleRegion().boundingRect(), part->rect()) << name << " is not covered or cut";
        }
    }
}

TEST_F(SellProductsScreenTest, TilesShareTheGridsWidthTakeTheThemesColoursAndShowInitialsWithoutAPicture)
{
    SellProductsScreen* screen = open();
    auto* grid = screen->catalogue()->grid();
    // Worked out anew on each call, because resizing the window changes both the position and the
    // width of a tile.
    const auto cell = [&] { return grid->visualRect(grid->model()->index(rowOf(grid, "P-1"), 0)); };
    for (const QSize size : {kSmallestWindowContent, QSize(1920, 1080)}) {
        root->resize(size);
        QCoreApplication::processEvents();
        const int columns = grid->viewport()->width() / cell().width();
        EXPECT_GE(columns, 2) << size.width();
        // The tiles stretch to share the row, so what is left at the right must be narrower than
        // one tile at its base width; otherwise another column would have fitted.
        EXPECT_LT(grid->viewport()->width() - columns * cell().width(), PosSellProductTileDelegate::kLargeWidth)
            << "no room for one more tile is left over";
    }

    auto& theme = root->registry().get<ThemeModeCubit>();
    for (const ThemeMode mode : {ThemeMode::dark, ThemeMode::light}) {
        theme.changeThemeMode(mode);
        // The theme is applied after the call returns, so the test waits for the active theme to
        // report the new mode before it takes the picture.
        ASSERT_TRUE(waitUntil([&] { return activeTheme().isNight() == (mode == ThemeMode::dark); }));
        QCoreApplication::processEvents();
        const QImage shot = grid->viewport()->grab().toImage();
        const QRect card = cell();
        const ProductTileColors colors = ProductTileColors::of(activeTheme());
        // Reads a pixel 3 above the bottom of the card, in its footer. Half of the 0 to 255
        // lightness range separates a dark card from a light one.
        const QColor footer(shot.pixel(card.center().x(), card.top() + PosSellProductTileDelegate::kLargeHeight - 3));
        const QColor pictureBox(shot.pixel(card.left() + 20, card.top() + 20));
        EXPECT_EQ(footer.lightness() < 128, mode == ThemeMode::dark) << "the card follows the theme";
        // The colour is rebuilt from its rgb value to drop any transparency, since a pixel from
        // the picture is opaque and would otherwise differ.
        EXPECT_EQ(pictureBox, QColor(colors.placeholderFill.rgb())) << "a plain box, not the brand's picture";
    }
    EXPECT_EQ(productInitials(QStringLiteral("Poulet braisé")), "PB");
    EXPECT_EQ(productInitials(QStringLiteral(" riz")), "R");
    // At most two initials, each the first letter or digit of its word: "7up" gives 7, "(33" skips
    // the bracket and gives 3, and "cl)" is not used.
    EXPECT_EQ(productInitials(QStringLiteral("7up (33 cl)")), "73");
    // Text without a letter or digit gives no initials at all.
    EXPECT_EQ(productInitials(QStringLiteral("— ?")), "");
}

// Checks that both destructive buttons wait for an answer, and that emptying the active cart
// leaves the saved cart it was loaded from untouched.
TEST_F(SellProductsScreenTest, ClearAndRefreshAskFirstAndALoadedSavedCartKeepsItsLines)
{
    SellProductsScreen* screen = open();
    auto* grid = screen->catalogue()->grid();
    tapRow(grid, 0);
    QCoreApplication::processEvents();
    auto* clear = child<QAbstractButton>(screen, "clearCartButton");
    ASSERT_TRUE(clear && clear->isVisible());

    clear->click();
    ASSERT_TRUE(waitUntil([&] { return dialogButton("yesDialogNo"); }));
    dialogButton("yesDialogNo")->click();
    // The dialog must be gone before the next button is pressed. The lookup is by name, so a
    // dialog still closing would be taken for the new one.
    ASSERT_TRUE(waitUntil([&] { return !dialogButton("yesDialogNo"); }));
    EXPECT_EQ(cart().activeCart().products().size(), 1u) << "Non keeps the lines";

    child<QAbstractButton>(screen, "sellRefreshButton")->click();
    ASSERT_TRUE(waitUntil([&] { return dialogButton("yesDialogNo"); }));
    QStringList asked;
    // Joins the text of all the dialog's labels, so the check does not depend on which label
    // carries the warning.
    for (const QLabel* text : root->navigator().findChild<QWidget*>(QStringLiteral("yesDialog"))->findChildren<QLabel*>())
        asked << text->text();
    EXPECT_TRUE(asked.join(' ').contains(QStringLiteral("Le panier en cours sera vidé"))) << asked.join(' ').toStdString();
    dialogButton("yesDialogNo")->click();
    ASSERT_TRUE(waitUntil([&] { return !dialogButton("yesDialogNo"); }));
    EXPECT_EQ(cart().activeCart().products().size(), 1u);

    // Saves the cart, then loads it back as the active one. From here the active lines come from
    // the saved cart, and clearing them would empty it too if both shared the same lines.
    const QString id = cart().saveActiveCartAsProforma(QStringLiteral("Table 4"));
    cart().loadCartAsActive(id);
    QCoreApplication::processEvents();
    clear->click();
    ASSERT_TRUE(waitUntil([&] { return dialogButton("yesDialogOk"); }));
    dialogButton("yesDialogOk")->click();
    ASSERT_TRUE(waitUntil([&] { return cart().activeCart().products().empty(); }));
    EXPECT_EQ(cart().savedCart(id)->products().size(), 1u);
    // Also checks the map that gets stored, since a saved cart could be right in memory and still
    // be written out without its lines.
    const rec::Json stored = cart().toStoredMap();
    EXPECT_EQ(stored["savedCarts"][id.toStdString()]["products"].size(), 1u) << "what pos_saved_carts_v1 holds";
}

// The delete control of a cart line removes that line, after the seller confirms; a refill and
// a deposit line of one container product share the product id.
TEST_F(SellProductsScreenTest, DeletingACartLineRemovesTheTappedLineOnly)
{
    SellProductsScreen* screen = open();
    // Two lines with the same product id. The deposit line differs by its flag and amounts: 6000
    // for the contents and 15000 for the deposit make 21000.
    SaleProduct refill;
    refill.productId = QStringLiteral("P-1");
    refill.name = QStringLiteral("Gaz 12kg");
    refill.quantity = 1;
    refill.productAmount = 6000;
    SaleProduct deposit = refill;
    deposit.withConsigne = true;
    deposit.unitDeposit = 15000;
    deposit.productAmount = 21000;
    struct Case {
        const char* name;
        int tappedRow;
        const char* answer;
        // What the cart must hold afterwards. Whole lines are compared, because the shared id
        // could not tell which of the two is left.
        std::vector<SaleProduct> left;
    };
    const std::vector<Case> cases = {
        {"the deposit line, confirmed", 1, "yesDialogOk", {refill}},
        {"the refill line, confirmed", 0, "yesDialogOk", {deposit}},
        {"the deposit line, not confirmed", 1, "yesDialogNo", {refill, deposit}},
    };
    auto* lines = child<QListView>(screen, "cartLines");
    ASSERT_TRUE(lines);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cart().activeCart().setProducts({refill, deposit});
        // Each case starts from both lines again. The wait makes sure the view has caught up
        // before its rectangles are read, or the click could land on an old layout.
        ASSERT_TRUE(waitUntil([&] { return lines->isVisible() && lines->model()->rowCount() == 2; }));
        const QModelIndex index = lines->model()->index(c.tappedRow, 0);
        QStyleOptionViewItem option;
        option.rect = lines->visualRect(index);
        option.font = lines->font();
        QRect removeArea;
        // The controls are painted and have no widget, so their places come from the delegate,
        // given the same rectangle, font and line as the row on screen. Row 0 is the refill and
        // row 1 the deposit.
        for (const auto& area : CartLineDelegate::controls(option.rect, CartLineView::of(c.tappedRow ? deposit : refill,
                                                                                           screen->state()),
                                                          option.font))
            if (area.control == CartLineView::Control::remove)
                removeArea = area.rect;
        ASSERT_FALSE(removeArea.isEmpty());
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, removeArea.center());
        ASSERT_TRUE(waitUntil([&] { return dialogButton(c.answer); }));
        dialogButton(c.answer)->click();
        ASSERT_TRUE(waitUntil([&] { return !dialogButton(c.answer); }));
        EXPECT_EQ(cart().activeCart().products(), c.left);
    }
}

namespace {

// One product inside a package, with the price of one unit and the number the package contains.
rec::Json packageLine(const char* id, const char* name, double price, double quantity)
{
    return rec::Json{{"productId", id}, {"name", name}, {"sellingPrice", price}, {"quantity", quantity}};
}

// The details reply for one package: its code, a fixed label and the lines inside. The same text
// serves as a backend answer and, once parsed, as a cached copy.
QByteArray packageDetails(const char* code, std::vector<rec::Json> lines)
{
    rec::Json contents = rec::Json::array();
    for (auto& line : lines)
        contents.push_back(std::move(line));
    return rec::dumpUtf8(rec::Json{{"code", code}, {"label", "Menu"}, {"contents", contents}});
}

} // namespace

// Takes the tiles through the ways details can arrive: fresh from the backend, from a cached copy
// renewed later, and not at all. It ends with a service package, which needs a customer.
TEST_F(SellProductsScreenTest, PackageTilesLoadOnceShowTheirPriceAndAddOneLine)
{
    backend->on("GET", kPackages)
        .reply(200, R"([{"code":"PK-1","label":"Menu midi","productCount":3},{"code":"PK-2","label":"Menu soir","productCount":2},
                        {"code":"PK-3","label":"Menu nuit","productCount":1}])");
    backend->on("GET", kServicePackages).reply(200, R"([{"id":"SP-1","reference":"SPA","label":"Massage","serviceCount":2}])");
    backend->on("GET", kApi + "Packages/PK-1").reply(200, packageDetails("PK-1", {packageLine("P-1", "Riz", 500, 2), packageLine("P-2", "Jus", 1000, 1)}));
    // The answer comes 300 ms late, which leaves time to see the cached price of 400 before the
    // backend's 700 replaces it.
    backend->on("GET", kApi + "Packages/PK-2").reply(200, packageDetails("PK-2", {packageLine("P-9", "Frais", 700, 1)})).after(300ms);
    // Never answers, so the loader can end only by its time limit, which the test reaches by
    // moving the manual clock.
    backend->on("GET", kApi + "Packages/PK-3").hang();
    backend->on("GET", kApi + "ServicePackages/SP-1")
        .reply(200, R"({"id":"SP-1","reference":"SPA","label":"Massage","contents":[{"productId":"S-1","name":"Dos","sellingPrice":5000,"totalConsumptions":5}]})");
    PackageDetails cached = PackageDetails::fromJson(rec::parse(packageDetails("PK-2", {packageLine("P-8", "Ancien", 400, 1)})));
    // Saved before the screen opens, with another line and price than the backend sends, so the
    // tile's price tells which source it came from.
    QCoro::waitFor(OfflineDataManager().savePackageDetails(QStringLiteral("PK-2"), cached));

    SellProductsScreen* screen = open();
    ASSERT_TRUE(waitUntil([&] { return screen->state().catalogueView().allPackages().size() == 3 && !screen->state().catalogueView().allServicePackages().empty(); }));
    child<QAbstractButton>(screen, "packagesPill")->click();
    ASSERT_TRUE(waitUntil([&] { return child<PosPackageMiniTile>(screen, "packageTile_PK-1"); }));
    auto* tile = child<PosPackageMiniTile>(screen, "packageTile_PK-1");
    // The list of packages carries no price, so the tile shows a dash until the details are
    // loaded. The count comes from the list itself.
    EXPECT_EQ(tile->priceText(), "—");
    EXPECT_EQ(tile->countText(), "x3");

    // A second tap while the first load runs is ignored: one load, one dialog.
    QTest::mouseClick(tile, Qt::LeftButton);
    QTest::mouseClick(tile, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dialogButton("packageDialogAdd"); }));
    // The price is the sum over the contents: 2 x 500 + 1 x 1000 = 1500.
    EXPECT_EQ(tile->priceText(), QString::fromUtf8("1\u202F500\u00A0F\u00A0CFA"));
    EXPECT_EQ(tile->countText(), "x3");
    dialogButton("packageDialogAdd")->click();
    ASSERT_TRUE(waitUntil([&] { return !dialogButton("packageDialogAdd"); }));
    // Adds the same package again. It must raise the quantity of the existing line to 2 and take
    // the details already loaded.
    QTest::mouseClick(tile, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dialogButton("packageDialogAdd"); }));
    dialogButton("packageDialogAdd")->click();
    ASSERT_TRUE(waitUntil([&] { return !dialogButton("packageDialogAdd"); }));
    ASSERT_EQ(cart().activeCart().products().size(), 1u);
    const SaleProduct line = cart().activeCart().products()[0];
    EXPECT_EQ(line.productId, "PK-1");
    EXPECT_EQ(line.quantity, rec::Number(2));
    EXPECT_EQ(line.productAmount, 1500.0);
    EXPECT_FALSE(line.isFromPos);
    // Three taps and two additions later there is still a single request for the details of PK-1.
    EXPECT_EQ(std::count_if(backend->requests().begin(), backend->requests().end(),
                            [](const RecordedRequest& r) { return r.address.endsWith("Packages/PK-1"); }),
              1);
    // The contents are multiplied by the line's quantity: 2 packages hold 2 x 2 Riz and 2 x 1 Jus.
    EXPECT_EQ(CartLineView::of(line, screen->state()).contents, "Riz x4 • Jus x2");

    // Cached: opens at once with the cached lines, then takes the backend's.
    auto* cachedTile = child<PosPackageMiniTile>(screen, "packageTile_PK-2");
    QTest::mouseClick(cachedTile, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dialogButton("packageDialogClose"); }));
    EXPECT_EQ(cachedTile->priceText(), QString::fromUtf8("400\u00A0F\u00A0CFA"));
    dialogButton("packageDialogClose")->click();
    // The renewal goes on after the dialog is closed, and the tile takes the new price when it
    // arrives.
    EXPECT_TRUE(waitUntil([&] { return cachedTile->priceText() == QString::fromUtf8("700\u00A0F\u00A0CFA"); }));

    // A silent backend: after 10 s the loader goes, the price stays "—", no dialog.
    auto* silentTile = child<PosPackageMiniTile>(screen, "packageTile_PK-3");
    QTest::mouseClick(silentTile, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return silentTile->isLoading(); }));
    saveScreenshots(*root, QStringLiteral("sell_products_packages"));
    // Moves the manual clock past the limit, so no real ten seconds go by. The loader was seen
    // running first, which means the wait had begun.
    clock.advance(10s);
    ASSERT_TRUE(waitUntil([&] { return !silentTile->isLoading(); }));
    EXPECT_EQ(silentTile->priceText(), "—");
    EXPECT_FALSE(dialogButton("packageDialogClose"));

    // A service package without a customer adds nothing.
    child<QAbstractButton>(screen, "servicesPill")->click();
    ASSERT_TRUE(waitUntil([&] { return child<PosServicePackageMiniTile>(screen, "servicePackageTile_SP-1"); }));
    QTest::mouseClick(child<PosServicePackageMiniTile>(screen, "servicePackageTile_SP-1"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dialogButton("packageDialogAdd"); }));
    dialogButton("packageDialogAdd")->click();
    ASSERT_TRUE(waitUntil([&] { return !dialogButton("packageDialogAdd"); }));
    // The one line is still that of PK-1, so neither the viewed PK-2 nor the service package has
    // been added.
    EXPECT_EQ(cart().activeCart().products().size(), 1u);
}

// Follows the picker from typing to choice: one request after a pause, a hint when nothing comes
// back, and a customer whose details reach the sale and the display.
TEST_F(SellProductsScreenTest, TheCustomerPickerAsksOncePerPauseAndGreetsOnAnEmptyCart)
{
    const QString search = kApi + QStringLiteral("BeneficiaryCustomers/SearchCustomerByPhoneOrLoyaltyCard/");
    // The typed text becomes part of the address, so its spaces are expected as %20.
    backend->on("GET", search + "90%2012%2034")
        .reply(200, R"([{"customerid":"C-1","firstname":"Awa","name":"Diallo","tel1":"90123456",
                         "loyaltyCardAssignment":[{"points":12,"loyaltycard":{"reference":"CARD-7"}}]}])");
    backend->on("GET", search + "zz").reply(500, "{}");
    SocatPtyPair pair;
    ASSERT_TRUE(pair.isReady()) << pair.error().toStdString();
    QCoro::waitFor(CustomerDisplayService::instance().setPort(pair.sendEnd()));
    PtyReader reader(pair);
    SellProductsScreen* screen = open();
    CustomerPicker* picker = screen->customerPicker();
    picker->openMenu();
    // Counts requests by the start of their address, so a search for any text is counted,
    // including one sent too early for half a number.
    const auto requestsTo = [&](const QString& prefix) {
        return std::count_if(backend->requests().begin(), backend->requests().end(),
                             [&](const RecordedRequest& r) { return r.address.startsWith(prefix); });
    };
    QTest::keyClicks(picker->searchField(), QStringLiteral("90 12 34"));
    // Half the pause after the last key no request may have gone out; the search is sent only once
    // the full pause has passed without typing.
    QTest::qWait(CustomerPicker::kPauseMs / 2);
    EXPECT_EQ(requestsTo(search), 0) << "no request while typing goes on";
    ASSERT_TRUE(waitUntil([&] { return picker->results().size() == 1; }));
    EXPECT_EQ(requestsTo(search), 1);

    picker->searchField()->clear();
    // Nothing typed: nothing is said.
    EXPECT_FALSE(child<QLabel>(picker->menu(), "customerNoResult")->isVisible());
    QTest::keyClicks(picker->searchField(), QStringLiteral("zz"));
    // The results can be empty before the answer too, so the second request is awaited as well. It
    // shows that the search for "zz" really went out.
    ASSERT_TRUE(waitUntil([&] { return picker->results().empty() && requestsTo(search) == 2; }));
    // Said once the search has answered, in a hint's colour, not an error's.
    auto* noResult = child<QLabel>(picker->menu(), "customerNoResult");
    EXPECT_TRUE(waitUntil([&] { return noResult->isVisible(); }));
    EXPECT_EQ(noResult->foregroundRole(), QPalette::PlaceholderText);

    picker->searchField()->clear();
    QTest::keyClicks(picker->searchField(), QStringLiteral("90 12 34"));
    ASSERT_TRUE(waitUntil([&] { return picker->results().size() == 1; }));
    (void)reader.takeEverythingSent();
    // What the display got earlier was read away just before this, so bytes found afterwards come
    // from the choice.
    picker->choose(0);
    EXPECT_EQ(screen->state().saleInProgress().customerName(), "Awa Diallo");
    EXPECT_EQ(screen->state().saleInProgress().customerLoyaltyCard(), "CARD-7");
    // The backend sends the points as the whole number 12, and the sale keeps them as text with
    // one decimal.
    EXPECT_EQ(screen->state().saleInProgress().customerLoyaltyPoints(), "12.0");
    EXPECT_TRUE(waitUntil([&] { return !reader.takeEverythingSent().isEmpty(); })) << "the display greets the customer";
}

// Checks that a very long result stays cheap: rows are painted by one view and do not become
// widgets, and pictures are asked for only as their rows come on screen.
TEST_F(SellProductsScreenTest, TenThousandSearchHitsStayRowsOfOneViewAndOnlyShownPicturesLoad)
{
    const QString pictures = QStringLiteral("https://pictures.merchant-services.test/");
    rec::Json list = rec::Json::array();
    for (int i = 0; i < 10000; ++i) {
        // Numbers from 10000 to 19999 give all ids the same length, so no id is the beginning of
        // another.
        const std::string id = "P-" + std::to_string(10000 + i);
        list.push_back(rec::Json{{"productid", id},
                                 {"name", "Produit " + std::to_string(10000 + i)},
                                 {"reference", id},
                                 {"sellingprice", 1000},
                                 {"discountPrice", 0},
                                 {"productcategorycode", "FRUITS"},
                                 {"imageUrl", (pictures + QString::fromStdString(id) + ".png").toStdString()}});
    }
    backend->on("GET", kProducts).reply(200, rec::dumpUtf8(list));
    // A plain blue picture makes the drawing easy to recognise from single pixels. It is encoded
    // in memory, so the test needs no picture file.
    QImage blue(QSize(300, 300), QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    blue.save(&buffer, "PNG");
    backend->on("GET", pictures + "P-10000.png").reply(200, png, "image/png");
    backend->on("GET", pictures + "P-10001.png").reply(404, "");

    root = makeAppRoot(network);
    main = new MainScreen(BeneficiaryType::pos);
    root->navigator().pushAndRemoveAll(main);
    auto* screen = main->findChild<SellProductsScreen*>();
    ASSERT_TRUE(waitUntil([&] { return PosCatalogue::instance().products().size() == 10000 && !screen->state().isLoading(); }));
    screen->findChild<QLineEdit*>("productSearchField")->setText(QStringLiteral("produit"));
    QCoreApplication::processEvents();
    auto* grid = screen->catalogue()->grid();
    // Search hits are not split into pages: all 10000 are rows of the one model, where the plain
    // catalogue would show 20 at a time.
    EXPECT_EQ(grid->model()->rowCount(), 10000);
    EXPECT_LT(screen->catalogue()->findChildren<QWidget*>().size(), 200);

    // Grabs the viewport anew on each call, since a picture appears only once it has been loaded.
    // The point lies in the part of the tile where the picture is drawn.
    const auto pixelOf = [&](int row) {
        const QRect rect = grid->visualRect(grid->model()->index(row, 0));
        return QColor(grid->viewport()->grab().toImage().pixel(rect.topLeft() + QPoint(30, 20)));
    };
    ASSERT_TRUE(waitUntil([&] { return pixelOf(0) == QColor(Qt::blue); })) << "a served picture shows";
    {
        // The picture keeps inside the card's rounded corner, and the footer covers it from its
        // top edge, under the product's name too.
        const QRect rect = grid->visualRect(grid->model()->index(0, 0));
        const QImage tile = grid->viewport()->grab().toImage();
        // The footer takes the lowest 62 pixels of the card. The two points are 3 pixels below its
        // top edge, one near the left side and one under the name.
        const int footerTop = PosSellProductTileDelegate::kLargeHeight - 62;
        const auto pictureAt = [&](QPoint at) { return tile.pixelColor(rect.topLeft() + at) == QColor(Qt::blue); };
        EXPECT_TRUE(pictureAt(QPoint(20, 20)));
        EXPECT_FALSE(pictureAt(QPoint(2, 2))) << "outside the rounded corner";
        for (const QPoint at : {QPoint(8, footerTop + 3), QPoint(120, footerTop + 3)}) {
            const QColor seen = tile.pixelColor(rect.topLeft() + at);
            // Pure blue has no red in it, so a high red value shows that the light footer covers
            // the picture there.
            EXPECT_GT(seen.red(), 200) << at.x() << "," << at.y() << " is " << seen.name().toStdString();
        }
    }
    // A picture still loading would show the placeholder as well. Waiting until nothing is pending
    // makes the next check one about the 404.
    ASSERT_TRUE(waitUntil([&] { return NetworkImageLoader::instance().pendingCount() == 0; }));
    EXPECT_NE(pixelOf(1), QColor(Qt::blue)) << "a 404 shows the placeholder";
    const int asked = int(std::count_if(backend->requests().begin(), backend->requests().end(),
                                        [&](const RecordedRequest& r) { return r.address.startsWith(pictures); }));
    EXPECT_LT(asked, 100) << "only the rows on screen ask for their pictures";

    QWidget window;
    window.resize(900, 700);
    auto* narrow = new SellProductsScreen(clock, &cart(), &window);
    (new QVBoxLayout(&window))->addWidget(narrow);
    window.show();
    narrow->findChild<QLineEdit*>("productSearchField")->setText(QStringLiteral("produit"));
    QCoreApplication::processEvents();
    // The narrow layout keeps the same promise with its strip: all the hits as rows, and few
    // widgets.
    EXPECT_EQ(narrow->catalogue()->strip()->model()->rowCount(), 10000);
    EXPECT_TRUE(narrow->catalogue()->strip()->isVisible());
    EXPECT_LT(narrow->catalogue()->findChildren<QWidget*>().size(), 200);
    window.grab().save(QDir(screenshotFolder()).filePath(QStringLiteral("sell_products_narrow_strip_900x700.png")));
}

// Tests the search on small catalogues made by hand: which fields match, how several words
// combine, and that a reload affects new searches but not hits already given out.
TEST(CatalogueSearchTest, FindsNamesAndReferencesAndSeesAReloadedCatalogue)
{
    // Builds a new shared, read-only catalogue on each call, so a reload is a different object, as
    // the search sees it. The reference doubles as the id, which makes the expected lists easy to
    // read.
    const auto productsOf = [](std::initializer_list<std::pair<const char*, const char*>> items) {
        auto products = std::make_shared<std::vector<ProductModel>>();
        for (const auto& [name, reference] : items) {
            ProductModel p;
            p.productId = QString::fromUtf8(reference);
            p.name = QString::fromUtf8(name);
            p.reference = QString::fromUtf8(reference);
            products->push_back(p);
        }
        return std::shared_ptr<const std::vector<ProductModel>>(products);
    };
    const auto idsOf = [](const ProductRows& products) {
        QStringList ids;
        for (size_t i = 0; i < products.size(); ++i)
            ids << products[i].productId;
        return ids;
    };
    CatalogueSearch search;
    CatalogueSearch::Catalogue products = productsOf({{"Riz huilé", "R-1"}, {"Huile", "H-1"}, {"Riz blanc", "HUI-9"}});
    EXPECT_EQ(idsOf(search.search(products, "riz")), (QStringList{"R-1", "HUI-9"}));
    // Both words have to match within one field. "Riz huilé" has them both in its name, while "Riz
    // blanc" has one in the name and the other in its reference HUI-9, and is left out.
    EXPECT_EQ(idsOf(search.search(products, "riz hui")), (QStringList{"R-1"})) << "an extended query";
    const ProductRows shown = search.search(products, "hui");
    EXPECT_EQ(idsOf(shown), (QStringList{"R-1", "H-1", "HUI-9"})) << "a reference matches too";
    products = productsOf({{"Sucre", "S-1"}, {"Riz rouge", "R-2"}, {"Lait", "L-1"}}); // a reload
    // Repeats an earlier query on purpose: an answer remembered from the old catalogue would give
    // R-1 and HUI-9 here.
    EXPECT_EQ(idsOf(search.search(products, "riz")), (QStringList{"R-2"}));
    // The rows share ownership of the catalogue they came from, so they stay valid although the
    // variable now points to the new one.
    EXPECT_EQ(idsOf(shown), (QStringList{"R-1", "H-1", "HUI-9"})) << "hits shown keep their products after a reload";
}

// Checks how typed text is prepared before the search, and that the same field searches products
// or packages depending on the pill chosen.
TEST_F(SellProductsScreenTest, TheSearchFieldTrimsAndLowersAndSearchesTheCurrentMode)
{
    SellProductsScreen* screen = open();
    auto* field = screen->findChild<QLineEdit*>("productSearchField");
    // Becomes "riz" before it is searched and finds "Riz gras" only.
    field->setText(QStringLiteral("  RIZ  "));
    QCoreApplication::processEvents();
    ASSERT_EQ(screen->state().catalogueView().productSearchResults().size(), 1u);
    EXPECT_EQ(screen->catalogue()->grid()->model()->rowCount(), 1);
    field->setText(QStringLiteral("   "));
    EXPECT_TRUE(screen->state().catalogueView().productSearchResults().empty()) << "spaces only: no search";
    field->setText(QStringLiteral("introuvable"));
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QLabel>(screen, "catalogueEmptyLabel")->text(), "Aucun produit trouvé.");

    // The field is emptied before the mode changes, so the next text typed is the first search
    // made among the packages.
    field->clear();
    child<QAbstractButton>(screen, "packagesPill")->click();
    QCoreApplication::processEvents();
    field->setText(QStringLiteral("midi"));
    EXPECT_EQ(screen->state().catalogueView().packageSearchResults().size(), 1u);
    // "midi" is found in the package "Menu midi", and the product results stay empty because only
    // the current mode is searched.
    EXPECT_TRUE(screen->state().catalogueView().productSearchResults().empty());
}
