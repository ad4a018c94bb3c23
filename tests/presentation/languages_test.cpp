// Every text of the application follows the chosen language, walked in French and in English: on
// the cashier's road (the module chooser, the Sell tab with the register closed and then with a
// cart, the payment dialog, the mobile-money wait, the account tab and the new-order pop-up), and
// on the manager's (the create tab and its product form, the management hub and each of its
// screens, the terminals, the financial operation, a sale's details with its cancellation, the
// order desk and the ticketing screens).
// A table pairs texts of the application in both languages: no screen shows the other language's
// text of a pair, and no English screen shows a French accented letter (the sample data here is
// plain ASCII, so any such letter is one of the application's own French texts).
// The same roads in the test run's pseudo-language, where every text of the catalogue comes out
// between marks: a word shown outside the marks that is not the backend's data (a word of its
// replies) nor the merchant's is a text that does not come from the catalogue.
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/main/root_registry.h"
#include "app/presentation/state/automatic_cash_register_provider.h"
#include "app/presentation/components/expansion_entry.h"
#include "app/presentation/components/pos_sell_product_tile.h"
#include "app/presentation/screens/catalogue/add_product_sheet.h"
#include "app/presentation/screens/catalogue/standard_units.h"
#include "app/presentation/screens/catalogue/create_item_screen.h"
#include "app/presentation/screens/catalogue/management_tile.h"
#include "app/presentation/screens/selling/payment_dialog.h"
#include "app/presentation/screens/catalogue/pos_products_screen.h"
#include "app/presentation/screens/selling/sell_catalogue_panel.h"
#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/screens/shell/main_screen.h"
#include "app/presentation/screens/shell/main_tabs.h"
#include "app/presentation/screens/shell/menu_choice.h"
#include "app/presentation/screens/orders/new_order_popup.h"
#include "app/presentation/screens/orders/orders_screen.h"
#include "app/presentation/screens/catalogue/categories_management_screen.h"
#include "app/presentation/screens/catalogue/customers_management_screen.h"
#include "app/presentation/screens/catalogue/finance_operation_screen.h"
#include "app/presentation/screens/catalogue/packages_management_screen.h"
#include "app/presentation/screens/catalogue/products_management_screen.h"
#include "app/presentation/screens/sale_details/sale_details_screen.h"
#include "app/presentation/screens/catalogue/service_packages_management_screen.h"
#include "app/presentation/screens/catalogue/tpe_management_screen.h"
#include "app/presentation/screens/catalogue/unit_form_sheet.h"
#include "app/presentation/screens/catalogue/units_management_screen.h"
#include "app/presentation/screens/ticketing/sell_tickets_screen.h"
#include "app/presentation/screens/ticketing/ticket_orders_history_screen.h"
#include "app/presentation/state/language_cubit.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/presentation/state/pos_taxes.h"
#include "app/data/signed_in_session.h"
#include "app/utils/globals.h"
#include "app/utils/num_format.h"
#include "app/utils/unawaited.h"

