/*
 * Drives the products screen, with its products and supplements tabs, against a scripted backend
 * and checks what the merchant sees and what is sent. The fixture registers the routes first, then
 * open() builds the app and waits until both lists are shown; tests then click, type or add bloc
 * events and wait for the effect. Switch tests compare three views of one item: the row as drawn,
 * the tab's record, and the flag the backend holds. Routes can be registered again in mid-test to
 * change the next answer, and request counts prove that nothing was sent twice.
 */
#include "app/presentation/screens/orders/products_screen.h"

#include "app/config/app_localizations.h"
#include "app/data/local_storage.h"
#include "app/data/requests/order_action_time_limit.h"
#include "app/data/storage_keys.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/network_image.h"
#include "app/presentation/components/product_tile.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/screens/shell/main_screen.h"
#include "app/presentation/screens/shell/tab_screens.h"
#include "app/presentation/screens/orders/products_tab.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/services/notification/background_order_service.h"
#include "app/utils/globals.h"
#include "app/utils/image_cache.h"
#include "support/app_root.h"
#include "support/audio_fakes.h"
#include "support/backend_fixture.h"
#include "support/manual_clock.h"
#include "support/screenshots.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QAction>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QTabBar>
#include <QTest>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kProducts = kApi + QStringLiteral("Products/GetAllProducts");
const QString kSupplements = kApi + QStringLiteral("Products/GetAllSupplements");
// Both switch addresses end with a slash because the item's id is appended to them, as in
// kProductSwitch + "P-1".
const QString kProductSwitch = kApi + QStringLiteral("BeneficiarySales/MakeProductSellableOrNot/");
const QString kSupplementSwitch = kApi + QStringLiteral("BeneficiarySales/MakeSupplementSellableOrNot/");
const QString kPictureHost = QStringLiteral("https://pictures.merchant-services.test");
// Compared as a whole text by errorMessagesShown(), so a message with other words, such as a
// refusal the backend explains itself, is not counted.
const QString kError = QStringLiteral("Une erreur est survenue. Veuillez réessayer s'il vous plaît.");

QString item(const QString& id, const QString& name, double price, bool sellable, const QString& extra = {})
{
    // The extra fields go in with the last arg() call, so a percent sign inside them is not taken
    // for a placeholder. They are given without a leading comma, which is added here: item("P",
    // "x", 0, true) ends with "isSellable":true}, while a description gives
    // "isSellable":true,"description":...}.
    return QStringLiteral(R"({"productid":"%1","name":"%2","sellingprice":%3,"isSellable":%4%5})")
        .arg(id, name)
        .arg(price)
        .arg(sellable ? QStringLiteral("true") : QStringLiteral("false"), extra.isEmpty() ? QString() : QStringLiteral(",") + extra);
}

QByteArray listOf(const QStringList& items)
{
    return (QStringLiteral("[") + items.join(QLatin1Char(',')) + QStringLiteral("]")).toUtf8();
}

ProductModel productOf(const QString& json)
{
    // Records are made from JSON text rather than field by field, so the tests that use this
    // helper also cover how fromMap reads names, prices and null values.
    return ProductModel::fromMap(rec::Json::parse(json.toStdString()));
}

QStringList namesOf(const StoreItemsTab* tab)
{
    // Reads the model's records, which are the rows left after the search and in the chosen order;
    // tab->records() holds the whole list whatever the search says.
    QStringList names;
    for (const ProductModel& shown : tab->model()->records())
        names << shown.name;
    return names;
}

