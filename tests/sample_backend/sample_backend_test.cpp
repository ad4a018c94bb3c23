// The sample shop's backend as scripts/run.sh starts it when no backend is configured: the
// program writes the settings that point at it, and the application, given those settings, signs
// in with the account the README names, opens the register and sells from the sample catalogue,
// tours every module the chooser offers without an error, and carries out each module's main
// actions with the shop's own records. Every request the application makes there has its route:
// a request the shop has nothing to answer with fails the test that made it.
#include "app/config/app_settings.h"
#include "app/presentation/components/custom_error_widget.h"
#include "app/presentation/components/pos_product_tile.h"
#include "app/presentation/components/pos_sell_product_tile.h"
#include "app/presentation/screens/catalogue/add_product_sheet.h"
#include "app/presentation/screens/catalogue/edit_product_screen.h"
#include "app/presentation/screens/catalogue/products_management_screen.h"
#include "app/presentation/components/product_tile.h"
#include "app/presentation/components/ticket_cart_tile.h"
#include "app/presentation/screens/orders/products_screen.h"
#include "app/presentation/screens/orders/products_tab.h"
#include "app/presentation/screens/selling/code_scanner_screen.h"
#include "app/presentation/screens/selling/payment_dialog.h"
#include "app/presentation/screens/selling/sell_catalogue_panel.h"
#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/screens/shell/main_screen.h"
#include "app/presentation/screens/shell/main_tabs.h"
#include "app/presentation/screens/ticketing/qr_code_scanner_screen.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/presentation/state/pos_taxes.h"
#include "app/utils/globals.h"

#include "app/presentation/components/custom_error_widget.h"

#include "support/register_owner.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/log_capture.h"
#include "support/sample_shop.h"
#include "support/screenshots.h"
#include "support/wait_until.h"
#include "app/data/signed_in_session.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QListView>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kLogin = QStringLiteral("POST ") + kApi + QStringLiteral("authentication/Login");
const QString kSale = QStringLiteral("POST ") + kApi + QStringLiteral("BeneficiaireTransaction/CreateTransaction");

class SampleBackendTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // The log as the program writes it, without the request traces.
        shipped = std::make_unique<LogCapture>(LogCapture::Traces::asShipped);
        ASSERT_TRUE(folder.isValid());
        qputenv("LOCALAPPDATA", folder.path().toUtf8());
        program.setProgram(QStringLiteral(SAMPLE_BACKEND_PROGRAM));
        program.setArguments({settingsFile()});
        QObject::connect(&program, &QProcess::readyReadStandardError, [this] { received += program.readAllStandardError(); });
        program.start();
        ASSERT_TRUE(program.waitForStarted()) << program.errorString().toStdString();
        // It says "ready" once its settings file is written and it listens.
        ASSERT_TRUE(waitUntil([&] { return program.canReadLine() || program.state() != QProcess::Running; }));
        ASSERT_EQ(program.readLine().trimmed(), "ready") << received.toStdString();
        AppSettings::setCurrent(AppSettings::fromFile(settingsFile()));
        // The scanners' camera facility, as the program installs it.
        CodeScannerScreen::install();
    }
    void TearDown() override
    {
        if (root) {
            settle();
            // Every request that the test made had its route.
            const QStringList requests = QString::fromUtf8(received).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            EXPECT_TRUE(requests.filter(QStringLiteral("(no route)")).isEmpty()) << received.toStdString();
        }
        root.reset();
        TicketCamera::factory() = {};
        PosCatalogue::instance().clear();
        PosTaxes::instance().clear();
        program.terminate();
        program.waitForFinished();
        shipped.reset();
        BackendTest::TearDown();
    }

    QString settingsFile() const { return folder.filePath(QStringLiteral("merchant.json")); }
    QStringList receivedLines() const { return QString::fromUtf8(received).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    // How many requests of this kind ("METHOD address") the program has received.
    int receivedCount(const QString& request) const { return int(receivedLines().count(request)); }
    // How many requests of this method went to this path of the backend (whatever id follows it).
    int sentCount(const char* method, const char* path) const
    {
        const QString start = QString::fromLatin1(method) + QLatin1Char(' ') + kApi + QString::fromLatin1(path);
        int count = 0;
        for (const QString& line : receivedLines())
            count += line.startsWith(start);
        return count;
    }
    // Waits until one more request of this kind than `before` has reached the backend.
    ::testing::AssertionResult awaitSent(const char* method, const char* path, int before = 0)
    {
        if (waitUntil([&] { return sentCount(method, path) > before; }, 15000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << method << " " << path << " was not sent; received:\n" << received.toStdString()
                                             << "\nshown: " << errorsShown().join(QLatin1Char('\n')).toStdString() << "\n"
                                             << whyNotSent().toStdString();
    }

    // The widget of that kind and name that is on screen.
    template <typename T = QWidget>
    T* shown(const char* name)
    {
        for (T* each : root->navigator().findChildren<T*>(QString::fromLatin1(name)))
            if (each->isVisible())
                return each;
        return nullptr;
    }
    template <typename T = QAbstractButton>
    T* find(const char* name)
    {
        return root->navigator().findChild<T*>(QString::fromLatin1(name));
    }
    void click(const char* name)
    {
        ASSERT_TRUE(waitUntil([&] {
            QWidget* widget = shown(name);
            return widget && widget->isEnabled();
        })) << name << " is not there to be pressed; on top: " << root->navigator().topRoute()->objectName().toStdString()
            << "; shown: " << errorsShown().join(QLatin1Char('\n')).toStdString() << "\n" << whyNotSent().toStdString();
        QWidget* widget = shown(name);
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
        // A button in a frame of its own (a busy button, a card): its own button, else itself.
        if (auto* inner = widget->findChild<QAbstractButton*>(); inner && inner->isVisible())
            QTest::mouseClick(inner, Qt::LeftButton);
        else
            QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    void type(const char* name, const QString& text)
    {
        ASSERT_TRUE(waitUntil([&] { return shown<QLineEdit>(name) != nullptr; })) << name;
        QLineEdit* line = shown<QLineEdit>(name);
        line->setFocus();
        line->selectAll();
        line->clear();
        QTest::keyClicks(line, text);
    }
    // Chooses the entry of a drop-down at that place (its first real entry by default).
    void choose(const char* name, int index = 0)
    {
        ASSERT_TRUE(waitUntil([&] {
            auto* box = shown<QComboBox>(name);
            return box && box->count() > index;
        })) << name;
        shown<QComboBox>(name)->setCurrentIndex(index);
    }
    // Clicks the row of a list on screen (its first by default).
    void clickRow(const char* name, int row = 0)
    {
        ASSERT_TRUE(waitUntil([&] {
            auto* view = shown<QAbstractItemView>(name);
            return view && view->model() && view->model()->rowCount() > row;
        })) << name;
        auto* view = shown<QAbstractItemView>(name);
        const QRect cell = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void signIn(const QString& login, const QString& password)
    {
        QLineEdit* user = find<QLineEdit>("usernameField");
        QLineEdit* secret = find<QLineEdit>("passwordField");
        user->clear();
        secret->clear();
        QTest::keyClicks(user, login);
        QTest::keyClicks(secret, password);
        click("loginButton");
    }

    void signInToTheChooser()
    {
        root = makeAppRoot(network);
        click("signInButton");
        ASSERT_TRUE(waitUntil([&] { return shown("passwordField") != nullptr; }));
        QCoreApplication::processEvents();
        signIn(QString::fromLatin1(SampleShop::kLogin), QString::fromLatin1(SampleShop::kPassword));
        ASSERT_TRUE(waitUntil([&] { return shown("menuTile_pos") != nullptr; })) << received.toStdString();
    }
    // Lets the requests of what was just opened come and go: until the backend has received
    // nothing new for a while. (The checks after it look for what must not be there, so ending
    // early could only miss an error, never report one.)
    void settle()
    {
        qsizetype seen = -1;
        int quietRounds = 0;
        waitUntil([&] {
            QTest::qWait(50);
            quietRounds = received.size() == seen ? quietRounds + 1 : 0;
            seen = received.size();
            return quietRounds >= 8;
        });
    }
    // What the screens show as an error: the error widget, or the generic error text.
    QStringList errorsShown()
    {
        QStringList errors;
        if (!root)
            return errors;
        for (const CustomErrorWidget* widget : root->navigator().findChildren<CustomErrorWidget*>())
            if (widget->isVisible())
                errors << QStringLiteral("error widget in ") + widget->parentWidget()->objectName();
        for (const QLabel* label : root->navigator().findChildren<QLabel*>())
            if (label->isVisible() && (label->text().contains(QStringLiteral("Something went wrong"))
                                       || label->text().contains(QStringLiteral("Une erreur est survenue"))))
                errors << label->objectName() + QStringLiteral(": ") + label->text();
        return errors;
    }
    // The words on screen that say why a form was not sent: its fields' messages, the last message.
    QString whyNotSent()
    {
        QStringList said;
        for (const QLabel* label : root->navigator().findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty()
                && (label->objectName().endsWith(QStringLiteral("Error")) || label->objectName().contains(QStringLiteral("snack"), Qt::CaseInsensitive)))
                said << label->objectName() + QStringLiteral(": ") + label->text();
        return said.join(QLatin1Char('\n'));
    }
    MainScreen* mainScreen() { return qobject_cast<MainScreen*>(root->navigator().currentPage()); }
    MainScreen* openModule(const char* tile)
    {
        click(tile);
        MainScreen* main = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            main = mainScreen();
            return main && main->isVisible();
        })) << tile;
        return main;
    }
    void selectTab(MainScreen* main, TabScreen screen)
    {
        for (int i = 0; i < int(main->tabs().size()); ++i)
            if (main->tabs()[size_t(i)].screen == screen)
                main->selectTab(i);
        settle();
    }
    // Back to the page under the one on top (a sheet, a dialog, a pushed page).
    void back()
    {
        QWidget* top = root->navigator().topRoute();
        root->navigator().pop();
        waitUntil([&] { return root->navigator().topRoute() != top; });
        settle();
    }
    // Opens every tab of the module's main screen and every tab of their tab bars.
    void tourModule(const char* tile)
    {
        MainScreen* main = openModule(tile);
        ASSERT_TRUE(main);
        for (int i = 0; i < int(main->tabs().size()); ++i) {
            main->selectTab(i);
            settle();
            const QString place = QString::fromLatin1(tile) + QLatin1Char('/') + tabScreenName(main->tabs()[size_t(i)].screen);
            EXPECT_EQ(errorsShown(), QStringList()) << place.toStdString();
            QList<QPointer<QTabBar>> bars;
            for (QTabBar* bar : main->currentTab()->findChildren<QTabBar*>())
                if (bar->isVisible())
                    bars << bar;
            for (const QPointer<QTabBar>& bar : bars) {
                for (int j = 1; bar && j < bar->count(); ++j) {
                    bar->setCurrentIndex(j);
                    settle();
                    EXPECT_EQ(errorsShown(), QStringList()) << (place + QLatin1Char('/') + bar->tabText(j)).toStdString();
                }
            }
        }
    }
    // Back to the module chooser, as the account tab's switch leads there.
    void backToTheChooser()
    {
        MainScreen* main = mainScreen();
        ASSERT_TRUE(main);
        main->selectTab(int(main->tabs().size()) - 1);
        click("menuSwitchButton");
        ASSERT_TRUE(waitUntil([&] { return shown("menuTile_pos") != nullptr; }));
    }

    QTemporaryDir folder;
    QProcess program;
    QByteArray received;
    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
    std::unique_ptr<LogCapture> shipped;
};

} // namespace