#include "support/app_root.h"
#include "support/register_owner.h"
#include "support/main_screen_root.h"
#include "support/language_walk.h"
#include "support/screenshots.h"
#include "support/sell_screen_fixture.h"
#include "support/wait_until.h"
#include "support/signed_in_edit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QLocale>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each row is the French text, then its English counterpart. The two must differ, since a word
// spelled alike in both languages would count as the other language's text on every screen. Rows
// without an accent, such as "Caisse fermee", matter most: the search for accented letters cannot
// catch them, so only the pair does. One English text may serve several rows, as "All" does for
// "Tous" and "Toutes".
const TextPair kTexts[] = {
    {"Point de vente", "Point of sale"},
    {"Billeterie", "Ticketing"},
    {"Restauration", "Food"},
    {"Gérer", "Manage"},
    {"Vendre", "Sell"},
    {"Historique", "History"},
    {"Compte", "Account"},
    {"Panier", "Cart"},
    {"Caisse fermee", "Register closed"},
    {"Ouvrir une session", "Open a session"},
    {"Catégories", "Categories"},
    {"Espèces", "Cash"},
    {"Montant remis", "Amount given"},
    {"Montant total", "Total amount"},
    {"Paiement mobile money", "Mobile money payment"},
    {"Vérifier maintenant", "Check now"},
    {"Arrêter d'attendre", "Stop waiting"},
    {"Nouvelle commande !", "New order!"},
    {"secondes", "seconds"},
    {"Paramètres", "Settings"},
    {"Langue", "Language"},
    {"Caisse automatique", "Automatic cash register"},
    {"Gestion", "Management"},
    {"Produits", "Products"},
    {"Créer un package de produit", "Create a product package"},
    {"Créer une unité de mesure", "Create a unit of measure"},
    {"Faire une operation financiere", "Make a financial operation"},
    {"Unité de mesure *", "Unit of measure *"},
    {"Quantité entière", "Whole quantity"},
    {"Vendu avec contenant (emballage)", "Sold with a container (packaging)"},
    {"Unités de mesure", "Units of measure"},
    {"Nouvelle unité", "New unit"},
    {"Packages de service", "Service packages"},
    {"Créer un package de service", "Create a service package"},
    {"Filtrer par rôle", "Filter by role"},
    {"Tous", "All"},
    {"Opération Financière", "Financial operation"},
    {"Type d'opération", "Type of operation"},
    {"Recette", "Income"},
    {"Divers", "Miscellaneous"},
    {"Valider l'opération", "Confirm the operation"},
    {"Nom du package", "Package name"},
    {"Rechercher des produits", "Search products"},
    {"Statut", "Status"},
    {"Imprimer", "Print"},
    {"Partager", "Share"},
    {"Annuler le ticket", "Cancel the receipt"},
    {"Motif *", "Reason *"},
    {"Type d'imprimante", "Printer type"},
    {"Toutes", "All"},
    {"Imprimante Windows", "Windows printer"},
    {"Choisir", "Choose"},
    {"Ajouter un produit", "Add product"},
};

// Whether page is a T that has loaded its list.
template <typename T>
bool loadedPage(QWidget* page)
{
    // The cast gives null when the page is of another type, so a tile that opens the wrong screen
    // makes the caller's wait run out instead of reading a foreign object.
    auto* typed = qobject_cast<T*>(page);
    return typed && !typed->isLoading();
}

// The parameter names the language of the run. The fixture adds to the shared walk a merchant with
// one product, the table of pairs, and a way to open the main screen with the register closed or
// open. Each test then opens a screen, waits until it has settled, and only then has its texts
// checked.
class LanguagesTest : public LanguageWalk {
protected:
    // The base is set up first, then the signed-in record is adjusted on top of it. The names put
    // here are plain ASCII, so that they cannot be mistaken for French texts of the application in
    // an English run.
    void SetUp() override
    {
        LanguageWalk::SetUp();
        editSignedIn([&](ResultModel& record) { record.firstName = QStringLiteral("Ama"); });
        editSignedIn([&](ResultModel& record) { record.beneficiaryName = QStringLiteral("Demo Shop"); });
        editSignedIn([&](ResultModel& record) { record.deviceId = QStringLiteral("DEV-1"); });
        // The whole list is replaced, not extended. A test that sets its own permissions loses
        // these two unless it names them again, and it has to do so before it opens the main
        // screen.
        editSignedIn([&](ResultModel& record) { record.permissions =
            std::make_shared<const QStringList>(QStringList{QStringLiteral("MOB.Sale.Create"), QStringLiteral("MOB.Sale.Print")}); });
        // Exactly one product is served, and the tests rely on it: they wait for a catalogue of
        // size 1, tap the grid's first tile, and one expects the chip to read "Toutes (1)" or "All
        // (1)". A second product here would break all three.
        rec::Json products = rec::Json::array();
        products.push_back(rec::Json{{"productid", "P-1"}, {"name", "Rice"}, {"reference", "REF-1"}, {"sellingprice", 1500},
                                     {"quantity", 10}, {"isSellable", true}, {"isservice", false}, {"HasVariants", false}});
        serveCatalogue(products);
    }