// Shared set-up for the screen tests: a signed-in merchant, five products, two supplements and a
// background service that runs on a manual clock. Tests that need other answers register them
// before or after open(), depending on whether the first load should see them.
class ProductsScreenTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // These are globals that outlive a test, so they are set again here and no test depends on
        // which one ran before it.
        isAuth = false;
        installedVersion = QStringLiteral("1.0.5");
        updateAvailable = false;
        signIn();
        backend->on("GET", kApi + "setting/GetAllSettings").reply(200, "[]");
        // The records are chosen so that name, price and status each give a different order, and
        // the names mix capitals, small letters and accents. "pizza" and "Mini Pizza" share a
        // fragment, so a search can keep two rows out of five.
        backend->on("GET", kProducts)
            .reply(200, listOf({item("P-1", "pizza", 3000, true, R"("description":"Fromage et tomate")"),
                                item("P-2", "Mini Pizza", 1500, false), item("P-3", "Zèbre", 2500, true),
                                item("P-4", "abricot", 500, false), item("P-5", "Épice", 100, true)}));
        backend->on("GET", kSupplements).reply(200, listOf({item("S-1", "Alloco", 500, true), item("S-2", "Piment", 0, false)}));
        // The orders tab stays out of the way; the background poll runs on the test's clock.
        TabScreens::factory(TabScreen::orders) = [](const AppOwners&) { return new QWidget; };
        BackgroundOrderService::instance().reset(wake, clock);
    }
    void TearDown() override
    {
        // The widgets go first, while the factory, the service and the backend they were built
        // with are still in place. The remaining lines put back process-wide values for the next
        // test.
        root.reset();
        TabScreens::factory(TabScreen::orders) = nullptr;
        // The service is a singleton that outlives this fixture, so it must be taken off the
        // fixture's manual clock and recording channel before these members are destroyed.
        BackgroundOrderService::instance().reset(platform::createWakeChannel(), Clock::system());
        orderActionTimeLimit = 30s;
        AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
        BackendTest::TearDown();
    }

    // A restaurant merchant's main screen on its products tab, both lists shown.
    ProductsScreen* open()
    {
        // Assigning root destroys an earlier root view, if there is one, and bloc() may be called
        // only from here on.
        root = makeAppRoot(network);
        auto* main = new MainScreen(appOwners(), BeneficiaryType::restaurant);
        root->navigator().pushAndRemoveAll(main);
        // The expectations in this method are EXPECT and not ASSERT because ASSERT macros return
        // without a value and do not compile in a function that returns a pointer. Callers
        // therefore check the returned screen with ASSERT_NE before they use it.
        EXPECT_TRUE(waitUntil([&] { return main->versionChecked(); }));
        main->selectTab(1);
        auto* screen = qobject_cast<ProductsScreen*>(main->tabWidget(1));
        EXPECT_NE(screen, nullptr);
        if (screen) {
            // Both tabs are awaited, not just the selected one, so request counts taken after
            // open() already include the first load of each list.
            EXPECT_TRUE(waitUntil([&] {
                return screen->productsTab()->shownState() == QStringLiteral("list")
                    && screen->supplementsTab()->shownState() == QStringLiteral("list");
            }));
        }
        return screen;
    }
    MerchantBloc& bloc() { return root->registry().get<MerchantBloc>(); }
    int requestsTo(const QString& address) const
    {
        // Matches the full address but not the method, and counts from the start of the recording.
        // Tests that repeat an action therefore take the count beforehand and compare with that
        // number plus one.
        return int(std::count_if(backend->requests().begin(), backend->requests().end(),
                                 [&](const RecordedRequest& r) { return r.address == address; }));
    }
    // Clicks the switch of a shown row.
    static void clickSwitch(StoreItemsTab* tab, int row)
    {
        QListView* list = tab->listView();
        // A row's rectangle includes the gap below its tile. The gap is cut off so that
        // switchRect() gets the tile's own area, and the click goes to the viewport because
        // visualRect() is in viewport coordinates.
        const QRect rect = list->visualRect(list->model()->index(row, 0)).adjusted(0, 0, 0, -ProductTileDelegate::kSpacing);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, ProductTile::switchRect(rect).center());
    }
    static int rowOf(const StoreItemsTab* tab, const QString& productId)
    {
        const auto& shown = tab->model()->records();
        const auto found = std::find_if(shown.begin(), shown.end(), [&](const ProductModel& p) { return p.productId == productId; });
        // Gives -1 when the search hides the product or the list lacks it. The row is worth asking
        // for again after each change, since a new list or another order can move the product.
        return found == shown.end() ? -1 : int(found - shown.begin());
    }
    static bool recordSellable(const StoreItemsTab* tab, const QString& productId)
    {
        for (const ProductModel& record : tab->records()) {
            if (record.productId == productId)
                return record.isSellable;
        }
        // A missing record is reported as a failure of its own; the false returned below would
        // otherwise let an EXPECT_FALSE pass for a product that is not there.
        ADD_FAILURE() << "no record " << productId.toStdString();
        return false;
    }
    int errorMessagesShown() const
    {
        // Looks through the whole widget tree, so a bar that is no longer the current one still
        // counts until it is destroyed.
        const auto bars = root->findChildren<SnackBarMessage*>();
        return int(std::count_if(bars.begin(), bars.end(), [](SnackBarMessage* bar) { return bar->text() == kError; }));
    }
    void dismissMessages()
    {
        // Removing the current message can bring up the next one, hence the loop. The wait
        // afterwards covers only bars with the general error text.
        while (root->navigator().messages().current())
            root->navigator().messages().removeCurrentSnackBar();
        EXPECT_TRUE(waitUntil([&] { return errorMessagesShown() == 0; }));
    }

    // A backend that keeps the products' sale flags: a list tells them as they are when it is
    // asked (and waits for TestBackend::releaseHeld() while holdLists is set); a switch flips its
    // product's flag, then answers as answerSwitch makes it.
    void keepFlags(const std::function<void(Route&)>& answerSwitch)
    {
        // Only P-1 and P-3 exist in this backend, and both start on sale. The products route set
        // here replaces the one from SetUp, so a test that wants its own list route must register
        // it after this call.
        sellable = {{"P-1", true}, {"P-3", true}};
        holdLists = false;
        backend->on("GET", kProducts).answerWith([this](const RecordedRequest&) {
            Route list;
            // The body is written when the request arrives, before any hold. A held list therefore
            // carries the flags of the moment it was asked for, even if a switch flips one before
            // the release.
            list.reply(200, listOf({item("P-1", "pizza", 3000, sellable.value("P-1")), item("P-3", "Zèbre", 2500, sellable.value("P-3"))}));
            if (holdLists)
                list.holdUntilReleased();
            return list;
        });
        for (const QString& id : {QStringLiteral("P-1"), QStringLiteral("P-3")}) {
            // The callback keeps its own copies of id and answerSwitch, since it runs long after
            // keepFlags() has returned. The flag flips before the answer is made, so a lost answer
            // still leaves the product switched.
            backend->on("POST", kProductSwitch + id).answerWith([this, id, answerSwitch](const RecordedRequest&) {
                sellable[id] = !sellable.value(id);
                Route reply;
                answerSwitch(reply);
                return reply;
            });
        }
    }

    QHash<QString, bool> sellable;
    bool holdLists = false;
    SimulatedNetwork network;
    // Declared after network, so it is destroyed before the network it was built on; TearDown
    // normally releases it earlier still.
    std::unique_ptr<RootView> root;
    StandInLoginRoutes loginRoutes;
    ManualClock clock;
    std::shared_ptr<RecordingWakeChannel> wake = std::make_shared<RecordingWakeChannel>();
};

} // namespace

