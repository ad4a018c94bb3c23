/*
 * Drives the management hub, the create tab and the sheets it opens, from the click on a card to
 * the request the backend receives and the message shown afterwards. SetUp scripts a working
 * backend and a signed-in session; each test then re-scripts the routes it cares about before the
 * action that uses them. The later tests follow creations and supplies whose reply is lost: the
 * write stays in the shared UnsettledWrites record, which holds back a second send until a look-up
 * or the user settles it. The time limit, the time source and that record are shared state, so
 * tests that change them put them back or empty them between rounds.
 */
#include "app/presentation/screens/catalogue/create_item_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_settings.h"
#include "app/data/local_storage.h"
#include "app/data/offline_sales_queue_repository.h"
#include "app/data/requests/http_transport.h"
#include "app/data/storage_keys.h"
#include "app/data/writes/catalogue_creation_write.h"
#include "app/data/writes/unsettled_write_checker.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/screens/catalogue/add_category_sheet.h"
#include "app/presentation/screens/catalogue/add_product_sheet.h"
#include "app/presentation/screens/catalogue/create_item_card.h"
#include "app/presentation/screens/catalogue/make_supply_sheet.h"
#include "app/presentation/screens/catalogue/management_tile.h"
#include "app/presentation/screens/catalogue/pos_products_screen.h"
#include "app/presentation/screens/catalogue/unit_picker_sheet.h"
#include "app/presentation/screens/shell/main_screen.h"
#include "app/presentation/screens/catalogue/finance_operation_screen.h"
#include "app/presentation/screens/catalogue/unit_form_sheet.h"
#include "app/presentation/screens/catalogue/units_management_screen.h"
#include "app/utils/globals.h"
#include "app/utils/now_source.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/failure_replies.h"
#include "support/log_capture.h"
#include "support/recorded_requests.h"
#include "support/screenshots.h"
#include "support/layout_faults.h"
#include "support/wait_until.h"
#include "app/data/signed_in_session.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kCategories = kApi + QStringLiteral("Category/GetAllCategoryForProductCreation");
const QString kCreateCategory = kApi + QStringLiteral("Category/CreateCategory");
const QString kProducts = kApi + QStringLiteral("Products/GetAllProducts");
const QString kCreateProduct = kApi + QStringLiteral("Products/CreateProduct");
const QString kSupply = kApi + QStringLiteral("Products/Supplying");
const QString kUnits = kApi + QStringLiteral("BeneficiaryUnit");
const QString kContainerModule = kApi + QStringLiteral("Products/GetConsigneModuleActive");
const QString kContainers = kApi + QStringLiteral("Products/GetConsigneContainers");
const QString kCurrentSession = kApi + QStringLiteral("CashRegisterSession/GetCurrentSession");

// Two categories, of which only BOI has products in the lists below; VID is there for the case of
// an empty product choice. openCreate waits for exactly two, so the size matters.
const char* kCategoryList = R"([{"productcategorycode":"BOI","name":"Boissons"},{"productcategorycode":"VID","name":"Vide"}])";
const char* kProductList = R"([{"productid":"P-1","name":"Bissap","productcategorycode":"BOI"},)"
                           R"({"productid":"P-2","name":"Gingembre","productcategorycode":"BOI"}])";
// The same list with one product more. The third entry serves as a marker: once a box shows three
// products, a reload has come in.
const char* kProductListReloaded = R"([{"productid":"P-1","name":"Bissap","productcategorycode":"BOI"},)"
                                   R"({"productid":"P-2","name":"Gingembre","productcategorycode":"BOI"},)"
                                   R"({"productid":"P-3","name":"Tamarin","productcategorycode":"BOI"}])";
// The first unit takes decimals and the second does not. PCS comes second, so finding it chosen by
// default shows that the choice is not simply the first of the list.
const char* kUnitList = R"([{"id":"U-1","code":"KG","value":"Kilogramme","isDecimal":true},)"
                        R"({"id":"U-2","code":"PCS","value":"Piece","isDecimal":false}])";

// Both arguments are raw JSON pasted into the object: permissions is a whole array, and modules is
// a fragment that begins with its own comma, such as ,"erpModules":["X"]. Left empty, it leaves
// the key out altogether, which is not the same as an empty list.
ResultModel session(const QString& permissions, const QString& modules = {})
{
    return ResultModel::fromJson(QStringLiteral(R"({"isSuccess":true,"token":"tok-SECRET-catalogue","beneficiaryId":"B-7",)"
                                                R"("firstName":"Awa","lastName":"Koffi","storagelocationId":"SL-1","permissions":)")
                                 + permissions + modules + QStringLiteral("}"));
}

// Searches the whole subtree by object name. A name that is not found fails the test but still
// returns null, and most callers dereference the result at once, so the name has to exist.
template <typename T>
T* child(QWidget* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QStringList objectNames(const QList<QWidget*>& widgets)
{
    QStringList names;
    for (const QWidget* widget : widgets)
        names << widget->objectName();
    return names;
}

} // namespace