    // Hides the base's method of the same name so that each step is checked against this file's
    // table without passing it. A dialog or pop-up is given as top; page steps leave it null.
    void expectOnlyTheLanguage(const char* step, QWidget* top = nullptr) { LanguageWalk::expectOnlyTheLanguage(step, top, kTexts); }
    // Replaces whatever the navigator holds with a new main screen and returns its selling screen.
    // Since it returns a value it can only use EXPECT, which does not stop the test; callers
    // therefore assert on the result before using it. Pointers obtained from an earlier call
    // belong to the earlier main screen and must be fetched again.
    SellProductsScreen* openMain(bool automaticRegister)
    {
        // The flag is written both in the signed-in record and in the provider before the main
        // screen is built, so that the screen finds the same answer in both places from its first
        // look.
        editSignedIn([&](ResultModel& record) { record.isAutomaticCashRegister = automaticRegister; });
        // The flag's one owner, which every screen follows.
        RootRegistry::of(root.get())->get<AutomaticCashRegisterProvider>().initialize(automaticRegister);
        main = new MainScreen(appOwners(), BeneficiaryType::pos);
        root->navigator().pushAndRemoveAll(main);
        SellProductsScreen* screen = main->findChild<SellProductsScreen*>();
        EXPECT_NE(screen, nullptr);
        return screen;
    }
};

} // namespace

// One walk in which each step leaves the screen ready for the next: what a step opens, it closes
// again before the following look. The assertions stop the walk at the first step that fails to
// appear, as later ones would then check the wrong screen.
TEST_P(LanguagesTest, TheCashiersScreensSpeakOnlyTheChosenLanguage)
{
    // A fatal failure inside a helper only leaves the helper. This wrapper makes it end the test
    // too, instead of going on without a root.
    ASSERT_NO_FATAL_FAILURE(makeRoot());

    root->navigator().pushAndRemoveAll(new MenuChoice(appOwners()));
    ASSERT_TRUE(waitUntil([&] { return root->navigator().findChild<QWidget*>(QStringLiteral("menuTile_pos")) != nullptr; }));
    expectOnlyTheLanguage("chooser");

    // The register closed.
    SellProductsScreen* screen = openMain(false);
    ASSERT_NE(screen, nullptr);
    // The body alone is not enough: the look waits until the register has also finished loading,
    // so that the texts checked are the settled ones.
    ASSERT_TRUE(waitUntil([&] { return shown("noSessionBody") && !registerLoading(*screen); }));
    expectOnlyTheLanguage("closed_register");

    // The register open, a product in the cart, then the payment dialog.
    screen = openMain(true);
    ASSERT_NE(screen, nullptr);
    // Products, taxes and the screen's own loading finish independently, so all three are awaited
    // before the tile is tapped.
    ASSERT_TRUE(waitUntil([&] { return PosCatalogue::instance().products().size() == 1 && PosTaxes::instance().appliedTaxes() && !screen->state().isLoading(); }));
    // The tile is tapped once the grid has laid it out in its viewport; the tap fills the cart.
    PosProductGridView* grid = screen->catalogue()->grid();
    // Computed anew at each call, because the rectangle is empty until the grid is laid out and
    // may move afterwards. It is in viewport coordinates, which is why the click below goes to the
    // viewport and not to the grid.
    const auto tile = [&] { return grid->visualRect(grid->model()->index(0, 0)); };
    // The very point to be clicked has to lie inside the viewport. For a tile whose corner is at
    // (10, 10), that is (30, 30); a tile laid out beyond the visible part would make the click
    // miss.
    ASSERT_TRUE(waitUntil([&] { return grid->isVisible() && !tile().isEmpty() && grid->viewport()->rect().contains(tile().topLeft() + QPoint(20, 20)); }));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, tile().topLeft() + QPoint(20, 20));
    // Looked up from the main screen, not from the root, so that the cart examined is the one this
    // main screen's selling tab fills.
    PosCartManager& carts = RootRegistry::of(main)->get<PosCartManager>();
    ASSERT_TRUE(waitUntil([&] { return carts.activeCart().products().size() == 1 && shown("sellButton"); }));
    expectOnlyTheLanguage("cart");
    QTest::mouseClick(find("sellButton"), Qt::LeftButton);
    PaymentDialog* dialog = nullptr;
    // The pointer is assigned inside the condition, which runs again until the dialog both exists
    // and is visible; it is then used for the check and for the closing.
    ASSERT_TRUE(waitUntil([&] { return (dialog = root->navigator().findChild<PaymentDialog*>()) && dialog->isVisible(); }));
    expectOnlyTheLanguage("payment", dialog);
    root->navigator().popRoute(dialog);
    ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible(); })); // kept by the screen for the next sale

    // The sheet of the sale's state, when the sale found no printer.
    screen->state().setState([&] { screen->state().printerSheet().show(); });
    ASSERT_TRUE(waitUntil([&] { return shown("printerSheet"); }));
    expectOnlyTheLanguage("printer_sheet");
    // The sheet is hidden and seen to be gone before the next state is set, so that its texts are
    // not mixed with those of the mobile-money wait.
    screen->state().setState([&] { screen->state().printerSheet().hide(); });
    ASSERT_TRUE(waitUntil([&] { return !shown("printerSheet"); }));

    // A mobile-money payment awaited.
    screen->state().setState([&] {
        // The sale's id and the waiting flag are set within one state change, so the overlay is
        // never built for a wait that has no sale.
        screen->state().lastSale().setPendingSaleId(QStringLiteral("S-1"));
        screen->state().paymentProgress().setAwaitingPayment(true);
    });
    ASSERT_TRUE(waitUntil([&] { return shown("saleStatusOverlay"); }));
    expectOnlyTheLanguage("mobile_money_wait");
    // Ends the wait, so that the overlay does not stay over the screens that follow.
    screen->state().setState([&] { screen->state().paymentProgress().setAwaitingPayment(false); });

    // The account tab.
    main->selectTab(int(mainTabs(BeneficiaryType::pos, currentTabRoles()).size()) - 1);
    // The account tab is the last one, and the number of tabs depends on the roles: with five tabs
    // the index is 4. Seeing the language entry confirms that the selection landed there.
    ASSERT_TRUE(waitUntil([&] { return shown("languageEntry"); }));
    expectOnlyTheLanguage("account");
    // Its device settings, opened.
    for (const char* entry : {"windowsPrinterEntry", "customerDisplayEntry", "bluetoothPrinterEntry"})
        find<ExpansionEntry>(entry)->setExpanded(true);
    // A collapsed entry does not show its chooser, so its texts would escape the check. All three
    // choosers must be visible before the second look at this tab.
    ASSERT_TRUE(waitUntil([&] { return shown("windowsPrinterChooser") && shown("displayPortChooser") && shown("bluetoothPortChooser"); }));
    expectOnlyTheLanguage("account_devices");

    // The new-order pop-up.
    auto* popup = new NewOrderPopup(clock, &root->navigator());
    // The pop-up is shown directly and not pushed as a route, so no pop will remove it; the test
    // deletes it itself once its texts are checked.
    popup->show();
    expectOnlyTheLanguage("new_order", popup);
    delete popup;
}