TEST_F(SampleBackendTest, TheReadmeAccountSignsInOpensTheRegisterAndSells)
{
    root = makeAppRoot(network);
    click("signInButton");
    ASSERT_TRUE(waitUntil([&] { return shown("passwordField") != nullptr; }));
    QCoreApplication::processEvents();

    // Another password is refused, and the application stays on the sign-in screen.
    signIn(QString::fromLatin1(SampleShop::kLogin), QStringLiteral("not-the-password"));
    ASSERT_TRUE(waitUntil([&] { return receivedCount(kLogin) == 1; }));
    ASSERT_TRUE(waitUntil([&] { return shown("loginButton") && find("loginButton")->isEnabled(); }));
    EXPECT_FALSE(signedInRecord().has_value() && signedInRecord()->token);
    EXPECT_FALSE(find("menuTile_pos"));

    // The README's account reaches the module chooser, then the point of sale.
    signIn(QString::fromLatin1(SampleShop::kLogin), QString::fromLatin1(SampleShop::kPassword));
    ASSERT_TRUE(waitUntil([&] { return shown("menuTile_pos") != nullptr; })) << received.toStdString();
    saveScreenshots(*root, QStringLiteral("sample_shop_chooser"));
    click("menuTile_pos");
    MainScreen* main = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        main = mainScreen();
        return main && main->versionChecked();
    }));
    SellProductsScreen* screen = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        screen = main->findChild<SellProductsScreen*>();
        return screen && screen->isVisible() && !registerLoading(*screen);
    }));

    // The register is closed until it is opened with a count.
    click("openSessionButton");
    click("cashCount_10000Plus");
    click("cashCountValidate");
    ASSERT_TRUE(waitUntil([&] { return shown("sellingArea") && PosCatalogue::instance().products().size() == 8 && !screen->state().isLoading(); }))
        << received.toStdString();
    QCoreApplication::processEvents();
    saveScreenshots(*root, QStringLiteral("sample_shop_sell"));

    // A cash sale of the first product reaches the backend once.
    PosProductGridView* grid = screen->catalogue()->grid();
    const QRect first = grid->visualRect(grid->model()->index(0, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, first.center());
    click("sellButton");
    ASSERT_TRUE(waitUntil([&] { return root->navigator().findChild<PaymentDialog*>() != nullptr; }));
    QCoreApplication::processEvents();
    click("paymentCash");
    ASSERT_TRUE(waitUntil([&] { return receivedCount(kSale) == 1; })) << received.toStdString();
    ASSERT_TRUE(waitUntil([&] { return screen->state().cartManager()->activeCart().products().empty(); }));

    // "Ajouter un produit" on the create tab, as the merchant reaches it: the form opens, with the
    // shop's categories and its piece unit chosen, and the product made is in the catalogue.
    selectTab(main, TabScreen::createItem);
    click("createProductCard");
    AddProductSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = qobject_cast<AddProductSheet*>(root->navigator().topRoute())) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] {
        auto* categories = sheet->findChild<QComboBox*>(QStringLiteral("addProductCategory"));
        // Shown whole, inside the window (the barrier covers the navigator).
        return sheet->isVisible() && root->navigator().rect().contains(sheet->geometry()) && categories
               && categories->count() == 3 && sheet->unitBox()->text() == QString::fromUtf8("Pièce (PCS)");
    })) << received.toStdString();
    saveScreenshots(*root, QStringLiteral("sample_shop_add_product"));
    type("addProductName", QStringLiteral("The vert"));
    type("addProductReference", QStringLiteral("THE-1"));
    type("addProductSellingPrice", QStringLiteral("900"));
    type("addProductMinimumPrice", QStringLiteral("800"));
    choose("addProductCategory", 1);
    type("addProductQuantity", QStringLiteral("20"));
    click("addProductSheetCreate");
    ASSERT_TRUE(awaitSent("POST", "Products/CreateProduct"));
    settle();
    EXPECT_EQ(errorsShown(), QStringList());

    // The shop keeps it: the products management lists it.
    while (root->navigator().topRoute() != main)
        back();
    selectTab(main, TabScreen::posProducts);
    click("managementProductsTile");
    ProductsManagementScreen* products = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        products = qobject_cast<ProductsManagementScreen*>(root->navigator().topRoute());
        return products && !products->isLoading() && !products->products().empty();
    }));
    const std::vector<ProductModel>& listed = products->products();
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [](const ProductModel& p) { return p.name == QStringLiteral("The vert"); }));
}