// Builds a fresh application root for each opening and offers helpers that click cards, fill
// fields and read messages. Requests pile up in the backend over a whole test, so a test that
// loops compares counts with a baseline instead of expecting absolute numbers.
class CreateItemScreenTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
        QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).setData(QStringLiteral("fr"))); // a test chooses English
        // These rights give the default create tab its catalogue, unit and finance cards. Tests
        // that need the customer card, or fewer cards, replace the session before they open the
        // root.
        SignedInSession::instance().replace(session(QStringLiteral(R"(["MOB.Catalog.Dezidu","MOB.MeasureUnit.Edit","MOB.Finance.Create"])")));
        backend->on("GET", kApi + QStringLiteral("setting/GetAllSettings")).reply(200, "[]");
        backend->on("GET", kCurrentSession).reply(404);
        backend->on("GET", kCategories).reply(200, kCategoryList);
        backend->on("GET", kProducts).reply(200, kProductList);
        backend->on("GET", kUnits).reply(200, kUnitList);
        // The container module is on and has one container, which openProduct waits for before it
        // hands the sheet over.
        backend->on("GET", kContainerModule).reply(200, R"({"active":true})");
        backend->on("GET", kContainers).reply(200, R"([{"productId":"C-1","name":"Casier","consigneAmount":500}])");
        backend->on("POST", kCreateProduct).reply(200, R"({"isSuccess":true})");
        backend->on("POST", kCreateCategory).reply(200, R"({"isSuccess":true})");
        backend->on("POST", kSupply).reply(200, R"({"isSuccess":true,"message":"Stock ajouté"})");
    }
    void TearDown() override
    {
        // The widgets go first, while the backend and the rest of the base fixture are still there
        // for anything they do as they close.
        root.reset();
        AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
        BackendTest::TearDown();
    }

    MainScreen* openMain()
    {
        // The old root is destroyed before the new one is built, so two never live together.
        // Pointers to tabs, cards or sheets from an earlier opening dangle from here on.
        root.reset();
        root = makeAppRoot(network);
        auto* main = new MainScreen(appOwners(), BeneficiaryType::pos);
        root->navigator().pushAndRemoveAll(main);
        EXPECT_TRUE(waitUntil([&] { return main->versionChecked(); }));
        return main;
    }
    static int tabIndex(MainScreen* main, TabScreen screen)
    {
        // Looks the tab up by its screen, since the tabs present depend on the session. Without
        // such a tab the result is -1, which a caller has to test before it selects.
        for (int i = 0; i < int(main->tabs().size()); ++i)
            if (main->tabs()[size_t(i)].screen == screen)
                return i;
        return -1;
    }
    // The create tab, shown, once its lists have come.
    CreateItemScreen* openCreate()
    {
        MainScreen* main = openMain();
        main->selectTab(tabIndex(main, TabScreen::createItem));
        auto* tab = qobject_cast<CreateItemScreen*>(main->currentTab());
        EXPECT_NE(tab, nullptr);
        // The two sizes are those of kCategoryList and kProductList. A test that scripts a failing
        // list or one of another length has to open the tab through openMain, or this wait runs
        // out.
        EXPECT_TRUE(waitUntil([&] { return tab->state().categories.size() == 2 && tab->state().allProducts.size() == 2; }));
        return tab;
    }
    // Clicks the card and waits until the top route is a sheet of the type asked for. On a timeout
    // the failure names the card and null is returned.
    template <typename Sheet>
    Sheet* openSheet(CreateItemScreen* tab, const char* card)
    {
        child<QAbstractButton>(tab, card)->click();
        Sheet* sheet = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (sheet = qobject_cast<Sheet*>(root->navigator().topRoute())) != nullptr; })) << card;
        return sheet;
    }
    // The product sheet with its default unit chosen.
    AddProductSheet* openProduct(CreateItemScreen* tab)
    {
        auto* sheet = openSheet<AddProductSheet>(tab, "createProductCard");
        // The default unit and the containers arrive after the sheet has opened. Filling or
        // sending before that would meet a form without a unit, which is refused.
        EXPECT_TRUE(waitUntil([&] { return tab->state().form.unitId.has_value() && tab->state().consigneContainers.size() == 1; }));
        return sheet;
    }
    // Sets the text in one go, replacing what was there; no key events are sent. Tests that care
    // about Return send that key themselves.
    static void type(QWidget* sheet, const char* field, const QString& text)
    {
        child<QLineEdit>(sheet, field)->setText(text);
    }
    // Fills a form that passes every check for a whole-number unit: a reference of three
    // characters or more and a minimum price of 800 under a selling price of 900. Index 0 is
    // Boissons. The quantity is left to the caller, and a test of errors then spoils single
    // fields.
    static void fillProduct(AddProductSheet* sheet, const QString& quantity)
    {
        type(sheet, "addProductName", QStringLiteral("Jus de bissap"));
        child<QComboBox>(sheet, "addProductCategory")->setCurrentIndex(0);
        type(sheet, "addProductReference", QStringLiteral("BIS-01"));
        type(sheet, "addProductSellingPrice", QStringLiteral("900"));
        type(sheet, "addProductMinimumPrice", QStringLiteral("800"));
        type(sheet, "addProductQuantity", quantity);
    }
    // Goes through the button's own click, so a disabled button ignores it, as it would a user's
    // press.
    static void press(QWidget* sheet, const char* button) { child<QAbstractButton>(sheet, button)->click(); }
    // The error belongs to the form field around the input. The text returned when there is no
    // such parent differs from an empty error, so a wrong field name cannot pass for a valid
    // field.
    static QString errorOf(QWidget* sheet, const char* field)
    {
        auto* owner = qobject_cast<RegisterFormField*>(child<QWidget>(sheet, field)->parentWidget());
        return owner ? owner->errorText() : QStringLiteral("<no field>");
    }
    // Matches method and full address exactly and covers the requests recorded so far, those of
    // earlier rounds included.
    int count(const QByteArray& method, const QString& address) const
    {
        int n = 0;
        for (const RecordedRequest& request : backend->requests())
            n += request.method == method && request.address == address ? 1 : 0;
        return n;
    }
    // Closes the messages shown and queued, so that the next one shows at once.
    void clearMessages()
    {
        // Loops because messages queue up: removing the current one can bring the next one
        // forward.
        while (root->navigator().messages().current())
            root->navigator().messages().removeCurrentSnackBar();
    }
    // Gives an empty string when nothing is shown, so a test can wait for a message by waiting for
    // text.
    QString shownMessage() const
    {
        auto* bar = qobject_cast<SnackBarMessage*>(root->navigator().messages().current());
        return bar ? bar->text() : QString();
    }
    bool sheetOpen(QWidget* sheet) const { return root->navigator().topRoute() == sheet; }
    // The supply sheet with "Gingembre" chosen; none when its products did not come.
    MakeSupplySheet* openSupply(CreateItemScreen* tab)
    {
        auto* sheet = openSheet<MakeSupplySheet>(tab, "createSupplyCard");
        // The category's reload (which drops the product chosen) brings a third product: once it
        // shows, the reload is in.
        backend->on("GET", kProducts).reply(200, kProductListReloaded);
        // Choosing the category makes the sheet ask for the products again, which is why the
        // longer list is scripted just before this line.
        child<QComboBox>(sheet, "supplyCategory")->setCurrentIndex(0);
        auto* product = child<QComboBox>(sheet, "supplyProduct");
        const bool reloaded = waitUntil([&] { return product->count() == 3; });
        // Put back whether or not the reload came: the next openCreate waits for exactly two
        // products and would time out on three.
        backend->on("GET", kProducts).reply(200, kProductList);
        if (!reloaded)
            return nullptr;
        // Chosen by name and after the reload, as a choice made earlier would be dropped by it.
        product->setCurrentIndex(product->findText(QStringLiteral("Gingembre")));
        return sheet;
    }

    // Declared before root, so it is destroyed after it: the root is built with this network.
    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
};

// ---- the management hub ------------------------------------------------------------------------

TEST_F(CreateItemScreenTest, HubColumnsFollowTheWidth)
{
    // Each pair of widths sits on both sides of a step: 599 gives two columns and 600 three, 899
    // still three and 900 four.
    const struct {
        int width;
        int columns;
    } cases[] = {{599, 2}, {600, 3}, {899, 3}, {900, 4}};
    for (const auto& c : cases) {
        PosProductsScreen hub(appOwners());
        hub.resize(c.width, 900);
        hub.show();
        QTest::qWait(20);
        EXPECT_EQ(hub.columnCount(), c.columns) << c.width;
        // The hub has six tiles, so two columns make three rows, while three or four columns make
        // two. The number is used in the failure text.
        const int rows = c.columns == 2 ? 3 : 2;
        EXPECT_EQ(hub.tile(ManagementScreen::units)->y() - hub.tile(ManagementScreen::customers)->y() > 0, true);
        // The enum value serves as the tile's position: with n columns, tile n is the first of the
        // second row and lines up with tile 0. With three columns that is the fourth tile. This
        // holds as long as the enum follows the order of the grid.
        EXPECT_EQ(hub.tile(ManagementScreen(c.columns))->x(), hub.tile(ManagementScreen::customers)->x()) << "row " << rows;
    }
    PosProductsScreen wide(appOwners());
    wide.resize(2400, 900);
    wide.show();
    QTest::qWait(20);
    EXPECT_EQ(wide.gridGeometry().width(), 880);
    const int viewport = wide.findChild<QWidget*>(QStringLiteral("managementGrid"))->width();
    // The grid stops growing at 880 and is centred. In a viewport 2400 wide its left edge would be
    // (2400 - 880) / 2 = 760; one pixel of tolerance allows for rounding when the space left is
    // odd.
    EXPECT_LE(std::abs(wide.gridGeometry().left() - (viewport - 880) / 2), 1) << "centred";
}

TEST_F(CreateItemScreenTest, HubTitlesOpenTheUnitsAndComeBackUnchanged)
{
    QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).setData(QStringLiteral("en")));
    MainScreen* main = openMain();
    main->selectTab(tabIndex(main, TabScreen::posProducts));
    auto* hub = qobject_cast<PosProductsScreen*>(main->currentTab());
    ASSERT_NE(hub, nullptr);
    QStringList titles;
    for (ManagementScreen screen : {ManagementScreen::customers, ManagementScreen::products, ManagementScreen::packages,
                                    ManagementScreen::servicePackages, ManagementScreen::categories, ManagementScreen::units})
        titles << hub->tile(screen)->text();
    EXPECT_EQ(titles, QStringList({"Customer", "Products", "Packages", "Service packages", "Categories", "Units of measure"}));
    saveScreenshots(*root, QStringLiteral("management_hub_en"));

    // Compared after the return from the units screen, to show that the visit left the layout as
    // it was.
    const QRect before = hub->tile(ManagementScreen::units)->geometry();
    // Takes the factory out and leaves an empty one behind. The factory is reached by reference
    // and shared by hubs, so it is moved back before the first check, and a failed expectation
    // cannot leave the tile without its screen.
    PosProductsScreen::ScreenFactory joined = std::exchange(PosProductsScreen::screenFactory(ManagementScreen::products), {});
    hub->tile(ManagementScreen::products)->click();
    QTest::qWait(50);
    PosProductsScreen::screenFactory(ManagementScreen::products) = std::move(joined);
    EXPECT_EQ(root->navigator().depth(), 1) << "a screen that has not joined yet opens nothing";
    hub->tile(ManagementScreen::units)->click();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<UnitsManagementScreen*>(root->navigator().currentPage()) != nullptr; }));
    root->navigator().pop();
    ASSERT_TRUE(waitUntil([&] { return root->navigator().currentPage() == main; }));
    EXPECT_EQ(main->currentTab(), hub);
    EXPECT_EQ(hub->tile(ManagementScreen::units)->geometry(), before);
    EXPECT_EQ(hub->tile(ManagementScreen::customers)->text(), QStringLiteral("Customer"));

    QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).setData(QStringLiteral("fr")));
    // Opening again destroys the English root, so main is replaced, and hub must not be used after
    // this line.
    main = openMain();
    main->selectTab(tabIndex(main, TabScreen::posProducts));
    EXPECT_EQ(qobject_cast<PosProductsScreen*>(main->currentTab())->tile(ManagementScreen::customers)->text(), QStringLiteral("Client"));
    saveScreenshots(*root, QStringLiteral("management_hub_fr"));
}

// ---- the create tab ------------------------------------------------------------------------------

