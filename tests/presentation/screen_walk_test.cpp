// A walk of the screens a cashier and a manager meet, in French and in English, each seen in the
// light and the dark theme at 1920 × 1080 and at the smallest window (pictures in the screenshot
// folder, "walk_<language>_<screen>_<theme>_<size>.png"). In every look nothing is cut off or
// out of its panel (layoutFaults), and the faults a merchant met are looked at by their own facts:
// every cart line's name shown whole in a narrow cart, a 15-line order readable on one screen, a
// sheet's action in sight, a message that lets a click through to the button under it, a scan
// that reaches the cart or nothing, and no focus where Enter would change the layout.
#include "app/config/app_localizations.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/enter_activation.h"
#include "app/presentation/components/pos_sell_product_tile.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/screens/catalogue/add_product_sheet.h"
#include "app/presentation/screens/catalogue/create_item_screen.h"
#include "app/presentation/screens/orders/order_details_screen.h"
#include "app/presentation/screens/orders/orders_screen.h"
#include "app/presentation/screens/selling/payment_dialog.h"
#include "app/presentation/screens/selling/printer_setup_wizard.h"
#include "app/presentation/screens/selling/sell_cart_panel.h"
#include "app/presentation/screens/selling/sell_catalogue_panel.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/screens/shell/main_tabs.h"
#include "app/presentation/screens/shell/tab_screens.h"
#include "app/presentation/screens/shell/windows_sidebar.h"
#include "app/presentation/state/language_cubit.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/services/printing/windows_raw_printer_service.h"
#include "app/services/scanner/wedge_scan_router.h"
#include "app/utils/globals.h"
#include "app/utils/unawaited.h"

#include "support/app_root.h"
#include "support/keyboard_wedge.h"
#include "support/layout_faults.h"
#include "support/main_screen_root.h"
#include "support/screenshots.h"
#include "support/sell_screen_fixture.h"
#include "support/wait_until.h"
#include "support/signed_in_edit.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kSales = kApi + QStringLiteral("BeneficiarySales/");

rec::Json product(int number, const char* category)
{
    const std::string id = "P-" + std::to_string(number);
    char name[64];
    std::snprintf(name, sizeof name, "Article générique %05d", number);
    return rec::Json{{"productid", id},           {"name", name},        {"reference", "REF-" + id},
                     {"sellingprice", 1500 + number}, {"quantity", 40},   {"isSellable", true},
                     {"isservice", false},        {"HasVariants", false}, {"productcategorycode", category}};
}

rec::Json category(const char* code, const char* name)
{
    return rec::Json{{"productcategorycode", code}, {"productcategoryparentName", nullptr}, {"name", name},
                     {"childProductCategories", rec::Json::array()}};
}

// An order of `lines` lines, a few of them with a variant, supplements or a comment.
OrderModel longOrder(int lines)
{
    rec::Json products = rec::Json::array();
    for (int i = 1; i <= lines; ++i) {
        rec::Json line{{"productName", "Plat du jour " + std::to_string(i)}, {"quantity", 1 + i % 3}, {"sellingprice", 2500},
                       {"productAmount", 2500 * (1 + i % 3)}, {"productComment", i % 5 == 0 ? "Sans piment" : "Pas de commentaire"},
                       {"image", ""}, {"supplements", rec::Json::array()}};
        if (i % 4 == 0)
            line["variant"] = "Grand";
        if (i % 6 == 0)
            line["supplements"].push_back(rec::Json{{"suplementProductName", "Alloco"}, {"quantity", 1}});
        products.push_back(line);
    }
    return OrderModel::fromMap(rec::Json{{"saleid", "S-15"}, {"reference", "CMD-15"}, {"date", "2026-12-14T12:30:00"},
                                         {"status", "En attente"}, {"code", "02"}, {"orderComment", "Pas de commentaire"},
                                         {"orderCollectsBy", "Client"}, {"totalAmount", 60000}, {"isForLater", false},
                                         {"salesProducts", products}});
}

