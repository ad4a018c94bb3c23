// The sample shop's backend as scripts/run.sh starts it when no backend is configured: the
// program writes the settings that point at it, and the application, given those settings, signs
// in with the account the README names, opens the register and sells from the sample catalogue,
// and tours every module the chooser offers without an error.
#include "app/config/app_settings.h"
#include "app/presentation/components/pos_sell_product_tile.h"
#include "app/presentation/screens/catalogue/add_product_sheet.h"
#include "app/presentation/screens/selling/payment_dialog.h"
#include "app/presentation/screens/selling/sell_catalogue_panel.h"
#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/screens/shell/main_screen.h"
#include "app/presentation/screens/shell/main_tabs.h"
#include "app/utils/globals.h"

#include "app/presentation/components/custom_error_widget.h"

#include "support/register_owner.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/sample_shop.h"
#include "support/screenshots.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kLogin = QStringLiteral("POST https://tg.merchant-backend.test/api/authentication/Login");
const QString kSale = QStringLiteral("POST https://tg.merchant-backend.test/api/BeneficiaireTransaction/CreateTransaction");

class SampleBackendTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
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
    }
    void TearDown() override
    {
        root.reset();
        posProducts.clear();
        appliedTaxes.reset();
        program.terminate();
        program.waitForFinished();
        BackendTest::TearDown();
    }

    QString settingsFile() const { return folder.filePath(QStringLiteral("merchant.json")); }
    // How many requests of this kind ("METHOD address") the program has received.
    int receivedCount(const QString& request) const
    {
        return int(QString::fromUtf8(received).split(QLatin1Char('\n')).count(request));
    }

    template <typename T = QAbstractButton>
    T* find(const char* name)
    {
        return root->navigator().findChild<T*>(QString::fromLatin1(name));
    }
    bool shown(const char* name)
    {
        QWidget* widget = find<QWidget>(name);
        return widget && widget->isVisible();
    }
    void click(const char* name)
    {
        ASSERT_TRUE(waitUntil([&] { return shown(name); })) << name;
        QTest::mouseClick(find(name), Qt::LeftButton);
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
        ASSERT_TRUE(waitUntil([&] { return shown("passwordField"); }));
        QCoreApplication::processEvents();
        signIn(QString::fromLatin1(SampleShop::kLogin), QString::fromLatin1(SampleShop::kPassword));
        ASSERT_TRUE(waitUntil([&] { return shown("menuTile_pos"); })) << received.toStdString();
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
        for (const CustomErrorWidget* widget : root->navigator().findChildren<CustomErrorWidget*>())
            if (widget->isVisible())
                errors << QStringLiteral("error widget in ") + widget->parentWidget()->objectName();
        for (const QLabel* label : root->navigator().findChildren<QLabel*>())
            if (label->isVisible() && (label->text().contains(QStringLiteral("Something went wrong"))
                                       || label->text().contains(QStringLiteral("Une erreur est survenue"))))
                errors << label->objectName() + QStringLiteral(": ") + label->text();
        return errors;
    }
    // Opens every tab of the module's main screen and every tab of their tab bars.
    void tourModule(const char* tile)
    {
        click(tile);
        MainScreen* main = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            main = qobject_cast<MainScreen*>(root->navigator().currentPage());
            return main && main->isVisible();
        })) << tile;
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
        MainScreen* main = qobject_cast<MainScreen*>(root->navigator().currentPage());
        ASSERT_TRUE(main);
        main->selectTab(int(main->tabs().size()) - 1);
        click("menuSwitchButton");
        ASSERT_TRUE(waitUntil([&] { return shown("menuTile_pos"); }));
    }

    QTemporaryDir folder;
    QProcess program;
    QByteArray received;
    SimulatedNetwork network;
    std::unique_ptr<MyApp> root;
};

} // namespace

TEST_F(SampleBackendTest, TheReadmeAccountSignsInOpensTheRegisterAndSells)
{
    root = makeAppRoot(network);
    click("signInButton");
    ASSERT_TRUE(waitUntil([&] { return shown("passwordField"); }));
    QCoreApplication::processEvents();

    // Another password is refused, and the application stays on the sign-in screen.
    signIn(QString::fromLatin1(SampleShop::kLogin), QStringLiteral("not-the-password"));
    ASSERT_TRUE(waitUntil([&] { return receivedCount(kLogin) == 1; }));
    ASSERT_TRUE(waitUntil([&] { return shown("loginButton") && find("loginButton")->isEnabled(); }));
    EXPECT_FALSE(currentAuth.has_value() && currentAuth->token);
    EXPECT_FALSE(find("menuTile_pos"));

    // The README's account reaches the module chooser, then the point of sale.
    signIn(QString::fromLatin1(SampleShop::kLogin), QString::fromLatin1(SampleShop::kPassword));
    ASSERT_TRUE(waitUntil([&] { return shown("menuTile_pos"); })) << received.toStdString();
    saveScreenshots(*root, QStringLiteral("sample_shop_chooser"));
    click("menuTile_pos");
    MainScreen* main = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        main = qobject_cast<MainScreen*>(root->navigator().currentPage());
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
    ASSERT_TRUE(waitUntil([&] { return shown("sellingArea") && posProducts.size() == 8 && !screen->state()._isLoading; }))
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
    ASSERT_TRUE(waitUntil([&] { return screen->state()._cartManager->activeCart().products().empty(); }));

    // "Ajouter un produit" on the create tab, as the merchant reaches it: the form opens, with the
    // shop's categories and its piece unit chosen.
    int createTab = -1;
    for (int i = 0; i < int(main->tabs().size()); ++i)
        if (main->tabs()[size_t(i)].screen == TabScreen::createItem)
            createTab = i;
    ASSERT_GE(createTab, 0);
    main->selectTab(createTab);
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
}

TEST_F(SampleBackendTest, EveryModuleOfTheChooserShowsItsTabsWithoutAnError)
{
    logs->clear();
    signInToTheChooser();
    for (const char* tile : {"menuTile_pos", "menuTile_restaurant", "menuTile_shopping", "menuTile_event", "menuTile_gaz"}) {
        tourModule(tile);
        backToTheChooser();
    }
    settle();
    // Every request had its route.
    const QStringList requests = QString::fromUtf8(received).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(requests.filter(QStringLiteral("(no route)")).isEmpty()) << received.toStdString();
    // And the application logged no error.
    const QRegularExpression error(QStringLiteral("error|erreur|refused|exception|failed|échec|not a JSON"),
                                   QRegularExpression::CaseInsensitiveOption);
    QStringList errorLines = logs->lines().filter(error);
    // (Except the new order's alert and the order poll asking the handheld terminal's native side
    // to wake the screen and to run as a service: on a desktop nothing answers that channel, and
    // each failure is logged as it is; and the sound system's own line where no sound server runs.)
    errorLines.removeIf([](const QString& line) {
        return line.contains(QStringLiteral("on channel merchant/wake"))
               || line.startsWith(QStringLiteral("PulseAudioService: pa_context_connect() failed"));
    });
    EXPECT_TRUE(errorLines.isEmpty()) << errorLines.join(QLatin1Char('\n')).toStdString();
}