TEST_F(CreateItemScreenTest, TheCardsFollowTheSession)
{
    // Each row pairs rights and modules with the cards expected, in order. The second row leaves
    // the modules key out and still gets the fidelity card; the fourth gets it with CRM, and the
    // first, with another module and the finance right alone, does not. No rights at all means no
    // tab.
    const struct {
        const char* permissions;
        const char* modules;
        bool tab;
        QStringList cards;
    } cases[] = {
        {R"(["MOB.Finance.Create"])", R"(,"erpModules":["X"])", true, {"createFinanceOperationCard"}},
        {R"(["MOB.Customer.Create"])", "", true, {"createFidelityCardCard", "createCustomerCard"}},
        {R"([])", R"(,"erpModules":["X"])", false, {}},
        {R"(["MOB.Catalog.Dezidu"])", R"(,"erpModules":["CRM"])", true,
         {"createCategoryCard", "createPackageCard", "createProductCard", "createUnitCard", "createSupplyCard", "createFidelityCardCard"}},
    };
    for (const auto& c : cases) {
        SignedInSession::instance().replace(session(QString::fromLatin1(c.permissions), QString::fromLatin1(c.modules)));
        // Asked before the main screen is built: the answer and the presence of the tab have to
        // agree for the same session.
        EXPECT_EQ(CreateItemScreen::hasVisibleActions(), c.tab) << c.permissions << c.modules;
        MainScreen* main = openMain();
        const int index = tabIndex(main, TabScreen::createItem);
        EXPECT_EQ(index >= 0, c.tab) << c.permissions << c.modules;
        // Without the tab there is nothing to select, and the index is -1.
        if (index < 0)
            continue;
        EXPECT_EQ(index, 1) << "after the selling screen";
        main->selectTab(index);
        auto* tab = qobject_cast<CreateItemScreen*>(main->currentTab());
        ASSERT_NE(tab, nullptr);
        // Compares lists, so the order of the cards is checked as well as which ones are there.
        EXPECT_EQ(objectNames(tab->cards()), c.cards) << c.permissions << c.modules;
    }

    // The single finance card opens the operation page.
    SignedInSession::instance().replace(session(QStringLiteral(R"(["MOB.Finance.Create"])"), QStringLiteral(R"(,"erpModules":["X"])")));
    MainScreen* main = openMain();
    main->selectTab(tabIndex(main, TabScreen::createItem));
    auto* tab = qobject_cast<CreateItemScreen*>(main->currentTab());
    // The session allows one card, so the front of the list is the finance card.
    auto* card = qobject_cast<CreateItemCard*>(tab->cards().front());
    EXPECT_EQ(card->title(), QStringLiteral("Faire une operation financiere"));
    EXPECT_EQ(card->subtitle(), QStringLiteral("Retrait, depot, virement, paiement facture..."));
    card->click();
    EXPECT_TRUE(waitUntil([&] { return qobject_cast<FinanceOperationScreen*>(root->navigator().currentPage()) != nullptr; }));
}

TEST_F(CreateItemScreenTest, CreateTabScreenshot)
{
    // These rights together put cards of all three kinds, catalogue, customer and finance, into
    // the picture.
    SignedInSession::instance().replace(session(QStringLiteral(R"(["MOB.Catalog.Dezidu","MOB.Customer.Create","MOB.Finance.Create"])")));
    openCreate();
    saveScreenshots(*root, QStringLiteral("create_item_tab"));
}

// ---- the product sheet ---------------------------------------------------------------------------

TEST_F(CreateItemScreenTest, TheDefaultUnit)
{
    const auto unit = [](const char* id, const char* code, const char* value) {
        return BeneficiaryUnitModel{QString::fromLatin1(id), QString::fromLatin1(code), QString::fromUtf8(value), false};
    };
    // The three rows show the order of preference. "Piece" wins even in third place after "Unite";
    // without it "Unité" wins, accent or not; with neither, the first unit of the list is taken.
    // So the ids expected are 3, 2 and 1.
    const struct {
        std::vector<BeneficiaryUnitModel> units;
        const char* chosen;
    } cases[] = {
        {{unit("1", "KG", "Kilogramme"), unit("2", "U", "Unite"), unit("3", "PCS", "Piece")}, "3"},
        {{unit("1", "KG", "Kilogramme"), unit("2", "UN", "Unité")}, "2"},
        {{unit("1", "KG", "Kilogramme"), unit("2", "L", "Litre")}, "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CreateItemScreen::_pickDefaultUnit(c.units)->id, QString::fromLatin1(c.chosen));
    // With no units there is nothing to choose, and the result is empty. A caller has to test it
    // before reading the id, which the loop above can skip because its lists are not empty.
    EXPECT_FALSE(CreateItemScreen::_pickDefaultUnit({}));
}

TEST_F(CreateItemScreenTest, WithoutUnitsPieceIsCreatedAndChosen)
{
    backend->on("GET", kUnits).reply(200, "[]");
    // The delay keeps the creation running long enough for the test to script the new unit list
    // before the sheet reads the units again.
    backend->on("POST", kUnits).reply(201, R"({"id":"U-9"})").after(400ms);
    CreateItemScreen* tab = openCreate();
    child<QAbstractButton>(tab, "createProductCard")->click();
    ASSERT_TRUE(waitUntil([&] { return count("POST", kUnits) == 1; }));
    // Scripted after the creation was sent and before its reply: set earlier, the first look-up
    // would find the unit and create nothing.
    backend->on("GET", kUnits).reply(200, R"([{"id":"U-9","code":"PCS","value":"Piece","isDecimal":false}])");
    ASSERT_TRUE(waitUntil([&] { return tab->state().form.unitId == QStringLiteral("U-9"); }));
    for (const RecordedRequest& request : backend->requests()) {
        if (request.method == "POST" && request.address == kUnits) {
            // The request carries no code; the "PCS" shown further down comes from the list read
            // again afterwards.
            EXPECT_EQ(request.json(), rec::Json::parse(R"({"value":"Piece","isDecimal":false})"));
        }
    }
    auto* sheet = qobject_cast<AddProductSheet*>(root->navigator().topRoute());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->unitBox()->text(), QStringLiteral("Piece (PCS)"));
}

// "Piece" answers a backend that says there is no unit, once: a failed look-up is no such
// answer, and two openings of the sheet while the backend has none make one unit.
TEST_F(CreateItemScreenTest, PieceIsCreatedOnlyForARealEmptyListAndOnce)
{
    backend->on("GET", kUnits).reply(500, "{}");
    CreateItemScreen* tab = openCreate();
    // Counts the log lines of failed unit look-ups. The lines add up over the test, so the count
    // is compared with the number of openings so far.
    const auto failedLoads = [&] { return int(logs->lines().filter("the units could not be loaded").size()); };
    for (int opening = 1; opening <= 2; ++opening) {
        // A real click on the card; the sheet opens, whatever the units look-up gives.
        CreateItemCard* card = child<CreateItemCard>(tab, "createProductCard");
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        AddProductSheet* sheet = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (sheet = qobject_cast<AddProductSheet*>(root->navigator().topRoute())) != nullptr; }));
        // Being the top route is not enough: the height check refuses a sheet that is there but
        // has not taken its size yet.
        ASSERT_TRUE(waitUntil([&] { return sheet->isVisible() && sheet->height() > 200; }))
            << "the form shows";
        ASSERT_TRUE(waitUntil([&] { return failedLoads() == opening; }));
        sheet->close();
        // Waits for the sheet to be gone, as the next click has to reach the card beneath it.
        ASSERT_TRUE(waitUntil([&] { return !qobject_cast<AddProductSheet*>(root->navigator().topRoute()); }));
    }
    EXPECT_EQ(count("POST", kUnits), 0) << "no unit made for a failed look-up";
    EXPECT_FALSE(tab->state().form.unitId);

    // The backend has none: the sheet opened twice quickly makes one "Piece".
    backend->on("GET", kUnits).reply(200, "[]");
    // Holds the first creation open while the sheet is closed and opened again, so that the second
    // opening meets a creation still under way.
    backend->on("POST", kUnits).reply(201, R"({"id":"U-9"})").after(400ms);
    auto* first = openSheet<AddProductSheet>(tab, "createProductCard");
    ASSERT_TRUE(waitUntil([&] { return count("POST", kUnits) == 1; }));
    first->close();
    ASSERT_TRUE(waitUntil([&] { return !qobject_cast<AddProductSheet*>(root->navigator().topRoute()); }));
    // Taken just before the second opening. Waiting for this count to rise shows that the second
    // look-up was asked before the list is changed to hold the unit.
    const int looksBefore = count("GET", kUnits);
    openSheet<AddProductSheet>(tab, "createProductCard");
    ASSERT_TRUE(waitUntil([&] { return count("GET", kUnits) > looksBefore; }));
    backend->on("GET", kUnits).reply(200, R"([{"id":"U-9","code":"PCS","value":"Piece","isDecimal":false}])");
    ASSERT_TRUE(waitUntil([&] { return tab->state().form.unitId == QStringLiteral("U-9"); }));
    // Two openings, both begun with an empty list, and one creation.
    EXPECT_EQ(count("POST", kUnits), 1);
}