TEST(ProductTileTest, PictureAddressPriceTextAndSwitchComeFromTheRecord)
{
    AppLocalizations::setActiveLanguage(QStringLiteral("fr")); // amounts are written the French way
    // Each row drops the field that won in the row before, which proves the order of preference:
    // fileAvant, then imageUrl, then file.
    const struct {
        QString extra;
        QString picture;
    } pictures[] = {
        {R"("fileAvant":"https://a/front.png","imageUrl":"https://a/url.png","file":"https://a/file.png")", "https://a/front.png"},
        {R"("imageUrl":"https://a/url.png","file":"https://a/file.png")", "https://a/url.png"},
        {R"("file":"https://a/file.png")", "https://a/file.png"},
        {R"("fileAvant":null,"imageUrl":null)", ""},
    };
    for (const auto& c : pictures)
        EXPECT_EQ(ProductTile::pictureAddress(productOf(item("P", "x", 0, true, c.extra))), c.picture) << c.extra.toStdString();

    // Amounts are rounded to whole francs with halves going away from zero: 1499.5 gives 1 500 and
    // -2.5 gives -3, while 1499.49 stays at 1 499. The expected texts use a narrow no-break space
    // between thousands and plain no-break spaces around the F, so ordinary spaces would not
    // match.
    const struct {
        double price;
        QString text;
    } prices[] = {{1499.5, "1\u202F500\u00A0F\u00A0CFA"}, {1499.49, "1\u202F499\u00A0F\u00A0CFA"}, {0, "0\u00A0F\u00A0CFA"},
                   {-2.5, "-3\u00A0F\u00A0CFA"}, {250000, "250\u202F000\u00A0F\u00A0CFA"}};
    for (const auto& c : prices)
        EXPECT_EQ(ProductTile::priceText(productOf(item("P", "x", c.price, true))), c.text) << c.price;

    EXPECT_EQ(ProductTile::text(productOf(item("P", "Coca", 0, true))), QStringLiteral("Coca"));
    EXPECT_EQ(ProductTile::text(productOf(item("P", "Coca", 0, true, R"("description":"33 cl")"))), QStringLiteral("Coca\n33 cl"));

    ProductTileModel model(ProductTileKind::product(), nullptr);
    model.setRecords({productOf(item("P-1", "on", 0, true)), productOf(item("P-2", "off", 0, false))});
    EXPECT_TRUE(model.isOn(0));
    EXPECT_FALSE(model.isOn(1));
    EXPECT_FALSE(model.toggle(0)) << "no machine: nothing to send";
}

class ProductTilePictureTest : public BackendTest {};

TEST_F(ProductTilePictureTest, ARowShowsThePlaceholderThenThePictureOrThePackagedOne)
{
    // The cache is shared by the whole process, so pictures left by an earlier test are dropped
    // before the loader is asked.
    ImageCache::instance().clear();
    backend->on("GET", kPictureHost + "/gone.png").reply(404, "");
    const QSize box(ProductTile::kPictureSide, ProductTile::kPictureSide);
    // The packaged picture at the box's size, as the loader gives it.
    NetworkImageLoader::instance().picture(QString(), box);
    std::optional<QPixmap> packaged;
    ASSERT_TRUE(waitUntil([&] { return (packaged = NetworkImageLoader::instance().picture(QString(), box)).has_value(); }));
    // Emptied again after the reference picture was taken; otherwise the first row would find it
    // ready and never show its placeholder.
    ImageCache::instance().clear();

    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    const auto paintRow = [&](const ProductModel& product) {
        QImage image(420, 100, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        ProductTile(ProductTileKind::product(), product).draw(&painter, image.rect(), palette, QFont(), 1.0);
        painter.end();
        // The picture box's middle row, as the image shows it.
        const int top = ProductTile::kPadding;
        // The copy spans the whole picture box, so the pixel positions used below count from the
        // box's top left corner and not from the row's.
        return image.copy(ProductTile::kPadding, top, box.width(), box.height());
    };
    // Two ways to the packaged picture: a product with no address at all, and one whose address
    // answers 404.
    for (const QString& extra : {QString(), QStringLiteral(R"("imageUrl":"%1/gone.png")").arg(kPictureHost)}) {
        SCOPED_TRACE(extra.toStdString());
        const ProductModel product = productOf(item("P-1", "Coca", 500, true, extra));
        const QImage first = paintRow(product);
        // The point lies near the box's left edge. The bounds 0xE0 and 0xF5 leave out the white
        // that fills the image, so a row that paints nothing there fails too.
        const QColor placeholder(first.pixel(2, 30));
        EXPECT_TRUE(placeholder.red() == placeholder.blue() && placeholder.red() > 0xE0 && placeholder.red() < 0xF5)
            << "the grey placeholder: " << placeholder.name().toStdString();
        ASSERT_TRUE(waitUntil([] { return NetworkImageLoader::instance().pendingCount() == 0; }));
        const QImage loaded = paintRow(product);
        EXPECT_EQ(loaded.pixel(30, 30), packaged->toImage().pixel(30, 30)) << "the packaged picture";
        EXPECT_NE(loaded, first);
        // The second product must start from an empty cache as well, or its first painting could
        // already show a picture.
        ImageCache::instance().clear();
    }
}

TEST_F(ProductsScreenTest, BothListsLoadAndTheSearchAndTheOrderFollowTheMerchant)
{
    ProductsScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    ProductsTab* products = screen->productsTab();
    // Plain character order: capitals before small letters, accented letters last.
    EXPECT_EQ(namesOf(products), (QStringList{"Mini Pizza", "Zèbre", "abricot", "pizza", "Épice"}));
    EXPECT_EQ(products->findChild<QLabel*>("productsTabHeader")->text(), QStringLiteral("Activer/Désactiver la mise en vente des produits"));
    EXPECT_EQ(namesOf(screen->supplementsTab()), (QStringList{"Alloco", "Piment"}));
    EXPECT_EQ(screen->sortBy(), SortProductBy::name);

    QLineEdit* search = products->searchField();
    EXPECT_EQ(search->placeholderText(), QStringLiteral("Chercher"));
    // Typed in capitals to show that case is ignored. The next keys are added to the same text,
    // making "PIZza x", which no name contains.
    QTest::keyClicks(search, QStringLiteral("PIZ"));
    EXPECT_EQ(namesOf(products), (QStringList{"Mini Pizza", "pizza"}));
    QTest::keyClicks(search, QStringLiteral("za x"));
    EXPECT_EQ(products->shownState(), QStringLiteral("empty"));
    EXPECT_EQ(products->findChild<QLabel*>("productsTabEmpty")->text(), QStringLiteral("Aucun produit trouvé."));
    EXPECT_TRUE(search->isVisible() && search->isEnabled()) << "the field stays usable";
    search->clear();
    EXPECT_EQ(namesOf(products).size(), 5);
    // "I P" is found across the two words of "Mini Pizza"; if the spaces were removed, the text
    // "IP" would match nothing.
    QTest::keyClicks(search, QStringLiteral("I P"));
    EXPECT_EQ(namesOf(products), QStringList{"Mini Pizza"}) << "spaces are kept";
    search->clear();

    // The sort menu orders both tabs.
    const auto choose = [&](const char* entry) { screen->findChild<QAction*>(QString::fromLatin1(entry))->trigger(); };
    choose("sortByPrice");
    // By rising price: 100, 500, 1500, 2500, 3000.
    EXPECT_EQ(namesOf(products), (QStringList{"Épice", "abricot", "Mini Pizza", "Zèbre", "pizza"}));
    EXPECT_EQ(namesOf(screen->supplementsTab()), (QStringList{"Piment", "Alloco"}));
    choose("sortByStatus");
    // Items on sale come first, and each group is in name order. The price order chosen just
    // before leaves no trace: it would have put Épice, at 100, ahead of Zèbre.
    EXPECT_EQ(namesOf(products), (QStringList{"Zèbre", "pizza", "Épice", "Mini Pizza", "abricot"}));
    choose("sortByName");
    EXPECT_EQ(namesOf(products).front(), QStringLiteral("Mini Pizza"));

    // The supplements tab says the same when nothing matches.
    screen->selectTab(1);
    QTest::keyClicks(screen->supplementsTab()->searchField(), QStringLiteral("zzz"));
    EXPECT_EQ(screen->supplementsTab()->shownState(), QStringLiteral("empty"));
    EXPECT_EQ(screen->supplementsTab()->findChild<QLabel*>("supplementsTabEmpty")->text(), QStringLiteral("Aucun produit trouvé."));

    // A list asked for by another screen replaces the tab's records; the search stays.
    backend->on("GET", kProducts).reply(200, listOf({item("P-9", "Pizza royale", 4000, true), item("P-8", "Riz", 1000, true)}));
    QTest::keyClicks(search, QStringLiteral("piz"));
    bloc().add(AllProductsEvent());
    // Waits on the full records, because the search lets only one of the two new products through
    // to the rows.
    ASSERT_TRUE(waitUntil([&] { return products->records().size() == 2; }));
    EXPECT_EQ(namesOf(products), QStringList{"Pizza royale"});
    EXPECT_EQ(search->text(), QStringLiteral("piz"));
}

// The machine's copy of the list goes with the last tab that shows it: a catalogue of thousands of
// products is not held once the merchant has left the desk.
TEST_F(ProductsScreenTest, ATabThatGoesTakesTheMachinesCopyOfItsListWithIt)
{
    root = makeAppRoot(network);
    // The tab asks for its list by itself; no event is added here. It has no parent, so the test
    // owns it and can delete it directly.
    auto* tab = new ProductsTab(&bloc(), appOwners().connectivity);
    ASSERT_TRUE(waitUntil([&] { return tab->shownState() == QStringLiteral("list"); }));
    ASSERT_NE(stateAs<AllProductsSuccessState>(bloc().state()), nullptr) << "the list is the last state delivered";
    delete tab;
    // Checked right after the delete with no wait, so the state must be let go during the
    // destruction itself.
    EXPECT_EQ(stateAs<AllProductsSuccessState>(bloc().state()), nullptr);
}

TEST_F(ProductsScreenTest, AFailedListShowsTheErrorViewWhoseRetryAsksAgain)
{
    ProductsScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(requestsTo(kProducts), 1);
    EXPECT_EQ(requestsTo(kSupplements), 1);
    // Two kinds of failure are covered at once: an error status, and a 200 whose body cannot be
    // read as a list. Both must lead to the error view.
    backend->on("GET", kProducts).reply(500, "{}");
    backend->on("GET", kSupplements).reply(200, "not a list");
    QTest::mouseClick(screen->findChild<QAbstractButton*>("refreshProductsButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        return screen->productsTab()->shownState() == QStringLiteral("error")
            && screen->supplementsTab()->shownState() == QStringLiteral("error");
    }));
    backend->on("GET", kProducts).reply(200, listOf({item("P-1", "pizza", 3000, true)}));
    QTest::mouseClick(screen->productsTab()->findChild<QAbstractButton*>("retryButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->productsTab()->shownState() == QStringLiteral("list"); }));
    // One request from opening, one from the refresh button, one from the retry. The supplements
    // stop at two because the retry belongs to the products tab.
    EXPECT_EQ(requestsTo(kProducts), 3);
    EXPECT_EQ(requestsTo(kSupplements), 2) << "the retry asks for its own list only";
    EXPECT_EQ(screen->supplementsTab()->shownState(), QStringLiteral("error"));
}

TEST_F(ProductsScreenTest, ASwitchSendsItsRequestAndATrueReplyKeepsIt)
{
    ProductsScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    ProductsTab* products = screen->productsTab();
    SupplementsTab* supplements = screen->supplementsTab();
    // The delay keeps the switch running long enough for the checks on the waiting state below.
    backend->on("POST", kProductSwitch + "P-1").reply(200, "true").after(300ms);

    const int pizza = rowOf(products, "P-1");
    ASSERT_TRUE(products->model()->isOn(pizza));
    clickSwitch(products, pizza);
    EXPECT_FALSE(products->model()->isOn(rowOf(products, "P-1"))) << "off at once";
    EXPECT_FALSE(recordSellable(products, "P-1"));
    EXPECT_FALSE(products->model()->switchesEnabled()) << "every product switch waits";
    EXPECT_TRUE(supplements->model()->switchesEnabled()) << "the supplements do not";
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kProductSwitch + "P-1") == 1; }));
    EXPECT_FALSE(products->model()->switchesEnabled());
    clickSwitch(products, rowOf(products, "P-3"));
    EXPECT_TRUE(products->model()->isOn(rowOf(products, "P-3"))) << "a disabled switch does not move";

    ASSERT_TRUE(waitUntil([&] { return products->model()->switchesEnabled(); }));
    const RecordedRequest& sent = backend->lastRequest();
    EXPECT_EQ(sent.method, QByteArray("POST"));
    // The address names the product and the body is empty, so the request does not say which state
    // is wanted. It is a toggle, and sending it twice would turn the product back.
    EXPECT_TRUE(sent.body.isEmpty());
    EXPECT_FALSE(products->model()->isOn(rowOf(products, "P-1")));
    EXPECT_FALSE(recordSellable(products, "P-1"));

    // Back on: a second request; each success leaves the switch where the merchant put it.
    clickSwitch(products, rowOf(products, "P-1"));
    // The switches are disabled as soon as the click is handled, so this wait cannot end early on
    // the enabled state from before the click.
    ASSERT_TRUE(waitUntil([&] { return products->model()->switchesEnabled(); }));
    EXPECT_EQ(requestsTo(kProductSwitch + "P-1"), 2);
    EXPECT_TRUE(products->model()->isOn(rowOf(products, "P-1")));
    EXPECT_TRUE(recordSellable(products, "P-1"));
    EXPECT_EQ(errorMessagesShown(), 0);

    // The space bar turns the current row's switch.
    products->listView()->setCurrentIndex(products->model()->index(rowOf(products, "P-1")));
    QTest::keyClick(products->listView(), Qt::Key_Space);
    EXPECT_FALSE(products->model()->isOn(rowOf(products, "P-1")));
    ASSERT_TRUE(waitUntil([&] { return products->model()->switchesEnabled(); }));
    EXPECT_EQ(requestsTo(kProductSwitch + "P-1"), 3);

    // A supplement's switch has its own request.
    backend->on("POST", kSupplementSwitch + "S-2").reply(200, "true");
    screen->selectTab(1);
    clickSwitch(supplements, rowOf(supplements, "S-2"));
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kSupplementSwitch + "S-2") == 1 && supplements->model()->switchesEnabled(); }));
    EXPECT_TRUE(supplements->model()->isOn(rowOf(supplements, "S-2")));
    EXPECT_TRUE(recordSellable(supplements, "S-2"));
}