// The manager's road: every screen is opened as a merchant opens it, its lists served with plain
// ASCII samples, and looked at once it has loaded.
// Switched without a restart: the screens made in the other language keep none of its texts.
TEST_P(LanguagesTest, ASwitchWithoutRestartLeavesNoTextOfTheOtherLanguage)
{
    if (pseudo())
        GTEST_SKIP() << "a switch between the two languages";
    const QString chosen = language();
    const QString other = chosen == QLatin1String("fr") ? QStringLiteral("en") : QStringLiteral("fr");
    // The root is made directly here because the test drives the language itself through the
    // cubit, starting from the one that is not under test.
    root = makeAppRoot(network);
    LanguageCubit& languages = RootRegistry::of(root.get())->get<LanguageCubit>();
    // Returns only once the localizations report the new code, so that screens opened next are
    // really made in that language. Its assertion leaves only the lambda, hence the wrapper around
    // each call.
    const auto switchTo = [&](const QString& code) {
        languages.changeLanguage(code);
        ASSERT_TRUE(waitUntil([&] { return AppLocalizations::of().languageCode() == code; }));
    };
    ASSERT_NO_FATAL_FAILURE(switchTo(other));
    editSignedIn([&](ResultModel& record) { record.permissions = std::make_shared<const QStringList>(
        QStringList{QStringLiteral("MOB.Sale.Create"), QStringLiteral("MOB.Catalog.Dezidu"), QStringLiteral("MOB.Customer.Create")}); });

    SellProductsScreen* screen = openMain(false);
    ASSERT_NE(screen, nullptr);
    // The screen must be completely loaded in the other language before the switch. Otherwise some
    // texts could be made after it, and would prove nothing about those that have to change.
    ASSERT_TRUE(waitUntil([&] { return shown("noSessionBody") && !registerLoading(*screen); }));
    ASSERT_NO_FATAL_FAILURE(switchTo(chosen));
    expectOnlyTheLanguage("switched_closed_register");

    // Back to the other language, so that the second main screen too is made in it and then
    // switched.
    ASSERT_NO_FATAL_FAILURE(switchTo(other));
    screen = openMain(true);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return PosCatalogue::instance().products().size() == 1 && shown("allProductsChip") && !screen->state().isLoading(); }));
    // Moving to the create tab leaves the selling screen hidden when the language changes. The
    // test thus covers both the tab in view and one that is out of sight at that moment.
    auto* create = qobject_cast<CreateItemScreen*>(showTabScreen(*main, TabScreen::createItem));
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(waitUntil([&] { return shown("createItemCards"); }));
    ASSERT_NO_FATAL_FAILURE(switchTo(chosen));
    expectOnlyTheLanguage("switched_create_tab");
    ASSERT_NE(showTabScreen(*main, TabScreen::sellProducts), nullptr);
    // The same pointer shows that the screen was kept. One built anew after the switch would show
    // the right language without having followed any change.
    ASSERT_EQ(main->findChild<SellProductsScreen*>(), screen) << "the selling screen made before the switch";
    ASSERT_TRUE(waitUntil([&] { return shown("allProductsChip"); }));
    expectOnlyTheLanguage("switched_sell");
    // The chip's text is composed from a word and a count, so this checks that the whole text was
    // made again: with the single product served, "Toutes (1)" in French and "All (1)" in English.
    EXPECT_EQ(find("allProductsChip")->text(), chosen == QLatin1String("fr") ? "Toutes (1)" : "All (1)");
}