// "Ajouter un produit" opens its form whatever its look-ups give: a refusal, a reply in another
// shape or no reply in time leaves that field's list empty with a message under it, and the
// other fields usable.
TEST_F(CreateItemScreenTest, TheProductFormOpensWhenALookUpFailsAndSaysWhichList)
{
    // A route that hangs is given up after this, well inside the five seconds the test waits for
    // the message under the field.
    HttpTransport::defaultTimeLimit = 1500ms;
    struct Case {
        const char* name;
        QString address;
        std::function<void(Route&)> answer;
        const char* message; // the object name of the line that says so
    };
    // Each row breaks one list in one way: refused, in an unexpected shape, or left without an
    // answer. The names at the end are the object names of the labels that have to appear.
    const Case cases[] = {
        {"categories refused", kCategories, [](Route& r) { r.reply(500, "{}"); }, "addProductCategoriesFailed"},
        {"categories in another shape", kCategories, [](Route& r) { r.reply(200, R"({"data":"none"})"); },
         "addProductCategoriesFailed"},
        {"categories never answered", kCategories, [](Route& r) { r.hang(); }, "addProductCategoriesFailed"},
        {"units refused", kUnits, [](Route& r) { r.reply(404, "no route", "text/plain"); }, "addProductUnitsFailed"},
        {"units never answered", kUnits, [](Route& r) { r.hang(); }, "addProductUnitsFailed"},
        {"containers refused", kContainers, [](Route& r) { r.reply(500, "<html>", "text/html"); }, "addProductContainersFailed"},
    };
    const char* messages[] = {"addProductCategoriesFailed", "addProductUnitsFailed", "addProductContainersFailed"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every list answers again, then this one does not.
        backend->on("GET", kCategories).reply(200, kCategoryList);
        backend->on("GET", kUnits).reply(200, kUnitList);
        backend->on("GET", kContainers).reply(200, R"([{"productId":"C-1","name":"Casier","consigneAmount":500}])");
        // Comes after the three good replies because it scripts one of the same addresses again;
        // in the other order the failure would be overwritten.
        c.answer(backend->on("GET", c.address));
        // openCreate is not used here: it waits for two categories, which do not come when that
        // list is the broken one.
        MainScreen* main = openMain();
        main->selectTab(tabIndex(main, TabScreen::createItem));
        auto* tab = qobject_cast<CreateItemScreen*>(main->currentTab());
        ASSERT_NE(tab, nullptr);
        CreateItemCard* card = child<CreateItemCard>(tab, "createProductCard");
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        AddProductSheet* sheet = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (sheet = qobject_cast<AddProductSheet*>(root->navigator().topRoute())) != nullptr; }));
        // Shown whole inside the window once it has risen (the barrier covers the navigator).
        ASSERT_TRUE(waitUntil([&] { return sheet->isVisible() && sheet->height() > 200 && root->navigator().rect().contains(sheet->geometry()); }))
            << "the form shows at once";
        // Allows more time than usual, since a hanging look-up has to reach its 1500 ms limit
        // before the label can show.
        ASSERT_TRUE(waitUntil([&] { return child<QLabel>(sheet, c.message)->isVisible(); }, 5000)) << "the field says why";
        for (const char* other : messages) {
            // Turned into a std::string so that the contents are compared, not the two pointers.
            if (std::string(other) != c.message) {
                EXPECT_FALSE(child<QLabel>(sheet, other)->isVisible()) << other;
            }
        }
        EXPECT_TRUE(child<QLineEdit>(sheet, "addProductName")->isEnabled());
        if (std::string(c.message) == "addProductCategoriesFailed")
            saveScreenshots(*root, QStringLiteral("create_product_sheet_without_categories"));
        // Closed within the round, so that the next one does not begin with a sheet still on top.
        sheet->close();
        ASSERT_TRUE(waitUntil([&] { return !qobject_cast<AddProductSheet*>(root->navigator().topRoute()); }));
    }
}

TEST_F(CreateItemScreenTest, AProductIsSentAsTheBackendReadsIt)
{
    CreateItemScreen* tab = openCreate();
    AddProductSheet* sheet = openProduct(tab);
    EXPECT_EQ(tab->state().form.unitId, QStringLiteral("U-2")) << "PCS";
    saveScreenshots(*root, QStringLiteral("create_product_sheet"));
    fillProduct(sheet, QStringLiteral("4"));
    child<QAbstractButton>(sheet, "addProductConsigne")->click();
    EXPECT_TRUE(child<QWidget>(sheet, "addProductConsigneAmount")->isVisible());
    // The sheet is destroyed after a success, so its raw pointer cannot be used to find that out.
    // QPointer turns null by itself when the object goes.
    QPointer<AddProductSheet> alive(sheet);
    press(sheet, "addProductSheetCreate");
    ASSERT_TRUE(waitUntil([&] { return alive.isNull(); })) << "a success closes the sheet";
    EXPECT_EQ(shownMessage(), QStringLiteral("Succès !"));
    const rec::Json body = lastRequestTo(*backend, "POST", kCreateProduct).json();
    // The whole body is compared, so a key more or less fails the test. The container switch is on
    // but no amount was typed, which gives "ConsigneAmount" 0.0; the untouched fields go out with
    // the defaults shown here.
    EXPECT_EQ(body, rec::Json::parse(R"({"Reference":"BIS-01","Name":"Jus de bissap","Description":"","Productcategorycode":"BOI",)"
                                     R"("Sellingprice":900.0,"MinimumPrice":800.0,"Quantity":4,"EstimatedCookingTime":"0",)"
                                     R"("Storagelocationid":"SL-1","Alertstock":"","Isservice":false,"IsSupplement":false,)"
                                     R"("MustBeBooking":false,"IsSellable":false,"Storagelocation":[],"Supplements":[],)"
                                     R"("BeneficiaryUnitId":"U-2","IsDecimal":false,"IsConsigne":true,"ConsigneAmount":0.0})"));
    // Checked apart from the comparison above, since JSON equality can take 4 and 4.0 for the same
    // number. A whole-number unit has to send a true integer.
    EXPECT_TRUE(body["Quantity"].is_number_integer());
    EXPECT_FALSE(body.contains("Coastprice") || body.contains("Loyalitypoint") || body.contains("ContainerProductId"));
    EXPECT_TRUE(waitUntil([&] { return tab->state().form.name.isEmpty() && !tab->state().form.unitId; })) << "the form is reset";
}

TEST_F(CreateItemScreenTest, TheProductFieldsAreChecked)
{
    CreateItemScreen* tab = openCreate();
    AddProductSheet* sheet = openProduct(tab);
    fillProduct(sheet, QStringLiteral("2,5"));
    // Spoils the other fields one by one: a name of blanks, a reference with two characters once
    // trimmed, where three are needed, and a minimum price of 1000 above the selling price of 900.
    // One press has to report all four errors together.
    type(sheet, "addProductName", QStringLiteral("   "));
    type(sheet, "addProductReference", QStringLiteral(" ab "));
    type(sheet, "addProductMinimumPrice", QStringLiteral("1000"));
    press(sheet, "addProductSheetCreate");
    EXPECT_EQ(errorOf(sheet, "addProductName"), QStringLiteral("Champ requis"));
    EXPECT_EQ(errorOf(sheet, "addProductReference"), QStringLiteral("Au moins 3"));
    EXPECT_EQ(errorOf(sheet, "addProductMinimumPrice"), QStringLiteral("Le prix minimum ne peut pas depasser le prix de vente"));
    EXPECT_EQ(errorOf(sheet, "addProductQuantity"), QStringLiteral("Nombre entier attendu, sans virgule")) << "2,5 of a whole-number unit";

    // A decimal unit, chosen in the picker, takes 2,5.
    child<QAbstractButton>(sheet, "addProductUnit")->click();
    UnitPickerSheet* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (picker = qobject_cast<UnitPickerSheet*>(root->navigator().topRoute())) != nullptr; }));
    saveScreenshots(*root, QStringLiteral("create_product_unit_picker"));
    QListView* list = picker->list();
    // Row 0 is Kilogramme, the unit that takes decimals. The rectangle is in viewport coordinates,
    // so the click goes to the viewport.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    ASSERT_TRUE(waitUntil([&] { return tab->state().form.unitId == QStringLiteral("U-1"); }));
    // The picker closes after the choice; the fields are filled again once the product sheet is
    // back on top.
    ASSERT_TRUE(waitUntil([&] { return sheetOpen(sheet); }));
    type(sheet, "addProductName", QStringLiteral("Jus de bissap"));
    type(sheet, "addProductReference", QStringLiteral("BIS-01"));
    // Equal to the selling price of 900: the limit itself is allowed, since the form is sent
    // below.
    type(sheet, "addProductMinimumPrice", QStringLiteral("900"));
    EXPECT_EQ(count("POST", kCreateProduct), 0);

    // A refusal keeps every value; a double press sends once.
    backend->on("POST", kCreateProduct).reply(200, R"({"isSuccess":false,"message":"Référence déjà utilisée"})").after(300ms);
    press(sheet, "addProductSheetCreate");
    press(sheet, "addProductSheetCreate");
    // Read straight after the presses, with no wait: the loading state has to be set by the press
    // itself.
    EXPECT_TRUE(tab->state()._isLoading);
    EXPECT_TRUE(child<QWidget>(sheet, "addProductSheetCreateBusy")->isVisible()) << "the loader in the button";
    ASSERT_TRUE(waitUntil([&] { return !tab->state()._isLoading; }));
    EXPECT_EQ(count("POST", kCreateProduct), 1);
    EXPECT_EQ(shownMessage(), QStringLiteral("Référence déjà utilisée"));
    EXPECT_TRUE(sheetOpen(sheet));
    EXPECT_EQ(child<QLineEdit>(sheet, "addProductName")->text(), QStringLiteral("Jus de bissap"));
    EXPECT_EQ(child<QLineEdit>(sheet, "addProductQuantity")->text(), QStringLiteral("2,5"));
    // The comma typed by the user becomes a decimal point in the request, and "IsDecimal" follows
    // the unit chosen in the picker.
    EXPECT_EQ(lastRequestTo(*backend, "POST", kCreateProduct).json()["Quantity"], rec::Json(2.5));
    EXPECT_EQ(lastRequestTo(*backend, "POST", kCreateProduct).json()["IsDecimal"], rec::Json(true));

    // Without a unit nothing is checked or sent.
    tab->state().form.unitId.reset();
    press(sheet, "addProductSheetCreate");
    EXPECT_EQ(shownMessage(), QStringLiteral("Veuillez sélectionner une unité de mesure"));
    QTest::qWait(50);
    EXPECT_EQ(count("POST", kCreateProduct), 1);
}