TEST_F(ProductsScreenTest, ASwitchTheBackendRefusedTurnsBackAndSaysWhy)
{
    ProductsScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    ProductsTab* products = screen->productsTab();
    const QString address = kProductSwitch + "P-3";
    // The list route stays as set up: the backend never switches P-3 off.
    const struct {
        const char* what;
        int status;
        QByteArray body;
        QString told; // part of what the merchant reads
    } cases[] = {
        {"answered false", 200, "false", QString()},
        {"refused with its words", 400, R"({"message":"Produit archivé"})", QStringLiteral("Produit archivé")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        backend->on("POST", address).reply(c.status, c.body);
        // Both cases use the same address, so the second one starts with a request already
        // recorded.
        const int switchesBefore = requestsTo(address);
        clickSwitch(products, rowOf(products, "P-3"));
        // The request is recorded before its answer has been dealt with; only when the item stops
        // waiting has the row been turned back.
        ASSERT_TRUE(waitUntil([&] { return requestsTo(address) == switchesBefore + 1 && !products->model()->isWaiting("P-3"); }));
        EXPECT_TRUE(products->model()->isOn(rowOf(products, "P-3"))) << "back on, as the backend holds it";
        EXPECT_TRUE(recordSellable(products, "P-3"));
        EXPECT_FALSE(products->model()->isUnsettled("P-3")) << "nothing left to check: a press may switch again";
        auto* bar = qobject_cast<SnackBarMessage*>(root->navigator().messages().current());
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->text().contains(c.told)) << bar->text().toStdString();
        // Without this, the next case could find this case's message still current and pass on it.
        dismissMessages();
    }
}