// Permissions and replies are all put in place before the root is made, so that no screen asks for
// something not yet served. The walk then goes through the create tab, the hub's screens, each
// closed before the next, and last the pages pushed one on top of the other.
TEST_P(LanguagesTest, TheManagersScreensSpeakOnlyTheChosenLanguage)
{
    const QString api = QStringLiteral("https://tg.merchant-backend.test/api/");
    // Replaces the list given by SetUp; the print permission is named again because it would
    // otherwise be lost.
    editSignedIn([&](ResultModel& record) { record.permissions = std::make_shared<const QStringList>(QStringList{
        QStringLiteral("MOB.Catalog.Dezidu"), QStringLiteral("MOB.Customer.Create"), QStringLiteral("MOB.Customer.Edit"),
        QStringLiteral("MOB.Finance.Create"), QStringLiteral("MOB.Product.Edit"), QStringLiteral("MOB.Category.Edit"),
        QStringLiteral("MOB.MeasureUnit.Edit"), QStringLiteral("MOB.Package.Edit"), QStringLiteral("MOB.ServicePackage.Edit"),
        QStringLiteral("MOB.Tpe.Dezidu"), QStringLiteral("MOB.Sale.Cancel"), QStringLiteral("MOB.Sale.CancelBeyondDelay"),
        QStringLiteral("MOB.Sale.Print")}); });
    const QString sales = api + QStringLiteral("BeneficiarySales/");
    backend->on("GET", api + QStringLiteral("Category/GetAllCategoryForProductCreation"))
        .reply(200, R"([{"productcategorycode":"DRK","name":"Drinks"}])");
    backend->on("GET", api + QStringLiteral("Category/GetAllCategory")).reply(200, R"([{"productcategorycode":"DRK","name":"Drinks"}])");
    // One unit takes decimals and the other does not, so the screens are looked at with both
    // kinds.
    backend->on("GET", api + QStringLiteral("BeneficiaryUnit"))
        .reply(200, R"([{"id":"U-1","code":"KG","value":"Kilo","isDecimal":true},{"id":"U-2","code":"PCS","value":"Piece","isDecimal":false}])");
    backend->on("GET", api + QStringLiteral("Products/GetConsigneModuleActive")).reply(200, R"({"active":true})");
    backend->on("GET", api + QStringLiteral("Products/GetConsigneContainers")).reply(200, "[]");
    // An empty list is a case of its own: the texts a screen shows when it has nothing to list are
    // checked this way.
    backend->on("GET", api + QStringLiteral("Packages/GetAllPackages")).reply(200, "[]");
    backend->on("GET", api + QStringLiteral("BeneficiaryCustomers/GetAllCustomerBeneficiary"))
        .reply(200, R"([{"customerid":"C-1","firstname":"Kofi","name":"Mensah","tel1":"+22890123456"}])");
    backend->on("GET", api + QStringLiteral("Cards/GetBenefCardNotAssign")).reply(200, "[]");
    backend->on("GET", api + QStringLiteral("TpeAccountApi/GetAllTpe"))
        .reply(200, R"([{"id":"T-1","firstName":"Ama","lastname":"Mensah","login":"ama","role":"Caissier","isActive":true}])");
    backend->on("GET", sales + QStringLiteral("BeneficiaryBalances")).reply(200, "1000");
    backend->on("GET", sales + QStringLiteral("GetBeneficiaryEvents"))
        .reply(200, R"([{"id":"EV-1","name":"Jazz Night","lieu":"Town Hall","imagesUrls":[],"eventHour":"20:00",)"
                    R"("dateStart":"2026-12-20T20:00:00","dateEnd":"2026-12-21T02:00:00","image":""}])");
    // Each of these lists has its own address, and all are answered with an empty array, so the
    // screens that ask for them can finish loading.
    for (const char* list : {"GetAllSalesStatusOrderByDescDate", "GetAllLaterSalesStatusByDescDate", "GetAllSalesStatusOrderBeingProcessesByDescDate",
                             "GetAllSalesStatusOrderReadyByDescDate", "GetAllOtherSalesStatusByDescDate", "GetAllSalesByDescDate",
                             "GetAllTicketValidated"})
        backend->on("GET", sales + QString::fromLatin1(list)).reply(200, "[]");
    ASSERT_NO_FATAL_FAILURE(makeRoot());
    openMain(true);
    // The check made at opening is awaited, so that its outcome cannot arrive in the middle of a
    // later step.
    ASSERT_TRUE(waitUntil([&] { return main->versionChecked(); }));

    // The create tab, then its product form.
    auto* create = qobject_cast<CreateItemScreen*>(showTabScreen(*main, TabScreen::createItem));
    ASSERT_NE(create, nullptr);
    // The cards may be shown before the categories have arrived. Waiting for both means the
    // product form opens with its categories already there.
    ASSERT_TRUE(waitUntil([&] { return shown("createItemCards") && !create->state().categories.empty(); }));
    expectOnlyTheLanguage("create_tab");
    find("createProductCard")->click();
    AddProductSheet* productForm = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (productForm = qobject_cast<AddProductSheet*>(root->navigator().topRoute())) != nullptr; }));
    // A unit is set in the form only once the units are known, so this waits for a filled form and
    // not just an open one.
    ASSERT_TRUE(waitUntil([&] { return create->state().form.unitId.has_value(); }));
    expectOnlyTheLanguage("product_form", productForm);
    root->navigator().popRoute(productForm);
    ASSERT_TRUE(waitUntil([&] { return root->navigator().topRoute() == main; }));

    // The hub and each of its screens, opened from its tile.
    auto* hub = qobject_cast<PosProductsScreen*>(showTabScreen(*main, TabScreen::posProducts));
    ASSERT_NE(hub, nullptr);
    expectOnlyTheLanguage("management_hub");
    // Clicks the hub's tile, waits for a page other than the main screen, then for that page's own
    // sign of being loaded, checks it and returns to the hub. The step's name is added to the
    // failures, since the same lines serve six screens.
    const auto openFromHub = [&](ManagementScreen screen, const char* step, const std::function<bool(QWidget*)>& loaded) {
        hub->tile(screen)->click();
        QWidget* page = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (page = root->navigator().currentPage()) != main && page && page->isVisible(); })) << step;
        ASSERT_TRUE(waitUntil([&] { return loaded(page); })) << step;
        expectOnlyTheLanguage(step);
        // The units screen alone has a form to check as well. It is opened over the page and
        // closed again, and the page must be the top route before it is popped itself.
        if (screen == ManagementScreen::units) {
            find("unitsNewButton")->click();
            UnitFormSheet* form = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (form = qobject_cast<UnitFormSheet*>(root->navigator().topRoute())) != nullptr; }));
            expectOnlyTheLanguage("unit_form", form);
            root->navigator().popRoute(form);
            ASSERT_TRUE(waitUntil([&] { return root->navigator().topRoute() == page; }));
        }
        root->navigator().popRoute(page);
        // Without this wait the next call could take the page being closed for the newly opened
        // one, as it only looks for a page that is not the main screen.
        ASSERT_TRUE(waitUntil([&] { return root->navigator().currentPage() == main; })) << step;
    };
    ASSERT_NO_FATAL_FAILURE(openFromHub(ManagementScreen::products, "products", loadedPage<ProductsManagementScreen>));
    ASSERT_NO_FATAL_FAILURE(openFromHub(ManagementScreen::categories, "categories", loadedPage<CategoriesManagementScreen>));
    ASSERT_NO_FATAL_FAILURE(openFromHub(ManagementScreen::units, "units", loadedPage<UnitsManagementScreen>));
    ASSERT_NO_FATAL_FAILURE(openFromHub(ManagementScreen::packages, "packages", loadedPage<PackagesManagementScreen>));
    ASSERT_NO_FATAL_FAILURE(openFromHub(ManagementScreen::servicePackages, "service_packages", loadedPage<ServicePackagesManagementScreen>));
    // Here the sign of being loaded is what is shown, either the list or its empty text, instead
    // of the loading flag used for the others.
    ASSERT_NO_FATAL_FAILURE(openFromHub(ManagementScreen::customers, "customers", [&](QWidget*) { return shown("customersList") || shown("customersEmpty"); }));

    // Pages reached from elsewhere: pushed as their openers push them.
    const auto openPage = [&](QWidget* page, const char* step, const std::function<bool()>& loaded) {
        // The push is not awaited because the page is never popped here: each new page covers the
        // previous one, and being the current page is enough for the check.
        unawaited(root->navigator().push(page));
        ASSERT_TRUE(waitUntil([&] { return root->navigator().currentPage() == page && page->isVisible() && loaded(); })) << step;
        expectOnlyTheLanguage(step);
    };
    auto* terminals = new TpeManagementScreen(appOwners());
    ASSERT_NO_FATAL_FAILURE(openPage(terminals, "terminals", [&] { return !terminals->isLoading(); }));
    auto* operation = new FinanceOperationScreen(appOwners());
    ASSERT_NO_FATAL_FAILURE(openPage(operation, "financial_operation", [&] { return operation->sessionLoaded(); }));

    // The figures agree with each other: 2 x 1500 makes the total of 3000, a single transaction
    // pays 3000, and 0 remains, in line with the sale being marked fully paid. Change them
    // together.
    rec::Json sale{{"saleId", "S-9"}, {"reference", "10000009"}, {"referenceTicket", "10000009"}, {"date", "2026-12-16T10:05:00"},
                   {"totalAmount", 3000}, {"totalPaid", 3000}, {"remainingAmount", 0}, {"isFullyPaid", true}, {"statusCode", "01"},
                   {"salesProducts", rec::Json::array({{{"quantity", 2}, {"productAmount", 1500}, {"sellingprice", 1500},
                                                        {"productId", "P-1"}, {"productName", "Rice"}}})},
                   {"beneficiaryTransactions", rec::Json::array({{{"beneficiaryTransactionId", "BT-9"}, {"amount", 3000},
                                                                  {"transactionstatus", "01"}, {"reference", "10000009"}}})}};
    auto* details = new SaleDetailsScreen(appOwners(), SaleHistoryModel::fromMap(sale), clock);
    ASSERT_NO_FATAL_FAILURE(openPage(details, "sale_details", [&] { return shown("saleDetailsInfoTitle"); }));

    auto* orders = new OrdersScreen(appOwners(), 0, clock);
    ASSERT_NO_FATAL_FAILURE(openPage(orders, "order_desk", [&] { return shown("ordersTitle"); }));
    auto* tickets = new SellTicketsScreen(appOwners());
    ASSERT_NO_FATAL_FAILURE(openPage(tickets, "sell_tickets", [&] { return shown("sellTicketsTitle"); }));
    auto* ticketHistory = new TicketOrdersHistoryScreen(appOwners(), clock);
    ASSERT_NO_FATAL_FAILURE(openPage(ticketHistory, "ticket_history", [&] { return shown("ticketHistoryTitle"); }));
}

// Each of the three tests runs once per value, nine runs in all; the switch test skips itself for
// the pseudo-language, which leaves eight that check something.
INSTANTIATE_TEST_SUITE_P(BothLanguagesAndThePseudoLanguage, LanguagesTest, ::testing::Values("fr", "en", "pseudo"));