TEST_F(CreateItemScreenTest, AUnitMadeFromItsCardIsOfferedAtTheNextProductSheet)
{
    CreateItemScreen* tab = openCreate();
    auto* form = openSheet<UnitFormSheet>(tab, "createUnitCard");
    type(form, "unitFormName", QStringLiteral("Litre"));
    backend->on("POST", kUnits).reply(201, R"({"id":"U-3"})");
    const QByteArray withLitre = R"([{"id":"U-1","code":"KG","value":"Kilogramme","isDecimal":true},)"
                                 R"({"id":"U-2","code":"PCS","value":"Piece","isDecimal":false},{"id":"U-3","code":"L","value":"Litre","isDecimal":true}])";
    // Scripted before the form is submitted, because the units are read again after the creation;
    // the third entry shows that this reading took place.
    backend->on("GET", kUnits).reply(200, withLitre);
    press(form, "unitFormSubmit");
    ASSERT_TRUE(waitUntil([&] { return tab->state().units.size() == 3; }));
    EXPECT_FALSE(tab->state().form.unitId) << "no unit chosen by the card";
    // openProduct waits for a default unit, so at that point the unit comes from the opening of
    // the sheet and not from the creation before it.
    openProduct(tab);
    child<QAbstractButton>(root->navigator().topRoute(), "addProductUnit")->click();
    UnitPickerSheet* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (picker = qobject_cast<UnitPickerSheet*>(root->navigator().topRoute())) != nullptr; }));
    EXPECT_EQ(picker->list()->model()->rowCount(), 3);
    // The row's text goes on after a comma, so only the part before the first comma is compared
    // with the name.
    EXPECT_EQ(picker->list()->model()->index(2, 0).data().toString().section(QLatin1Char(','), 0, 0), QStringLiteral("Litre"));
}

// ---- the category sheet --------------------------------------------------------------------------

TEST_F(CreateItemScreenTest, ACategoryIsSentWithItsSwitchesAndNullParent)
{
    CreateItemScreen* tab = openCreate();
    auto* sheet = openSheet<AddCategorySheet>(tab, "createCategoryCard");
    saveScreenshots(*root, QStringLiteral("create_category_sheet"));
    type(sheet, "addCategoryCode", QStringLiteral("   "));
    type(sheet, "addCategoryName", QStringLiteral("Snacks"));
    press(sheet, "addCategorySheetCreate");
    EXPECT_EQ(errorOf(sheet, "addCategoryCode"), QStringLiteral("Champ requis")) << "a code of blanks";
    QTest::qWait(50);
    EXPECT_EQ(count("POST", kCreateCategory), 0);

    // A refusal: its message, the sheet open with every value.
    backend->on("POST", kCreateCategory).reply(200, R"({"isSuccess":false,"message":"Code existant"})");
    type(sheet, "addCategoryCode", QStringLiteral("SNK"));
    type(sheet, "addCategoryParent", QStringLiteral("ALI"));
    child<QAbstractButton>(sheet, "addCategoryTop")->click();
    press(sheet, "addCategorySheetCreate");
    ASSERT_TRUE(waitUntil([&] { return count("POST", kCreateCategory) == 1 && !tab->state()._isLoading; }));
    EXPECT_EQ(shownMessage(), QStringLiteral("Code existant"));
    EXPECT_TRUE(sheetOpen(sheet));
    EXPECT_EQ(child<QLineEdit>(sheet, "addCategoryCode")->text(), QStringLiteral("SNK"));
    EXPECT_TRUE(child<QAbstractButton>(sheet, "addCategoryTop")->isChecked());
    // The parent's code is sent as typed, an empty description as an empty string, and the image
    // as null. "IsActive" is false because its switch was not touched.
    EXPECT_EQ(lastRequestTo(*backend, "POST", kCreateCategory).json(),
              rec::Json::parse(R"({"Productcategorycode":"SNK","Name":"Snacks","Description":"","Istop":true,"IsActive":false,)"
                               R"("Productcategoryparentcode":"ALI","Image":null})"));

    // An empty parent is sent as null.
    backend->on("POST", kCreateCategory).reply(200, R"({"isSuccess":true})");
    // A second click on the same switch turns it off again, which the last body shows as "Istop"
    // false.
    child<QAbstractButton>(sheet, "addCategoryTop")->click();
    // The emptied parent goes out as null, while the empty description remains an empty string:
    // the two fields do not follow the same rule.
    type(sheet, "addCategoryParent", QString());
    QPointer<AddCategorySheet> alive(sheet);
    press(sheet, "addCategorySheetCreate");
    ASSERT_TRUE(waitUntil([&] { return alive.isNull(); }));
    EXPECT_EQ(lastRequestTo(*backend, "POST", kCreateCategory).json(),
              rec::Json::parse(R"({"Productcategorycode":"SNK","Name":"Snacks","Description":"","Istop":false,"IsActive":false,)"
                               R"("Productcategoryparentcode":null,"Image":null})"));
}

// ---- the supply sheet ----------------------------------------------------------------------------

TEST_F(CreateItemScreenTest, ASupplyNeedsAProductAndAWholeQuantity)
{
    CreateItemScreen* tab = openCreate();
    auto* sheet = openSheet<MakeSupplySheet>(tab, "createSupplyCard");
    auto* category = child<QComboBox>(sheet, "supplyCategory");
    auto* create = child<QAbstractButton>(sheet, "supplySheetCreate");
    // Each category change reloads the products; the choice waits for the reload.
    const auto changeCategory = [&](int index) {
        // Both baselines are taken before the change. The wait asks for one more request and for
        // one more finished route, as a request that was received may not be answered yet; the
        // pause after it lets the sheet take the reply in.
        const int reloads = count("GET", kProducts);
        const int finished = backend->finishedRoutes();
        category->setCurrentIndex(index);
        EXPECT_TRUE(waitUntil([&] { return count("GET", kProducts) == reloads + 1 && backend->finishedRoutes() > finished; }));
        QTest::qWait(100);
    };
    // Vide has no products in kProductList: the sheet says so and its create button is disabled.
    changeCategory(1);
    EXPECT_TRUE(child<QLabel>(sheet, "supplyNoProduct")->isVisible()) << "Aucun produit trouvé";
    EXPECT_FALSE(create->isEnabled());
    changeCategory(0);
    EXPECT_TRUE(child<QWidget>(sheet, "supplyProduct")->isVisible());
    // Index 1 is Gingembre, P-2, the product the requests below have to name.
    child<QComboBox>(sheet, "supplyProduct")->setCurrentIndex(1);
    EXPECT_TRUE(create->isEnabled());
    EXPECT_TRUE(child<QWidget>(sheet, "supplyQuantity")->isVisible());
    saveScreenshots(*root, QStringLiteral("create_supply_sheet"));

    // A supply takes whole numbers: the check stops this value before anything is sent, so no
    // loading state and no busy sign appear.
    type(sheet, "supplyQuantity", QStringLiteral("2.5"));
    create->click();
    EXPECT_EQ(errorOf(sheet, "supplyQuantity"), QStringLiteral("Nombre entier attendu, sans virgule"));
    EXPECT_FALSE(tab->state()._isLoading);
    EXPECT_FALSE(child<QWidget>(sheet, "supplySheetCreateBusy")->isVisible()) << "no loader";

    // A refusal in the backend's words, then a double press of -3; an empty quantity sends 0.
    backend->on("POST", kSupply).reply(400, R"({"message":"Stock négatif impossible"})");
    // A negative whole number passes the sheet's own check; here it is the backend that refuses
    // it, and its message is shown.
    type(sheet, "supplyQuantity", QStringLiteral("-3"));
    create->click();
    ASSERT_TRUE(waitUntil([&] { return count("POST", kSupply) == 1 && !tab->state()._isLoading; }));
    EXPECT_EQ(shownMessage(), QStringLiteral("Stock négatif impossible"));
    EXPECT_TRUE(sheetOpen(sheet));
    EXPECT_EQ(lastRequestTo(*backend, "POST", kSupply).json(), rec::Json::parse(R"({"Quantity":-3,"Productid":"P-2"})"));

    backend->on("POST", kSupply).reply(200, R"({"isSuccess":true,"message":"Stock ajouté"})").after(300ms);
    // An empty field is no error: it is sent as 0.
    type(sheet, "supplyQuantity", QString());
    QPointer<MakeSupplySheet> alive(sheet);
    create->click();
    create->click();
    ASSERT_TRUE(waitUntil([&] { return alive.isNull(); }));
    // Two in all: the refused -3 and one request for the pair of presses.
    EXPECT_EQ(count("POST", kSupply), 2) << "one request for the double press";
    EXPECT_EQ(lastRequestTo(*backend, "POST", kSupply).json(), rec::Json::parse(R"({"Quantity":0,"Productid":"P-2"})"));
    EXPECT_EQ(shownMessage(), QStringLiteral("Stock ajouté"));
    EXPECT_TRUE(waitUntil([&] { return !tab->state().form.supplyProduct; })) << "the form is reset";
}