TEST_F(SampleBackendTest, ThePointOfSaleKeepsTheRegisterTheHistoryTheCatalogueAndTheAccount)
{
    signInToTheChooser();
    MainScreen* main = openModule("menuTile_pos");
    ASSERT_TRUE(main);

    // The register, from the history's band: opened with a count, a deposit and a withdrawal, a
    // sale, then closed; its summary sums them up.
    selectTab(main, TabScreen::saleHistory);
    click("cashRegisterOpen");
    click("cashCount_10000Plus");
    click("cashCountValidate");
    ASSERT_TRUE(awaitSent("POST", "CashRegisterSession/OpenSession"));
    for (const char* movement : {"cashRegisterDeposit", "cashRegisterWithdrawal"}) {
        const int before = sentCount("POST", "CashRegisterSession/AddTransaction");
        click(movement);
        type("cashMovementSheetAmount", QStringLiteral("2500"));
        click("cashMovementSheetValidate");
        ASSERT_TRUE(awaitSent("POST", "CashRegisterSession/AddTransaction", before)) << movement;
        settle();
        EXPECT_EQ(errorsShown(), QStringList()) << movement;
    }

    // A sale, then found by its reference in the history, opened and cancelled.
    selectTab(main, TabScreen::sellProducts);
    SellProductsScreen* screen = main->findChild<SellProductsScreen*>();
    ASSERT_TRUE(waitUntil([&] { return shown("sellingArea") && PosCatalogue::instance().products().size() == 8 && !screen->state().isLoading(); }));
    PosProductGridView* grid = screen->catalogue()->grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
    click("sellButton");
    click("paymentCash");
    ASSERT_TRUE(waitUntil([&] { return receivedCount(kSale) == 1; })) << received.toStdString();
    ASSERT_TRUE(waitUntil([&] { return screen->state().cartManager()->activeCart().products().empty(); }));
    // Found by the number its receipt printed: the reference the till gave the sale.
    ASSERT_TRUE(screen->state().lastSale().transaction() && !screen->state().lastSale().transaction()->reference.value_or(QString()).isEmpty());
    const QString receiptNumber = screen->state().lastSale().transaction()->reference.value_or(QString());
    selectTab(main, TabScreen::saleHistory);
    type("allSalesSearchField", receiptNumber);
    click("allSalesSearchButton");
    ASSERT_TRUE(awaitSent("GET", ("BeneficiaireTransaction/SearchSaleByReference/" + receiptNumber.toStdString()).c_str()));
    clickRow("allSalesList");
    click("saleDetailsCancelButton");
    ASSERT_TRUE(waitUntil([&] { return shown<QPlainTextEdit>("cancelSaleReason") != nullptr; }));
    QTest::keyClicks(shown<QPlainTextEdit>("cancelSaleReason"), QStringLiteral("Erreur de caisse"));
    click("cancelSaleYes");
    ASSERT_TRUE(awaitSent("POST", "BeneficiaireTransaction/CancelTransaction"));
    settle();
    EXPECT_EQ(errorsShown(), QStringList());
    while (!mainScreen() || root->navigator().topRoute() != mainScreen())
        back();
    selectTab(main, TabScreen::saleHistory);
    click("cashRegisterClose");
    type("closeSessionSheetAmount", QStringLiteral("10000"));
    click("closeSessionSheetValidate");
    ASSERT_TRUE(awaitSent("POST", "CashRegisterSession/CloseSession"));
    ASSERT_TRUE(waitUntil([&] { return shown("sessionSummaryDialog") != nullptr; }));
    QStringList summary;
    for (QLabel* label : shown("sessionSummaryDialog")->findChildren<QLabel*>())
        summary << label->text();
    EXPECT_TRUE(summary.contains(QString::fromUtf8("Dépôts : 2\u202F500\u00A0F\u00A0CFA"))
                && summary.contains(QString::fromUtf8("Retraits : 2\u202F500\u00A0F\u00A0CFA")))
        << "the deposit and the withdrawal:\n" << summary.join(QLatin1Char('\n')).toStdString();
    back();

    // The create tab: a category, a customer, a stock supply and a loyalty card handed over.
    selectTab(main, TabScreen::createItem);
    click("createCategoryCard");
    type("addCategoryCode", QStringLiteral("FRUITS"));
    type("addCategoryName", QStringLiteral("Fruits"));
    click("addCategorySheetCreate");
    ASSERT_TRUE(awaitSent("POST", "Category/CreateCategory"));
    settle();
    if (shown("addCategorySheet"))
        back();

    click("createCustomerCard");
    type("addCustomerLastName", QStringLiteral("Adjo"));
    type("addCustomerFirstName", QStringLiteral("Akossiwa"));
    type("addCustomerPhone", QStringLiteral("90000005"));
    click("addCustomerSheetCreate");
    ASSERT_TRUE(awaitSent("POST", "BeneficiaryCustomers/CreateBeneficiaryCustomer"));
    settle();
    if (shown("addCustomerSheet"))
        back();

    click("createSupplyCard");
    choose("supplyCategory");
    choose("supplyProduct");
    type("supplyQuantity", QStringLiteral("12"));
    click("supplySheetCreate");
    ASSERT_TRUE(awaitSent("POST", "Products/Supplying"));
    settle();
    if (shown("supplySheet"))
        back();

    click("createFidelityCardCard");
    choose("affiliateCardCard");
    choose("affiliateCardCustomer");
    click("affiliateCardSheetCreate");
    ASSERT_TRUE(awaitSent("POST", "Cards/AffiliationCard"));
    settle();
    if (shown("affiliateCardSheet"))
        back();
    EXPECT_EQ(errorsShown(), QStringList());

    // The manage tab: a product changed, by its reference.
    selectTab(main, TabScreen::posProducts);
    click("managementProductsTile");
    ProductsManagementScreen* products = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        products = qobject_cast<ProductsManagementScreen*>(root->navigator().topRoute());
        return products && !products->isLoading() && !products->products().empty();
    }));
    PosProductTileGrid* tiles = products->grid();
    const QRect cell = tiles->visualRect(tiles->model()->index(0, 0));
    QTest::mouseClick(tiles->viewport(), Qt::LeftButton, {}, PosProductTile::editBadge(PosProductTileDelegate::cardRect(cell)).center());
    EditProductScreen* editor = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        editor = qobject_cast<EditProductScreen*>(root->navigator().topRoute());
        return editor && editor->finishedLoads() == 3;
    }));
    type("editProductSellingPrice", QStringLiteral("1300"));
    click("editProductScreenSave");
    ASSERT_TRUE(awaitSent("PUT", "Products/UpdateProduct/REF-P-"));
    settle();
    EXPECT_EQ(errorsShown(), QStringList());
    while (root->navigator().topRoute() != root->navigator().currentPage() || !mainScreen())
        back();

    // The account: a payout asked for, the register's options switched, a terminal switched off.
    selectTab(main, TabScreen::account);
    click("reversalTile");
    click("newReversalButton");
    type("reversalAmountField", QStringLiteral("5000"));
    click("reversalValidateButton");
    ASSERT_TRUE(awaitSent("POST", "BeneficiarySales/BeneficiaryRequestsReversale"));
    settle();
    EXPECT_EQ(errorsShown(), QStringList());
    while (!mainScreen() || root->navigator().topRoute() != mainScreen())
        back();

    selectTab(main, TabScreen::account);
    click("automaticCashRegisterSwitch");
    ASSERT_TRUE(awaitSent("PUT", "Beneficiarys/UpdateIsAutomaticCashRegister"));
    click("doublePrintSwitch");
    ASSERT_TRUE(awaitSent("POST", "Beneficiarys/UpdatedAllowedDoublePrint"));
    settle();
    EXPECT_EQ(errorsShown(), QStringList());
}