// A switch whose reply is lost holds its item: drawn neither on nor off, a press sends nothing (a
// second toggle would undo the first) but says until when it is checked and looks it up; once a
// look-up reads the list, the tab shows what the backend holds and a press switches again.
TEST_F(ProductsScreenTest, ASwitchWhoseReplyIsLostIsHeldUntilALookUpReadsTheListAndIsNeverSentTwice)
{
    // Shortened before the switch is sent so that the test need not sit through the usual 30
    // seconds; TearDown restores that value.
    orderActionTimeLimit = 300ms;
    const QString address = kProductSwitch + "P-3";
    bool failLists = false;
    keepFlags([&failLists](Route& route) {
        failLists = true; // the list cannot be read for a while after the switch
        route.closeWithoutAnswer();
    });
    // Must follow keepFlags(), whose own list route it replaces. Lists work while the screen opens
    // and fail from the moment the switch reaches the backend, so the lost reply cannot be settled
    // at once.
    backend->on("GET", kProducts).answerWith([&](const RecordedRequest&) {
        Route list;
        if (failLists)
            list.reply(500);
        else
            list.reply(200, listOf({item("P-1", "pizza", 3000, sellable.value("P-1")), item("P-3", "Zèbre", 2500, sellable.value("P-3"))}));
        return list;
    });
    ProductsScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    ProductsTab* products = screen->productsTab();
    clickSwitch(products, rowOf(products, "P-3"));
    const auto message = [&] {
        auto* bar = qobject_cast<SnackBarMessage*>(root->navigator().messages().current());
        return bar ? bar->text() : QString();
    };
    ASSERT_TRUE(waitUntil([&] { return message().contains(QStringLiteral("vérification")); }, 15000)) << message().toStdString();
    EXPECT_TRUE(products->model()->isUnsettled("P-3"));
    EXPECT_FALSE(sellable.value("P-3")) << "the backend switched it off";
    saveScreenshots(*root, QStringLiteral("products_switch_checking"));
    dismissMessages();

    // A press sends nothing; the list read again settles it.
    failLists = false;
    // Lists were made readable just before this, so the look-up that the press starts can succeed.
    // The false result says that the press sent no switch.
    EXPECT_FALSE(products->model()->toggle(rowOf(products, "P-3")));
    ASSERT_TRUE(waitUntil([&] { return !products->model()->isUnsettled("P-3"); }, 15000));
    // The order of the two conditions matters: recordSellable() reports a failure when the product
    // is missing, so it is asked only once the list is shown.
    ASSERT_TRUE(waitUntil([&] { return products->shownState() == QStringLiteral("list") && !recordSellable(products, "P-3"); }));
    EXPECT_FALSE(products->model()->isOn(rowOf(products, "P-3"))) << "off, as the backend holds it";
    EXPECT_EQ(requestsTo(address), 1) << "no second toggle";

    // Settled: a press switches again.
    backend->on("POST", address).reply(200, "true");
    clickSwitch(products, rowOf(products, "P-3"));
    ASSERT_TRUE(waitUntil([&] { return requestsTo(address) == 2 && !products->model()->isWaiting("P-3"); }));
    EXPECT_TRUE(products->model()->isOn(rowOf(products, "P-3")));
}