// The quantity goes through the amount reader: a scanned barcode emptied into the field with its
// Return is refused as too long, never sent as trillions of units.
TEST_F(CreateItemScreenTest, ASupplyQuantityIsReadAsAWholeBoundedNumber)
{
    // A row with a refusal text must be stopped by the sheet; a row with nullptr must be sent with
    // the number given. "4006381333931" has 13 digits, one above the limit of 12, while "1 200"
    // drops its space and becomes 1200.
    const struct {
        const char* typed;
        const char* refusal; // none when sent
        qint64 sent;
    } cases[] = {
        {"2.5", "Nombre entier attendu, sans virgule", 0},
        {"1e3", "Nombre invalide : chiffres seulement", 0},
        {"4006381333931", "Nombre trop long (12 chiffres au plus)", 0},
        {"1 200", nullptr, 1200},
        {"-3", nullptr, -3},
        {"", nullptr, 0},
    };
    int sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CreateItemScreen* tab = openCreate();
        MakeSupplySheet* sheet = openSupply(tab);
        ASSERT_NE(sheet, nullptr);
        auto* quantity = child<QLineEdit>(sheet, "supplyQuantity");
        quantity->setText(QString::fromLatin1(c.typed));
        QPointer<MakeSupplySheet> alive(sheet);
        // Return is sent to the field itself, the way a scanner ends its input, so the field's own
        // path to sending is tested and not the button.
        QTest::keyClick(quantity, Qt::Key_Return);
        if (c.refusal) {
            EXPECT_EQ(errorOf(sheet, "supplyQuantity"), QString::fromUtf8(c.refusal));
            EXPECT_FALSE(tab->state()._isLoading) << "nothing is sent";
            EXPECT_TRUE(sheetOpen(sheet));
            continue;
        }
        // The backend keeps the requests of earlier rounds, so the expected total grows with each
        // accepted row and reaches 3 at the end.
        ++sent;
        ASSERT_TRUE(waitUntil([&] { return alive.isNull() && count("POST", kSupply) == sent; }));
        EXPECT_EQ(lastRequestTo(*backend, "POST", kSupply).json()["Quantity"], c.sent);
    }
    EXPECT_EQ(count("POST", kSupply), sent) << "no refused quantity was sent";
}