TEST_F(SampleBackendTest, TheOrderDeskAcceptsRefusesReadiesAndHandsOverOrders)
{
    signInToTheChooser();
    MainScreen* main = openModule("menuTile_restaurant");
    ASSERT_TRUE(main);
    settle();
    const auto openTab = [&](int index) {
        ASSERT_TRUE(waitUntil([&] { return shown<QTabBar>("ordersTabBar") != nullptr; }));
        shown<QTabBar>("ordersTabBar")->setCurrentIndex(index);
        settle();
    };
    // The new order, accepted: the orders in progress come forward.
    clickRow("newOrdersTabList");
    click("acceptOrderButton");
    ASSERT_TRUE(awaitSent("POST", "BeneficiarySales/BeneficiaryAcceptOrder/CMD-1"));
    settle();
    EXPECT_EQ(errorsShown(), QStringList());
    // One of them readied, another refused while in progress, as the order's page offers it.
    openTab(2);
    clickRow("inProgressOrdersTabList");
    click("readyOrderButton");
    ASSERT_TRUE(awaitSent("POST", "BeneficiarySales/BeneficiaryOrderReady"));
    settle();
    EXPECT_EQ(errorsShown(), QStringList());
    while (mainScreen() == nullptr || root->navigator().topRoute() != root->navigator().currentPage())
        back();
    openTab(2);
    clickRow("inProgressOrdersTabList");
    click("rejectOrderButton");
    ASSERT_TRUE(awaitSent("POST", "BeneficiarySales/BeneficiaryRefuseOrder"));
    settle();
    EXPECT_EQ(errorsShown(), QStringList()) << "an order in progress may be refused";
    // The ready order handed over.
    openTab(3);
    clickRow("readyOrdersTabList");
    click("collectedOrderButton");
    ASSERT_TRUE(awaitSent("POST", "BeneficiarySales/BeneficiaryConfirmUserReceivedOrder"));
    settle();
    EXPECT_EQ(errorsShown(), QStringList());

    // A product no longer offered online, and the online point of sale paused.
    main = mainScreen();
    ASSERT_TRUE(main);
    selectTab(main, TabScreen::products);
    auto* products = main->findChild<ProductsScreen*>();
    ASSERT_TRUE(products);
    ASSERT_TRUE(waitUntil([&] { return products->productsTab()->model()->rowCount() > 0; }));
    QListView* list = products->productsTab()->listView();
    const QRect rect = list->visualRect(list->model()->index(0, 0)).adjusted(0, 0, 0, -ProductTileDelegate::kSpacing);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, ProductTile::switchRect(rect).center());
    ASSERT_TRUE(awaitSent("POST", "BeneficiarySales/MakeProductSellableOrNot"));
    selectTab(main, TabScreen::account);
    click("posStateButton");
    click("posPauseYesButton");
    ASSERT_TRUE(awaitSent("POST", "BeneficiarySales/MakePosInPauseOrNot"));
    settle();
    EXPECT_EQ(errorsShown(), QStringList());
}