TEST_F(ProductsScreenTest, AListReadBeforeASwitchEndedNeverUndoesItOnScreen)
{
    keepFlags([](Route& route) { route.reply(200, "true"); });
    ProductsScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    ProductsTab* products = screen->productsTab();

    // A list answered while the switch runs, before the backend has switched.
    backend->on("POST", kProductSwitch + "P-1").reply(200, "true").holdUntilReleased();
    clickSwitch(products, rowOf(products, "P-1"));
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kProductSwitch + "P-1") == 1; }));
    // Taken once the switch has reached the backend, so list requests made up to then are already
    // in the number.
    const int listsBefore = requestsTo(kProducts);
    bloc().add(AllProductsEvent());
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kProducts) == listsBefore + 1 && products->shownState() == QStringLiteral("list"); }));
    // The old list has put the record back to on sale while the switch is still running. The reply
    // that follows has to turn it off again, which the checks after the release confirm.
    EXPECT_TRUE(recordSellable(products, "P-1")) << "the list from before the switch";
    sellable["P-1"] = false; // the backend switches and says so
    backend->releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !products->model()->isWaiting("P-1"); }));
    EXPECT_FALSE(products->model()->isOn(rowOf(products, "P-1")));
    EXPECT_FALSE(recordSellable(products, "P-1"));

    // A list asked before a switch and answered after it has ended is read again.
    holdLists = true;
    bloc().add(AllProductsEvent());
    // Whether a list is held is decided when its request arrives, so holdLists may be cleared only
    // after that. Later lists are then answered at once.
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kProducts) == listsBefore + 2; }));
    holdLists = false;
    // Goes through the model because the tab shows its loading state at this point, with no row to
    // click.
    ASSERT_TRUE(products->model()->toggle(rowOf(products, "P-3"))) << "a press that reaches the model";
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kProductSwitch + "P-3") == 1 && !products->model()->isWaiting("P-3"); }));
    EXPECT_FALSE(sellable.value("P-3"));
    ASSERT_EQ(products->shownState(), QStringLiteral("loading"));
    // The released body was written before the switch and still says that P-3 is on sale. Showing
    // it as it stands would undo the switch on screen.
    backend->releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return products->shownState() == QStringLiteral("list"); }));
    // The held list, the state read just before the P-3 switch, and the list read again.
    EXPECT_EQ(requestsTo(kProducts), listsBefore + 4) << "read again";
    EXPECT_FALSE(products->model()->isOn(rowOf(products, "P-3")));
    EXPECT_FALSE(recordSellable(products, "P-3"));
    EXPECT_FALSE(recordSellable(products, "P-1"));
    EXPECT_EQ(errorMessagesShown(), 0);
}