// A supply whose reply is lost (or does not read, or a gateway answers) may have added the stock:
// it is said to be being checked, never a failure to try again, and "Créer" is not offered again
// for that product, in this sheet or a reopened one.
TEST_F(CreateItemScreenTest, ASupplyWithoutAReadableAnswerIsUnconfirmedAndNotSentAgain)
{
    // Five ways of losing the answer, all with the same expected outcome. The hanging route is the
    // one row with a shorter time limit, as the others end by themselves.
    const struct {
        const char* name;
        std::function<void(Route&)> answer;
        std::optional<std::chrono::milliseconds> timeLimit;
    } cases[] = {
        {"the connection closes", [](Route& route) { route.closeWithoutAnswer(); }, std::nullopt},
        {"no answer in time", [](Route& route) { route.hang(); }, 300ms},
        {"an answer that does not read", [](Route& route) { route.reply(200, "<html>"); }, std::nullopt},
        {"a gateway's answer", [](Route& route) { route.reply(504, "<html>"); }, std::nullopt},
        {"a 500 after it was stored", [](Route& route) { route.reply(500, "{}"); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CreateItemScreen* tab = openCreate();
        MakeSupplySheet* sheet = openSupply(tab);
        ASSERT_NE(sheet, nullptr);
        // Scripted after openSupply, so that the sheet and its lists have loaded before the supply
        // route begins to fail.
        c.answer(backend->on("POST", kSupply));
        auto* create = child<QAbstractButton>(sheet, "supplySheetCreate");
        auto* quantity = child<QLineEdit>(sheet, "supplyQuantity");
        quantity->setText(QStringLiteral("5"));
        const int sent = count("POST", kSupply);
        // Shortened just before the click, so the lists loaded on opening were not subject to the
        // 300 ms.
        if (c.timeLimit)
            HttpTransport::defaultTimeLimit = *c.timeLimit;
        create->click();
        ASSERT_TRUE(waitUntil([&] { return count("POST", kSupply) == sent + 1 && !tab->state()._isLoading; }));
        // Put back before the sheet is opened again and its product lists are loaded.
        HttpTransport::defaultTimeLimit = HttpTransport::kDefaultTimeLimit;
        // Compares the beginning of the text, because the time that ends it changes from run to
        // run.
        EXPECT_TRUE(shownMessage().startsWith(QStringLiteral("L'approvisionnement est en cours de vérification jusqu'à ")))
            << shownMessage().toStdString();
        EXPECT_TRUE(sheetOpen(sheet));
        EXPECT_FALSE(create->isEnabled());
        EXPECT_TRUE(child<QLabel>(sheet, "supplyBeingChecked")->isVisible());
        // Held back, "Créer" looks it, and the notice leaves it in sight, inside the sheet.
        EXPECT_TRUE(disabledLooksDifferent(create));
        // Maps the button into the sheet's coordinates to check that it lies wholly inside it,
        // then checks the sheet against the navigator. It is waited for because the notice changes
        // the layout.
        const auto inSight = [&] {
            return create->isVisible() && sheet->rect().contains(QRect(create->mapTo(sheet, QPoint(0, 0)), create->size()))
                   && root->navigator().rect().contains(sheet->geometry());
        };
        EXPECT_TRUE(waitUntil(inSight));
        if (QByteArray(c.name) == "the connection closes")
            saveScreenshots(*root, QStringLiteral("walk_fr_supply_being_checked"),
                            [&](const QString& look) { EXPECT_TRUE(waitUntil(inSight)) << look.toStdString(); });
        // Tries both ways of sending, the button and Return in the field. The field path needs its
        // own check, since a disabled button does not by itself stop the key.
        create->click();
        QTest::keyClick(quantity, Qt::Key_Return);
        EXPECT_FALSE(tab->state()._isLoading) << "nothing sent again";
        EXPECT_EQ(count("POST", kSupply), sent + 1);
        auto* product = child<QComboBox>(sheet, "supplyProduct");
        // The record is kept per product: Gingembre is held back, Bissap has no supply under way
        // and frees the button at once.
        product->setCurrentIndex(product->findText(QStringLiteral("Bissap")));
        EXPECT_TRUE(create->isEnabled()) << "another product may be supplied";

        // The sheet closed and opened again: the record still holds the product back.
        sheet->close();
        ASSERT_TRUE(waitUntil([&] { return !sheetOpen(sheet); }));
        // A new sheet with the same product and quantity. The button is disabled from the record
        // alone, as nothing was sent from this sheet.
        MakeSupplySheet* again = openSupply(tab);
        ASSERT_NE(again, nullptr);
        child<QLineEdit>(again, "supplyQuantity")->setText(QStringLiteral("5"));
        EXPECT_FALSE(child<QAbstractButton>(again, "supplySheetCreate")->isEnabled());
        QTest::keyClick(child<QLineEdit>(again, "supplyQuantity"), Qt::Key_Return);
        EXPECT_EQ(count("POST", kSupply), sent + 1);
        // Each round supplies P-2, so its record has to go before the next round, or the button
        // would be disabled from the start.
        UnsettledWrites::instance().removeAll();
    }
}

// The backend records a supply long after the client gave up. The sheet was closed meanwhile: the
// outcome is still told on the tab beneath, and once the product's stock shows the supply, the
// record lets it go and "Créer" is offered again; the backend holds one supply.
TEST_F(CreateItemScreenTest, ASupplyRecordedLateIsToldAfterItsSheetClosedAndFoundByTheStock)
{
    CreateItemScreen* tab = openCreate();
    // The look-ups are the test's own (the merchant's "check now"), none in the background.
    UnsettledWriteChecker::instance().stop();
    MakeSupplySheet* sheet = openSupply(tab);
    ASSERT_NE(sheet, nullptr);
    backend->on("POST", kSupply).reply(200, R"({"isSuccess":true})").after(1500ms);
    // The client gives up after 300 ms while the backend's reply takes 1500 ms, which gives a
    // supply that is carried out though its sender had no answer.
    HttpTransport::defaultTimeLimit = 300ms;
    child<QLineEdit>(sheet, "supplyQuantity")->setText(QStringLiteral("5"));
    child<QAbstractButton>(sheet, "supplySheetCreate")->click();
    // The sheet is closed once the request has reached the backend; closed earlier, the supply
    // might not have been sent.
    ASSERT_TRUE(waitUntil([&] { return count("POST", kSupply) == 1; }));
    sheet->close(); // the merchant closes the sheet while its request runs
    ASSERT_TRUE(waitUntil([&] { return !tab->state()._isLoading; }));
    HttpTransport::defaultTimeLimit = HttpTransport::kDefaultTimeLimit;
    EXPECT_TRUE(shownMessage().startsWith(QStringLiteral("L'approvisionnement est en cours de vérification")))
        << shownMessage().toStdString();
    // Looked up by the product's target and not through the sheet, which is gone; the id is needed
    // for the checks below.
    const std::optional<UnsettledWrite> write = UnsettledWrites::instance().on(MakeSupplySheet::supplyTarget(QStringLiteral("P-2")));
    ASSERT_TRUE(write);

    // Not recorded yet: the stock tells nothing, the write stays.
    EXPECT_EQ(QCoro::waitFor(UnsettledWriteChecker::instance().checkNow(write->id)).outcome, WriteOutcome::unknown);
    // Recorded: Gingembre's stock is what it was plus the five sent.
    backend->on("GET", kProducts)
        .reply(200, R"([{"productid":"P-1","name":"Bissap","productcategorycode":"BOI"},)"
                    R"({"productid":"P-2","name":"Gingembre","productcategorycode":"BOI","quantity":5}])");
    EXPECT_EQ(QCoro::waitFor(UnsettledWriteChecker::instance().checkNow(write->id)).outcome, WriteOutcome::done);
    EXPECT_FALSE(UnsettledWrites::instance().on(MakeSupplySheet::supplyTarget(QStringLiteral("P-2"))));
    // Shown on the tab, as the sheet that sent the supply no longer exists.
    EXPECT_EQ(shownMessage(), QStringLiteral("L'approvisionnement a bien été enregistré."));
    EXPECT_EQ(count("POST", kSupply), 1);
}

// A product or customer whose reply is lost may have been made: it goes through the record of
// unsettled writes. It is looked for at once, in a fresh list, among the records that were not such
// an item before it was sent (an earlier product of the same name and reference, an earlier
// customer of the same phone, is never taken for it). Not found yet, it is being checked until its
// settle time: "Créer" looks it up and sends nothing, in that sheet, a reopened one and after a
// restart. Past the settle time, a look-up that still finds nothing lets it be sent again; one
// that cannot tell asks first, "Annuler" being the default. The backend holds one creation.
TEST_F(CreateItemScreenTest, ACreationWhoseReplyIsLostIsBeingCheckedUntilItSettles)
{
    const QString kCustomers = kApi + QStringLiteral("BeneficiaryCustomers/GetAllCustomerBeneficiary");
    const QString kCreateCustomer = kApi + QStringLiteral("BeneficiaryCustomers/CreateBeneficiaryCustomer");
    // What differs between creating a product and creating a customer, so that one loop can run
    // the same story for both: the card, the button, the routes, the lists before and after, the
    // record's target, the texts and the way to fill the form.
    struct Kind {
        const char* name;
        const char* card;
        const char* create; // the sheet's create button
        QString list;
        QString createAddress;
        QByteArray before;  // the list before the creation (an earlier twin included)
        QByteArray withNew; // and once the backend holds the new one
        QString target;
        QString checking; // how the notice starts
        QString notMade;
        std::function<void(QWidget*)> fill;
    };
    // Each first list already holds a twin of what is about to be created. The new entry is
    // written differently: "jus de bissap " with a trailing blank and a lower-case reference, or a
    // phone without its spaces. So the match has to ignore such differences and still not settle
    // for the twin. The phone typed as 90112233 gives the target customer:new:22890112233, with
    // the country prefix and digits alone.
    const Kind kinds[] = {
        {"product", "createProductCard", "addProductSheetCreate", kProducts, kCreateProduct,
         R"([{"productid":"P-0","name":"Jus de bissap","reference":"BIS-01","productcategorycode":"BOI"},)"
         R"({"productid":"P-1","name":"Bissap","productcategorycode":"BOI"},{"productid":"P-2","name":"Gingembre","productcategorycode":"BOI"}])",
         R"([{"productid":"P-0","name":"Jus de bissap","reference":"BIS-01","productcategorycode":"BOI"},)"
         R"({"productid":"P-1","name":"Bissap","productcategorycode":"BOI"},{"productid":"P-2","name":"Gingembre","productcategorycode":"BOI"},)"
         R"({"productid":"P-9","name":"jus de bissap ","reference":"bis-01","productcategorycode":"BOI"}])",
         QStringLiteral("product:new:jus de bissap"), QStringLiteral("La création du produit est en cours de vérification"),
         QStringLiteral("La création du produit n'a pas été enregistrée : vous pouvez recommencer."),
         [](QWidget* sheet) { fillProduct(qobject_cast<AddProductSheet*>(sheet), QStringLiteral("4")); }},
        {"customer", "createCustomerCard", "addCustomerSheetCreate", kCustomers, kCreateCustomer,
         R"([{"customerid":"C-0","firstname":"Awa","name":"Diallo","tel1":"+228 90 11 22 33"}])",
         R"([{"customerid":"C-0","firstname":"Awa","name":"Diallo","tel1":"+228 90 11 22 33"},)"
         R"({"customerid":"C-9","firstname":"Awa","name":"diallo","tel1":"+22890112233"}])",
         QStringLiteral("customer:new:22890112233"), QStringLiteral("La création du client est en cours de vérification"),
         QStringLiteral("La création du client n'a pas été enregistrée : vous pouvez recommencer."),
         [](QWidget* sheet) {
             type(sheet, "addCustomerLastName", QStringLiteral("Diallo"));
             type(sheet, "addCustomerFirstName", QStringLiteral("Awa"));
             type(sheet, "addCustomerPhone", QStringLiteral("90112233"));
         }},
    };
    // The three outcomes: found at once; looked up after the settle time, found absent and sent
    // again; or looked up without an answer, so that the user is asked.
    enum class Told { made, checkedThenAbsent, checkedThenAsked };
    const struct {
        const char* name;
        bool listAfter; // the list comes after the send (holding the earlier twin only, or the new one)
        bool recorded;  // the backend holds the new one
        Told told;
    } cases[] = {
        {"a new one", true, true, Told::made},
        {"only the earlier one", true, false, Told::checkedThenAbsent},
        {"no list after the send", false, false, Told::checkedThenAsked},
    };
    // Both cards, product and customer, have to be on the tab for the two kinds.
    SignedInSession::instance().replace(session(QStringLiteral(R"(["MOB.Catalog.Dezidu","MOB.Customer.Create"])")));
    HttpTransport::defaultTimeLimit = 1000ms; // a request that never gets its answer gives up after this
    // Runs on over both kinds instead of starting again, so consecutive rounds meet different ways
    // of losing the reply; the remainder brings it back to the first when the list is used up.
    size_t round = 0;
    for (const Kind& kind : kinds) {
        for (const auto& c : cases) {
            const LostReply& loss = lostReplies()[round++ % lostReplies().size()];
            SCOPED_TRACE(std::string(kind.name) + ", " + c.name + ", " + loss.name);
            UnsettledWrites::instance().removeAll();
            backend->on("GET", kind.list).reply(200, kind.before);
            MainScreen* main = openMain();
            main->selectTab(tabIndex(main, TabScreen::createItem));
            auto* tab = qobject_cast<CreateItemScreen*>(main->currentTab());
            ASSERT_NE(tab, nullptr);
            // openCreate cannot be used here: it waits for two products, and the product list of
            // this test begins with three. The categories alone are waited for.
            ASSERT_TRUE(waitUntil([&] { return tab->state().categories.size() == 2; }));
            UnsettledWriteChecker::instance().stop(); // the look-ups are the sheet's own
            // Opens the sheet and fills it, and is used again after the sheet was closed, as a new
            // sheet begins empty. A product needs its default unit first, or the press would be
            // refused for want of one.
            const auto open = [&] {
                auto* sheet = openSheet<CreateItemSheet>(tab, kind.card);
                if (qobject_cast<AddProductSheet*>(sheet)) {
                    EXPECT_TRUE(waitUntil([&] { return tab->state().form.unitId.has_value(); }));
                }
                kind.fill(sheet);
                return sheet;
            };
            CreateItemSheet* sheet = open();
            const int sentBefore = count("POST", kind.createAddress);
            // No value stands for a list that does not come after the send. Otherwise it is the
            // list with the new entry, or the earlier list again when the backend recorded
            // nothing.
            auto after = std::make_shared<std::optional<QByteArray>>(
                c.listAfter ? std::optional<QByteArray>(c.recorded ? kind.withNew : kind.before) : std::nullopt);
            listBeforeAndAfterCreation(*backend, kind.list, kind.createAddress, kind.before, after);
            loss.lose(backend->on("POST", kind.createAddress));
            QPointer<CreateItemSheet> alive(sheet);
            press(sheet, kind.create);
            // Waits for the request and for the end of loading, since the look-up that follows a
            // lost reply belongs to the same loading phase.
            ASSERT_TRUE(waitUntil([&] { return count("POST", kind.createAddress) == sentBefore + 1 && !tab->state()._isLoading; }));
            // The look-up found a new entry beside the twin, so the creation counts as made: a
            // plain success, no record left, and the round ends here.
            if (c.told == Told::made) {
                ASSERT_TRUE(waitUntil([&] { return alive.isNull(); })) << "made: the sheet closes";
                EXPECT_EQ(shownMessage(), QStringLiteral("Succès !"));
                EXPECT_FALSE(UnsettledWrites::instance().on(kind.target));
                continue;
            }
            ASSERT_TRUE(sheetOpen(sheet));
            EXPECT_TRUE(shownMessage().startsWith(kind.checking)) << shownMessage().toStdString();
            EXPECT_EQ(child<QAbstractButton>(sheet, kind.create)->text(), QStringLiteral("Vérifier la création"));
            const std::optional<UnsettledWrite> write = UnsettledWrites::instance().on(kind.target);
            ASSERT_TRUE(write);
            EXPECT_EQ(write->kind, kind.name == std::string("product") ? QLatin1String(CatalogueCreation::productCreation)
                                                                        : QLatin1String(CatalogueCreation::customerCreation));
            // A restart: the record opened again over its file still holds it.
            EXPECT_TRUE(UnsettledWrites(OfflineSalesQueueRepository::instance().databasePath()).on(kind.target));

            // Closed and opened again: a press looks it up and sends nothing.
            sheet->close();
            // The tab empties its form once the sheet has gone.
            ASSERT_TRUE(waitUntil([&] { return (alive.isNull() || !sheetOpen(sheet)) && tab->state().form.phone.isEmpty() && tab->state().form.name.isEmpty(); }));
            QCoreApplication::processEvents();
            sheet = open();
            alive = sheet;
            EXPECT_EQ(child<QAbstractButton>(sheet, kind.create)->text(), QStringLiteral("Vérifier la création"));
            // Taken before the press, so a rise in the count shows that the press led to a look-up
            // of the list; the number of creations sent stays the same.
            const int lists = count("GET", kind.list);
            clearMessages(); // the notice awaited is the one this press gives once its look-up answered
            press(sheet, kind.create);
            ASSERT_TRUE(waitUntil([&] { return count("GET", kind.list) > lists && shownMessage().startsWith(kind.checking); }));
            EXPECT_EQ(count("POST", kind.createAddress), sentBefore + 1) << "never sent twice";

            // Past the settle time.
            clearMessages(); // what follows is told at once
            // Moves the clock the application reads to 60 seconds past the settle time, so that
            // the write counts as overdue without any waiting.
            setNowSource([] { return QDateTime::currentDateTime().addSecs(UnsettledWrites::defaultSettleTime.count() + 60); });
            // From here a creation would succeed. So if one were sent again without asking, the
            // count would show it.
            backend->on("POST", kind.createAddress).reply(200, R"({"isSuccess":true})");
            press(sheet, kind.create);
            if (c.told == Told::checkedThenAbsent) {
                ASSERT_TRUE(waitUntil([&] { return shownMessage() == kind.notMade && !tab->state()._isLoading; }))
                    << shownMessage().toStdString();
                EXPECT_FALSE(UnsettledWrites::instance().on(kind.target));
                // The record was released by the look-up, so this press is an ordinary creation.
                // The total becomes sentBefore + 2: the lost request and this one.
                press(sheet, kind.create);
                ASSERT_TRUE(waitUntil([&] { return alive.isNull(); })) << "sent again";
                EXPECT_EQ(count("POST", kind.createAddress), sentBefore + 2);
            } else {
                // Looks for a visible box by name, as a hidden one with the same name may still be
                // among the navigator's children. Null means that no question is shown.
                const auto question = [&]() -> QWidget* {
                    for (QWidget* box : root->navigator().findChildren<QWidget*>(QStringLiteral("undecidedWrite")))
                        if (box->isVisible())
                            return box;
                    return nullptr;
                };
                ASSERT_TRUE(waitUntil([&] { return question() != nullptr; }));
                QTest::keyClick(question(), Qt::Key_Return);
                ASSERT_TRUE(waitUntil([&] { return question() == nullptr; }));
                // Enter keeps the safe default: taken as recorded, nothing sent again, the target
                // released and the form closed.
                ASSERT_TRUE(waitUntil([&] { return alive.isNull(); })) << "the form closes once taken as recorded";
                EXPECT_EQ(count("POST", kind.createAddress), sentBefore + 1) << "Enter keeps the safe default";
                EXPECT_FALSE(UnsettledWrites::instance().on(kind.target));
            }
            // Back to the real time before the next round, which would otherwise record its write
            // an hour or more off from the clock it expects.
            setNowSource({});
            backend->on("GET", kind.list).reply(200, kind.before);
        }
    }
}

// A creation the backend refuses, or whose connection is refused before anything is sent, is
// settled at once: nothing is being checked, and "Créer" sends it again. A refusal is told in the
// backend's own words.
TEST_F(CreateItemScreenTest, ARefusedOrNeverSentCreationIsSettledAtOnce)
{
    const AppSettings reachable = AppSettings::current();
    // Two failures known for certain: a refusal given by the backend, and a connection refused
    // before anything left. Both leave no doubt about the outcome, so neither may leave a record.
    for (const bool refusedConnection : {false, true}) {
        SCOPED_TRACE(refusedConnection ? "connection refused" : "refused by the backend");
        const QString told = refusedConnection
            ? QStringLiteral("Le serveur est injoignable : la création du produit n'a pas été envoyée. Vous pouvez réessayer.")
            : QStringLiteral("Référence déjà utilisée");
        UnsettledWrites::instance().removeAll();
        CreateItemScreen* tab = openCreate();
        AddProductSheet* sheet = openProduct(tab);
        fillProduct(sheet, QStringLiteral("4"));
        backend->on("POST", kCreateProduct).reply(400, R"({"message":"Référence déjà utilisée"})");
        // The host is refused only after the tab and the sheet have loaded their lists, which need
        // the same backend. In this round the 400 scripted above is not reached.
        if (refusedConnection)
            backend->refuse(QStringLiteral("tg.merchant-backend.test"));
        const int sent = count("POST", kCreateProduct);
        press(sheet, "addProductSheetCreate");
        ASSERT_TRUE(waitUntil([&] { return !tab->state()._isLoading && !shownMessage().isEmpty(); }));
        EXPECT_EQ(shownMessage(), told);
        // The refused connection adds no request to the count, while the backend's own refusal
        // adds one.
        EXPECT_EQ(count("POST", kCreateProduct), refusedConnection ? sent : sent + 1);
        EXPECT_FALSE(UnsettledWrites::instance().on(QStringLiteral("product:new:jus de bissap")));
        // The label is still the one for sending, not the one for checking a creation: nothing is
        // in doubt, and the next press sends again.
        EXPECT_EQ(child<QAbstractButton>(sheet, "addProductSheetCreate")->text(), QStringLiteral("Créer"));
        // Puts back the settings taken before the loop, so that each round ends with those the
        // test began with.
        AppSettings::setCurrent(reachable);
        sheet->close();
    }
}