class ScreenWalkTest : public SellScreenFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        SellScreenFixture::SetUp();
        editSignedIn([&](ResultModel& record) { record.firstName = QStringLiteral("Ama"); });
        editSignedIn([&](ResultModel& record) { record.beneficiaryName = QStringLiteral("Boutique Démo"); });
        editSignedIn([&](ResultModel& record) { record.permissions = std::make_shared<const QStringList>(
            QStringList{QStringLiteral("MOB.Sale.Create"), QStringLiteral("MOB.Sale.Print"), QStringLiteral("MOB.Catalog.Dezidu")}); });
    }
    void TearDown() override
    {
        TabScreens::factory(TabScreen::orders) = nullptr;
        AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
        SellScreenFixture::TearDown();
    }

    QString language() const { return QString::fromLatin1(GetParam()); }
    void makeRoot()
    {
        root = makeAppRoot(network);
        RootRegistry::of(root.get())->get<LanguageCubit>().changeLanguage(language());
        ASSERT_TRUE(waitUntil([&] { return AppLocalizations::of().languageCode() == language(); }));
    }
    // Every look of what is shown now: its picture, then nothing cut off under top, then check.
    void walk(const char* screen, QWidget* top, const std::function<void(const QString& look)>& check = {})
    {
        QCoreApplication::processEvents();
        saveScreenshots(*root, QStringLiteral("walk_%1_%2").arg(language(), QString::fromLatin1(screen)), [&](const QString& look) {
            const QString where = QString::fromLatin1(screen) + QLatin1Char(' ') + language() + QLatin1Char(' ') + look;
            // The window holds the screen: it asks for no more room than the window has.
            EXPECT_TRUE(root->size() == QSize(1920, 1080) || root->size() == kSmallestWindowContent)
                << where.toStdString() << ": the root is " << root->width() << " × " << root->height();
            const QStringList faults = layoutFaults(top);
            EXPECT_TRUE(faults.isEmpty()) << where.toStdString() << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
            if (check)
                check(where);
        });
    }
    // The Sell tab of a shop of 12 products with long names in 8 categories, with packages and
    // service packages, and six of its products in the cart.
    SellProductsScreen* openSellingWithACart()
    {
        const char* codes[] = {"BOI", "EPI", "LAI", "HYG", "FRU", "SRV", "BOU", "SUR"};
        rec::Json products = rec::Json::array();
        for (int i = 1; i <= 12; ++i)
            products.push_back(product(i, codes[i % 8]));
        serveCatalogue(products);
        rec::Json categories = rec::Json::array({category("BOI", "Boissons fraîches et jus"), category("EPI", "Épicerie fine"),
                                                 category("LAI", "Produits laitiers"), category("HYG", "Hygiène et beauté"),
                                                 category("FRU", "Fruits et légumes"), category("SRV", "Services"),
                                                 category("BOU", "Boulangerie"), category("SUR", "Surgelés")});
        backend->on("GET", kApi + "Category/GetAllCategory").reply(200, rec::dumpUtf8(categories));
        backend->on("GET", kApi + "Packages/GetAllPackages").reply(200, R"([{"code":"PK-1","label":"Menu midi","productCount":3}])");
        backend->on("GET", kApi + "ServicePackages/GetAllServicePackages")
            .reply(200, R"([{"id":"SP-1","reference":"SPA","label":"Massage","serviceCount":2}])");
        makeRoot();
        if (::testing::Test::HasFatalFailure())
            return nullptr;
        main = new MainScreen(appOwners(), BeneficiaryType::pos);
        root->navigator().pushAndRemoveAll(main);
        SellProductsScreen* screen = main->findChild<SellProductsScreen*>();
        EXPECT_TRUE(screen && waitUntil([&] { return PosCatalogue::instance().products().size() == 12 && !screen->state().isLoading() && shown("allProductsChip"); }));
        if (!screen)
            return nullptr;
        PosCartNotifier& cart = RootRegistry::of(main)->get<PosCartManager>().activeCart();
        for (size_t i = 0; i < 6; ++i)
            cart.addProduct(PosSellProductSteps::lineOf(PosCatalogue::instance().products()[i]));
        screen->state().setState();
        EXPECT_TRUE(waitUntil([&] { return shown("sellButton"); }));
        return screen;
    }
    size_t cartSize() { return RootRegistry::of(main)->get<PosCartManager>().activeCart().products().size(); }
    bool inCart(const ProductModel& item)
    {
        const auto& lines = RootRegistry::of(main)->get<PosCartManager>().activeCart().products();
        return std::any_of(lines.begin(), lines.end(), [&](const SaleProduct& line) { return line.productId == item.productId; });
    }
};

} // namespace