TEST_F(SampleBackendTest, TicketingSellsATicketThatTheEntranceChecksIn)
{
    signInToTheChooser();
    MainScreen* main = openModule("menuTile_event");
    ASSERT_TRUE(main);
    settle();
    // One Standard ticket sold for cash.
    clickRow("eventList");
    ASSERT_TRUE(waitUntil([&] {
        auto* types = shown<QAbstractItemView>("ticketTypeList");
        return types && types->model()->rowCount() == 2;
    }));
    auto* types = shown<QAbstractItemView>("ticketTypeList");
    QTest::mouseClick(types->viewport(), Qt::LeftButton, {}, TicketCartTile::plusRect(types->visualRect(types->model()->index(0, 0))).center());
    click("sellTicketsButton");
    click("payByCashButton");
    ASSERT_TRUE(awaitSent("POST", "BeneficiarySales/PostSalesTicket"));
    settle();
    EXPECT_EQ(errorsShown(), QStringList());
    if (shown("closeResultPanelButton"))
        click("closeResultPanelButton");

    // A ticket sold before, checked in at the entrance by its printed code: valid once.
    selectTab(main, TabScreen::qrCodeScanner);
    type("ticketReferenceField", QString::fromLatin1(SampleShop::kSoldTicketCodes[0]));
    click("validateReferenceButton");
    ASSERT_TRUE(awaitSent("POST", "BeneficiarySales/ValidedEventTicket"));
    auto* scanner = main->findChild<QrCodeScannerScreen*>();
    ASSERT_TRUE(waitUntil([&] { return scanner && !scanner->isVerifying(); }));
    ASSERT_TRUE(waitUntil([&] {
        auto* said = shown<QLabel>("customSnackBarText");
        return said && said->text().contains(QStringLiteral("Ticket valide"));
    })) << whyNotSent().toStdString();
    settle();
    EXPECT_EQ(errorsShown(), QStringList());

    // The sales of tickets and one sale's tickets; the statistics.
    selectTab(main, TabScreen::ticketOrdersHistory);
    clickRow("ticketSalesList");
    ASSERT_TRUE(awaitSent("GET", "BeneficiarySales/GetBeneficiarySalesDetail"));
    settle();
    EXPECT_EQ(errorsShown(), QStringList());
}