TEST_F(ProductsScreenTest, ScreenshotsOfBothTabs)
{
    backend->on("GET", kPictureHost + "/pizza.png").reply(404, "");
    backend->on("GET", kProducts)
        .reply(200, listOf({item("P-1", "Pizza margherita", 3000, true,
                                 QStringLiteral(R"("description":"Tomate, mozzarella et basilic frais, cuite au feu de bois","imageUrl":"%1/pizza.png")").arg(kPictureHost)),
                            item("P-2", "Poulet braisé avec attiéké et sauce pimentée maison, grande portion", 4500, false),
                            item("P-3", "Coca", 500, true, R"("description":"33 cl")"), item("P-4", "Jus de bissap", 700, true)}));
    for (const char* language : {"fr", "en"}) {
        AppLocalizations::setActiveLanguage(QString::fromLatin1(language));
        // The language is set both in the running app and in storage before open() builds the root
        // view, and waitFor() blocks until the write is done.
        QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).setData(QString::fromLatin1(language)));
        ProductsScreen* screen = open();
        ASSERT_NE(screen, nullptr);
        const QString suffix = QString::fromLatin1(language);
        saveScreenshots(*root, QStringLiteral("products_tab_%1").arg(suffix));
        // "PO" leaves only the Poulet row, so the second picture shows a filtered list.
        QTest::keyClicks(screen->productsTab()->searchField(), QStringLiteral("PO"));
        saveScreenshots(*root, QStringLiteral("products_tab_search_%1").arg(suffix));
        screen->selectTab(1);
        saveScreenshots(*root, QStringLiteral("supplements_tab_%1").arg(suffix));
        EXPECT_EQ(screen->supplementsTab()->searchField()->placeholderText(),
                  QString::fromLatin1(language) == QStringLiteral("en") ? QStringLiteral("Search") : QStringLiteral("Chercher"));
        // Each language gets a root view built from nothing, so the search text and the selected
        // tab do not carry over.
        root.reset();
    }
    // TearDown resets the active language but not the stored one, so the stored value is written
    // back here.
    QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).setData(QStringLiteral("fr")));
}