// The Sell tab with its cart, its payment dialog, a message over Sell and the panels that cover it
// after a sale.
TEST_P(ScreenWalkTest, TheSellTabItsDialogAndItsSheets)
{
    SellProductsScreen* screen = openSellingWithACart();
    ASSERT_NE(screen, nullptr);
    auto* lines = find<QListView>("cartLines");
    ASSERT_NE(lines, nullptr);
    walk("sell_cart", main, [&](const QString& where) {
        // Each line's name whole, however narrow the cart.
        for (int row = 0; row < lines->model()->rowCount(); ++row) {
            const QModelIndex index = lines->model()->index(row, 0);
            const CartLineView view = CartLineView::of(*CartLineModel::recordAt(index), screen->state());
            EXPECT_EQ(CartLineDelegate::shownName(lines->visualRect(index), view, lines->font()), view.title) << where.toStdString();
        }
    });

    // A message shown with Sell stays above it, its label readable, and Sell takes the click.
    QAbstractButton* sell = find("sellButton");
    snackBar(screen, QStringLiteral("Une ligne de message assez longue pour passer sous le bouton de vente du panier"));
    SnackBarMessage* message = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        message = root->navigator().findChild<SnackBarMessage*>();
        return message && message->isVisible() && message->geometry() == message->placement(root->navigator().messageArea());
    }));
    const QPoint onSell = sell->mapTo(root.get(), sell->rect().center());
    const QRect sellRect(sell->mapTo(message->parentWidget(), QPoint(0, 0)), sell->size());
    EXPECT_FALSE(message->geometry().intersects(sellRect)) << "the message covers Sell";
    QTest::mouseClick(root->windowHandle(), Qt::LeftButton, {}, onSell);
    PaymentDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = root->navigator().findChild<PaymentDialog*>()) && dialog->isVisible(); }));
    walk("payment_dialog", dialog);

    // A scan while the dialog is open types nothing into "Montant remis" and adds nothing.
    auto* amount = dialog->findChild<QLineEdit*>();
    ASSERT_TRUE(waitUntil([&] { return amount->hasFocus(); }));
    const QString before = amount->text();
    auto* router = root->findChild<WedgeScanRouter*>();
    ASSERT_NE(router, nullptr);
    KeyboardWedge::scan(QStringLiteral("92329637"));
    ASSERT_TRUE(waitUntil([&] { return !router->isBusy(); }));
    EXPECT_EQ(amount->text(), before);
    EXPECT_TRUE(dialog->isVisible()) << "its Enter pressed nothing";
    EXPECT_EQ(cartSize(), 6u);
    // Typed by hand, the same keys reach the field.
    amount->clear();
    KeyboardWedge::type(QStringLiteral("12"));
    EXPECT_TRUE(waitUntil([&] { return amount->text() == QStringLiteral("12"); })) << amount->text().toStdString();
    root->navigator().popRoute(dialog);
    ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible(); })); // kept by the screen for the next sale

    // With nothing over it, a scan reaches the cart, also from the search field.
    const ProductModel seventh = PosCatalogue::instance().products()[6];
    const ProductModel eighth = PosCatalogue::instance().products()[7];
    ASSERT_FALSE(inCart(seventh) || inCart(eighth));
    QLineEdit* search = find<QLineEdit>("productSearchField");
    ASSERT_NE(search, nullptr);
    search->setFocus();
    KeyboardWedge::scan(seventh.reference);
    EXPECT_TRUE(waitUntil([&] { return inCart(seventh); }));
    EXPECT_TRUE(search->text().isEmpty()) << search->text().toStdString();

    // The printer sheet after a sale: a scan under it adds nothing.
    screen->state().setState([&] { screen->state().printerSheet().show(); });
    ASSERT_TRUE(waitUntil([&] { return shown("printerSheet"); }));
    walk("printer_sheet", screen);
    QSignalSpy dropped(router, &WedgeScanRouter::scanDropped);
    KeyboardWedge::scan(eighth.reference);
    ASSERT_TRUE(waitUntil([&] { return dropped.size() == 1; }));
    EXPECT_FALSE(inCart(eighth));
    screen->state().setState([&] { screen->state().printerSheet().hide(); });
    ASSERT_TRUE(waitUntil([&] { return !shown("printerSheet"); }));

    // The printer wizard: its way out lies on its own panel, in sight.
    auto* wizard = new PrinterSetupWizardSheet(nullptr, clock, WindowsRawPrinterService());
    ModalOptions options;
    options.sheetHeight = 0.6;
    unawaited(root->navigator().showModal(wizard, RouteKind::bottomSheet, options));
    ASSERT_TRUE(waitUntil([&] { return wizard->isVisible() && !wizard->findChild<QWidget*>("printerWizardLater")->geometry().isEmpty(); }));
    walk("printer_wizard", wizard, [&](const QString& where) {
        QWidget* later = wizard->findChild<QWidget*>("printerWizardLater");
        EXPECT_TRUE(wizard->rect().contains(QRect(later->mapTo(wizard, QPoint(0, 0)), later->size()))) << where.toStdString();
        EXPECT_TRUE(root->navigator().rect().contains(wizard->geometry())) << where.toStdString();
    });
}