TEST_F(SampleBackendTest, EveryModuleOfTheChooserShowsItsTabsWithoutAnErrorAndTheLogSaysOnlyWhatIsWrong)
{
    signInToTheChooser();
    for (const char* tile : {"menuTile_pos", "menuTile_restaurant", "menuTile_shopping", "menuTile_event", "menuTile_gaz"}) {
        tourModule(tile);
        backToTheChooser();
    }
    settle();
    // No warning: nothing is wrong with the sample shop. (Except the sound system's own line
    // where no sound server runs.)
    QStringList warnings = shipped->warnings();
    // (Except what the test machine lacks: a sound output, which a till does need, and the
    // offscreen platform's own lines.)
    warnings.removeIf([](const QString& line) {
        return line.contains(QStringLiteral("PulseAudio")) || line.startsWith(QStringLiteral("[AUDIO] no audio output"))
               || line.startsWith(QStringLiteral("This plugin does not support"));
    });
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    // No request's or session's content: not the session's token, nor a customer's phone number.
    const QString log = shipped->all();
    for (const char* secret : {"sample-shop-session", "+22890000003", "demo1234", "\"Password\""})
        EXPECT_FALSE(log.contains(QString::fromLatin1(secret))) << secret;
    // Nothing said again and again (a poll's lines, a screen's refresh).
    std::map<QString, int> counts;
    for (const QString& line : shipped->lines())
        ++counts[line];
    for (const auto& [line, count] : counts)
        EXPECT_LE(count, 5) << line.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("[WIN-RAW]")));
}