// The order desk's tabs and focus, and a long order's details.
TEST_P(ScreenWalkTest, TheOrderDeskAndALongOrder)
{
    backend->on("GET", kSales + "BeneficiaryBalances").reply(200, "125000");
    for (const char* list : {"GetAllSalesStatusOrderByDescDate", "GetAllLaterSalesStatusByDescDate",
                             "GetAllSalesStatusOrderBeingProcessesByDescDate", "GetAllSalesStatusOrderReadyByDescDate",
                             "GetAllOtherSalesStatusByDescDate"})
        backend->on("GET", kSales + QString::fromLatin1(list)).reply(200, "[]");
    backend->on("GET", kApi + "Products/GetAllProducts").reply(200, "[]");
    TabScreens::factory(TabScreen::orders) = [this](const AppOwners& owners) { return new OrdersScreen(owners, 0, clock); };
    makeRoot();
    ASSERT_FALSE(HasFatalFailure());
    main = new MainScreen(appOwners(), BeneficiaryType::restaurant);
    root->navigator().pushAndRemoveAll(main);
    ASSERT_TRUE(waitUntil([&] { return shown("ordersTabBar") && main->isVisible(); }));
    root->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    walk("order_desk", main);

    // Enter where the focus rests changes nothing of the layout: the sidebar stays as it is.
    auto* sidebar = main->findChild<WindowsSidebar*>();
    ASSERT_NE(sidebar, nullptr);
    QCoreApplication::processEvents();
    QWidget* focused = QApplication::focusWidget();
    EXPECT_FALSE(focused && isLayoutControl(focused)) << (focused ? focused->objectName().toStdString() : std::string());
    EXPECT_FALSE(find<QToolButton>("sidebarCollapseButton")->hasFocus());
    KeyboardWedge::enter();
    EXPECT_FALSE(main->isSidebarCollapsed());
    EXPECT_FALSE(sidebar->isCollapsed());

    // 15 lines read on one screen at 1920 × 1080, none with an empty comment box.
    auto* details = new OrderDetailsScreen(appOwners(), longOrder(15), OrderStatus::pending);
    unawaited(root->navigator().push(details));
    ASSERT_TRUE(waitUntil([&] { return details->isVisible(); }));
    auto* lines = details->findChild<QListView*>("orderLines");
    walk("order_details", details, [&](const QString& where) {
        if (root->width() == 1920) {
            EXPECT_EQ(lines->verticalScrollBar()->maximum(), 0) << where.toStdString() << ": the 15 lines need scrolling";
        }
    });
}

// The product form at the smallest window: inside the window, its "Créer" in sight.
TEST_P(ScreenWalkTest, TheProductForm)
{
    editSignedIn([&](ResultModel& record) { record.permissions = std::make_shared<const QStringList>(QStringList{QStringLiteral("MOB.Catalog.Dezidu")}); });
    backend->on("GET", kApi + "Category/GetAllCategoryForProductCreation").reply(200, R"([{"productcategorycode":"DRK","name":"Drinks"}])");
    backend->on("GET", kApi + "Category/GetAllCategory").reply(200, R"([{"productcategorycode":"DRK","name":"Drinks"}])");
    backend->on("GET", kApi + "BeneficiaryUnit").reply(200, R"([{"id":"U-2","code":"PCS","value":"Piece","isDecimal":false}])");
    backend->on("GET", kApi + "Products/GetConsigneModuleActive").reply(200, R"({"active":true})");
    backend->on("GET", kApi + "Products/GetConsigneContainers").reply(200, "[]");
    serveCatalogue(rec::Json::array());
    makeRoot();
    ASSERT_FALSE(HasFatalFailure());
    main = new MainScreen(appOwners(), BeneficiaryType::pos);
    root->navigator().pushAndRemoveAll(main);
    auto* create = qobject_cast<CreateItemScreen*>(showTabScreen(*main, TabScreen::createItem));
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(waitUntil([&] { return shown("createItemCards") && !create->state().categories.empty(); }));
    find("createProductCard")->click();
    AddProductSheet* form = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (form = qobject_cast<AddProductSheet*>(root->navigator().topRoute())) && form->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] { return create->state().form.unitId.has_value(); }));
    walk("product_form", form, [&](const QString& where) {
        EXPECT_TRUE(root->navigator().rect().contains(form->geometry())) << where.toStdString();
        QWidget* button = form->findChild<QWidget*>(QStringLiteral("addProductSheetCreate"));
        ASSERT_TRUE(button && button->isVisible()) << where.toStdString();
        EXPECT_TRUE(form->rect().contains(QRect(button->mapTo(form, QPoint(0, 0)), button->size()))) << where.toStdString();
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenWalkTest, ::testing::Values("fr", "en"));
