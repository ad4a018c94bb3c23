/*
 * Builds the main screen as a page of an application root, with scripted backend replies and a
 * simulated network, then drives it through clicks, keys and signals and checks what the merchant
 * sees. SetUp puts the session, installed version and settings reply in a known state. A test
 * changes these first and then builds the screen, because the tabs and the version check depend on
 * them at opening. Results arrive asynchronously, so checks mostly wait for a condition before
 * reading texts, depths or recorded requests. Update tests pass in a probe that replaces signature
 * checking and process starting, so no installer runs.
 */
#include "app/presentation/screens/shell/main_screen.h"

#include "app/config/app_settings.h"
#include "app/data/requests/account_requests.h"
#include "app/data/writes/cart_sale_write.h"
#include "app/data/writes/offline_sale_write.h"
#include "app/data/writes/payout_write.h"
#include "app/data/writes/product_edit_write.h"
#include "app/data/writes/stock_supply_write.h"
#include "app/data/writes/unsettled_write_checker.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/unsettled_write_prompts.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/screen_routes.h"
#include "app/presentation/screens/shell/tab_placeholder.h"
#include "app/presentation/screens/shell/update_card.h"
#include "app/presentation/screens/shell/windows_sidebar.h"
#include "app/main/root_registry.h"
#include "app/presentation/state/cash_register_session_provider.h"
#include "app/utils/globals.h"
#include "app/utils/unawaited.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/screenshots.h"
#include "support/wait_until.h"
#include "app/data/signed_in_session.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <algorithm>
#include <QToolButton>

namespace {

// These addresses do two jobs: they script the reply to a route and they pick that route out of
// the recorded requests, so both uses must have the same text.
const QString kSettingsAddress = QStringLiteral("https://tg.merchant-backend.test/api/setting/GetAllSettings");
const QString kBalanceAddress = QStringLiteral("https://tg.merchant-backend.test/api/BeneficiarySales/BeneficiaryBalances");
const QString kCurrentSessionAddress = QStringLiteral("https://tg.merchant-backend.test/api/CashRegisterSession/GetCurrentSession");
const QString kInstallerHost = QStringLiteral("https://downloads.merchant-services.test");
// One text covers several causes: a failed verification, a server error, an empty body and a plain
// http link all end in this message.
const QString kFailedDownload = QStringLiteral("Echec du telechargement de la mise a jour Windows.");

// The values go into the JSON without escaping, so neither may hold a quote or a backslash. Both
// are passed to one arg call, which substitutes in a single pass: a link containing "%20" or "%5C"
// is kept as it is and not taken for another placeholder.
QByteArray setting(const QString& name, const QString& value)
{
    return QStringLiteral(R"({"id":1,"name":"%1","value":"%2"})").arg(name, value).toUtf8();
}

// A session of a terminal user; fields is JSON text of the fields to add ("" for none).
ResultModel session(const QString& fields = {})
{
    // The separating comma is added here, so fields must be bare members without braces or a
    // leading comma, for example "tpeRole":"Manager". A field given twice would leave two members
    // of the same name in the object.
    const QString text = QStringLiteral(R"({"isSuccess":true,"token":"tok-SECRET-main","beneficiaryId":"B-7",)"
                                        R"("beneficiaryName":"Boutique Awa","firstName":"awa","lastName":"Koffi")")
                       + (fields.isEmpty() ? QString() : QStringLiteral(",") + fields) + QStringLiteral("}");
    return ResultModel::fromJson(text);
}

// The names keep the tab order, so comparing the list with an expected one checks the order as
// well as the presence of each tab.
QStringList screenNames(const MainScreen& screen)
{
    QStringList names;
    for (const MainTab& tab : screen.tabs())
        names << tabScreenName(tab.screen);
    return names;
}

// An empty result means that the current message is not a snack bar message or that there is none,
// since the cast yields null in both cases. Tests can therefore poll it until a text appears.
QString shownMessage(RootView& root)
{
    auto* bar = qobject_cast<SnackBarMessage*>(root.navigator().messages().current());
    return bar ? bar->text() : QString();
}

// The installer's OS side as a test sees it: what was verified and started.
struct InstallerProbe {
    // Trusted by default, so a test that says nothing about the verdict lets a downloaded file go
    // on to the start step.
    platform::SignatureVerdict verdict = platform::SignatureVerdict::trusted;
    QStringList verified;
    QStringList started;
    QStringList publishers;

    // Both callbacks keep a pointer to this probe, so it must stay alive and in place for as long
    // as the installer may call them. The verdict is read at the moment of the call, so it can
    // still be changed after platform() has returned.
    WindowsUpdateInstaller::Platform platform()
    {
        return {[this](const QString& path, const QString& publisher) {
                    verified << path;
                    publishers << publisher;
                    return verdict;
                },
                [this](const QString& path) {
                    started << path;
                    return true;
                }};
    }
};

class MainScreenTest : public BackendTest {
protected:
    // These values are set before each test so that the outcome does not depend on which test ran
    // earlier. Version 1.0.5 is the baseline that the announced versions are compared with.
    void SetUp() override
    {
        BackendTest::SetUp();
        isAuth = false;
        installedVersion = QStringLiteral("1.0.5");
        updateAvailable = false;
        SignedInSession::instance().replace(session());
        // An empty settings list announces no version, so no update card covers the screen unless
        // a test calls announceUpdate.
        backend->on("GET", kSettingsAddress).reply(200, "[]");
        // The selling tab reads its catalogue: an empty one, so that it has nothing to say.
        backend->on("GET", QStringLiteral("https://tg.merchant-backend.test/api/Products/GetAllProducts")).reply(200, "[]");
    }
    void TearDown() override
    {
        updateAvailable = false;
        BackendTest::TearDown();
    }

    // The main screen of module as the only page of a shown root (made first, as in the
    // application), once its version check is over.
    MainScreen* open(BeneficiaryType module, std::optional<WindowsUpdateInstaller::Platform> installer = {})
    {
        // The previous root goes first, so two roots never exist side by side. Pointers to a
        // screen from an earlier call are dead from here on.
        root.reset();
        root = makeAppRoot(network);
        // Without an installer the screen is built with its own default platform; with one, the
        // given callbacks decide on verification and starting.
        auto* screen = installer ? new MainScreen(appOwners(), module, *installer) : new MainScreen(appOwners(), module);
        // The navigator takes over the screen and destroys it with the page, so the returned
        // pointer is only for looking and must not be deleted by the test.
        root->navigator().pushAndRemoveAll(screen);
        // The update card depends on this check, so its presence or absence can be tested once the
        // wait is over. EXPECT is used because ASSERT needs a function returning void, so a
        // timeout is reported but the screen is still returned.
        EXPECT_TRUE(waitUntil([&] { return screen->versionChecked(); }));
        return screen;
    }

    // Replaces the settings reply from SetUp. It must come before open, because the version check
    // runs while the screen opens.
    void announceUpdate(const QString& version, const QString& link)
    {
        backend->on("GET", kSettingsAddress)
            .reply(200, "[" + setting(QStringLiteral("MarchandAppWindowsVersion"), version) + ","
                            + setting(QStringLiteral("MarchandAppWindowsVersionLink"), link) + "]");
    }

    // Declared before root because root is built on it: members are destroyed in reverse order, so
    // the network outlives the root that uses it.
    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
    StandInLoginRoutes loginRoutes;
};

} // namespace

// Each case pairs a module and session fields with the expected tabs. For a cashier the first tab
// depends on the mode: CashierScreen when it is on, SellProductsScreen when it is off.
TEST_F(MainScreenTest, EachModuleShowsItsTabsWithTheAccountTabLast)
{
    // With this role and these rights the CreateItemScreen tab disappears, leaving four tabs
    // instead of five and moving the account tab from index 4 to index 3.
    const QString noCreateRights = QStringLiteral(R"("tpeRole":"Vendeur","permissions":["MOB.Sale.Customer"],"erpModules":["POS"])");
    struct Case {
        BeneficiaryType module;
        QString fields;
        QStringList screens;
        QString firstLabel;
    } cases[] = {
        {BeneficiaryType::pos, QStringLiteral(R"("tpeRole":"caissier","isCashierMode":true)"),
         {"CashierScreen", "CreateItemScreen", "PosProductsScreen", "SaleHistoryScreen", "AccountScreen"}, "Encaisser"},
        {BeneficiaryType::pos, QStringLiteral(R"("tpeRole":"caissier","isCashierMode":false)"),
         {"SellProductsScreen", "CreateItemScreen", "PosProductsScreen", "SaleHistoryScreen", "AccountScreen"}, "Vendre"},
        {BeneficiaryType::pos, noCreateRights, {"SellProductsScreen", "PosProductsScreen", "SaleHistoryScreen", "AccountScreen"}, "Vendre"},
        {BeneficiaryType::event, {}, {"SellTicketsScreen", "QrCodeScannerScreen", "TicketOrdersHistoryScreen", "StatisticsScreen", "AccountScreen"}, "Vendre"},
        {BeneficiaryType::gaz, {}, {"OrdersScreen", "ProductsScreen", "AccountScreen"}, "Commandes"},
        {BeneficiaryType::restaurant, {}, {"OrdersScreen", "ProductsScreen", "AccountScreen"}, "Commandes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(enumName(c.module).toStdString() + " " + c.fields.toStdString());
        // The session is replaced before the screen is built, so the tabs are worked out from the
        // fields of this case.
        SignedInSession::instance().replace(session(c.fields));
        MainScreen* screen = open(c.module);
        EXPECT_EQ(screenNames(*screen), c.screens);
        const QList<SidebarEntry*> entries = screen->sidebar()->entries();
        // Five tabs give four entries and account index 4; three tabs give two entries and index
        // 2. The test stops here on a mismatch, so first() below is not called on an empty list.
        ASSERT_EQ(entries.size(), c.screens.size() - 1) << "the account tab is reached through the tile";
        EXPECT_EQ(entries.first()->text(), c.firstLabel);
        EXPECT_EQ(screen->sidebar()->accountIndex(), c.screens.size() - 1);
        // The first tab shows its screen, or its placeholder until that screen exists.
        QString firstName = c.screens.first();
        // A tab's object name is its screen name with a small first letter: CashierScreen becomes
        // cashierScreen.
        firstName[0] = firstName[0].toLower();
        EXPECT_EQ(screen->currentTab()->objectName(), firstName);
        if (auto* placeholder = qobject_cast<TabPlaceholder*>(screen->currentTab())) {
            EXPECT_EQ(placeholder->title(), c.firstLabel);
        }
    }
}

// The ticket-selling and statistics tabs show the same events: opening the module reads them once.
TEST_F(MainScreenTest, TheTicketingModuleReadsItsEventsOnceAsItOpens)
{
    const QString events = QStringLiteral("https://tg.merchant-backend.test/api/BeneficiarySales/GetBeneficiaryEvents");
    backend->on("GET", events).reply(200, R"([{"id":"E-1","name":"Concert","imagesUrls":[],"eventHour":"20:00"}])");
    MainScreen* screen = open(BeneficiaryType::event);
    // False while the view does not exist yet, so it can be polled during opening. One row matches
    // the single event in the scripted reply.
    const auto listed = [&](const char* list) {
        auto* view = screen->findChild<QListView*>(QString::fromLatin1(list));
        return view && view->model()->rowCount() == 1;
    };
    ASSERT_TRUE(waitUntil([&] { return listed("eventList") && listed("statisticsEventList"); }));
    // Gives work that is already queued a chance to send a second request before the count is
    // taken; otherwise a duplicate could slip past.
    QCoreApplication::processEvents();
    EXPECT_EQ(std::count_if(backend->requests().begin(), backend->requests().end(),
                            [&](const RecordedRequest& r) { return r.address == events; }),
              1);
}

TEST_F(MainScreenTest, ATabKeepsItsStateWhileAnotherIsShownAndTheSidebarCollapses)
{
    MainScreen* screen = open(BeneficiaryType::pos);
    QWidget* first = screen->currentTab();
    // This field is a child of the first tab and stands for unfinished input. It lives exactly as
    // long as that widget, so finding its text again later shows that the tab was hidden and not
    // rebuilt.
    auto* typed = new QLineEdit(first);
    typed->setText(QStringLiteral("panier en cours"));

    // Returns a running total, so a reload shows up as growth over an earlier reading and the
    // loads made during opening do not matter.
    const auto sessionLoads = [&] {
        return std::count_if(backend->requests().begin(), backend->requests().end(),
                             [](const RecordedRequest& r) { return r.address == kCurrentSessionAddress; });
    };
    // The holder's first load, which the selling screen follows (one load at a time).
    // (A load asked while one runs joins it: each press comes once the load before has ended.)
    CashRegisterSessionProvider& sessions = root->registry().get<CashRegisterSessionProvider>();
    ASSERT_TRUE(waitUntil([&] { return sessionLoads() >= 1 && !sessions.isLoading(); }));
    const auto loadsBefore = sessionLoads();
    QTest::mouseClick(screen->sidebar()->entries().at(2), Qt::LeftButton);
    EXPECT_EQ(screen->selectedIndex(), 2);
    EXPECT_TRUE(waitUntil([&] { return sessionLoads() > loadsBefore; })) << "selecting reloads the cash-register session";
    ASSERT_TRUE(waitUntil([&] { return !sessions.isLoading(); }));
    const auto loadsThen = sessionLoads();
    QTest::mouseClick(screen->sidebar()->entries().at(2), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return sessionLoads() > loadsThen; })) << "also when the entry was already selected";
    EXPECT_EQ(screen->currentTab()->objectName(), QStringLiteral("posProductsScreen"));
    // The first tab is hidden but still exists, which is what makes the return to the same pointer
    // below possible.
    EXPECT_FALSE(first->isVisible());
    QTest::mouseClick(screen->sidebar()->accountTile(), Qt::LeftButton);
    EXPECT_EQ(screen->currentTab()->objectName(), QStringLiteral("accountScreen"));
    QTest::mouseClick(screen->sidebar()->entries().at(0), Qt::LeftButton);
    EXPECT_EQ(screen->currentTab(), first) << "the same screen, not a new one";
    EXPECT_EQ(typed->text(), QStringLiteral("panier en cours"));

    // The account tile: the first name's initial, the full name, the merchant.
    SidebarAccountTile* tile = screen->sidebar()->accountTile();
    EXPECT_EQ(tile->avatarLetter(), QStringLiteral("A"));
    EXPECT_EQ(tile->fullName(), QStringLiteral("awa Koffi"));
    EXPECT_EQ(tile->merchantName(), QStringLiteral("Boutique Awa"));

    auto* collapse = screen->sidebar()->findChild<QToolButton*>(QStringLiteral("sidebarCollapseButton"));
    EXPECT_EQ(collapse->toolTip(), QStringLiteral("Réduire"));
    QTest::mouseClick(collapse, Qt::LeftButton);
    EXPECT_TRUE(screen->isSidebarCollapsed());
    EXPECT_EQ(collapse->toolTip(), QStringLiteral("Développer"));
    // The width is waited for, because the collapsed state is already reported while the sidebar
    // may still be on its way to its final width.
    EXPECT_TRUE(waitUntil([&] { return screen->sidebar()->width() == WindowsSidebar::kCollapsedWidth; }));
    EXPECT_EQ(screen->sidebar()->entries().at(1)->toolTip(), screen->sidebar()->entries().at(1)->text())
        << "collapsed, the label becomes the tooltip";
    EXPECT_EQ(tile->toolTip(), QStringLiteral("awa Koffi"));
}

TEST_F(MainScreenTest, A401OpensTheSignInOverThePagesAndASessionRenewedThereLeadsBackToThem)
{
    MainScreen* screen = open(BeneficiaryType::pos);
    // A page opened above the main screen is where the merchant was.
    auto* above = new QWidget;
    root->navigator().push(above);
    ASSERT_EQ(root->navigator().depth(), 2);
    // Becomes null when the screen is destroyed, which lets the test tell a screen kept beneath
    // the sign-in from one that was taken away.
    QPointer<MainScreen> watched(screen);
    // The balance the main screen asks for when it opens is answered before the backend turns
    // to 401 (with the selling tab's catalogue requests it may still be on its way).
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(backend->requests().begin(), backend->requests().end(),
                           [](const RecordedRequest& r) { return r.address == kBalanceAddress; });
    }));
    // A recorded request shows that the call was sent, not that its reply was handled. The short
    // pause lets the reply arrive, so the screen's own call is not mixed up with the refused one
    // below.
    QTest::qWait(50);

    backend->on("GET", kBalanceAddress).reply(401, "{}");
    // Runs the event loop until the request ends. The call is made from outside the screen, so the
    // sign-in opens through the shared unauthorized signal and not through a reply the screen was
    // waiting for.
    QCoro::waitFor(AccountRequests::accountBalanceRequest());

    ASSERT_TRUE(waitUntil([&] { return root->navigator().currentPage()->objectName() == "loginScreen"; }));
    // The main screen, the page above it and the sign-in make three.
    EXPECT_EQ(root->navigator().depth(), 3) << "the pages stay beneath the sign-in";
    EXPECT_FALSE(unauthorized().value()) << "the screen lowers the signal when it reacts";
    EXPECT_EQ(shownMessage(*root), QStringLiteral("Votre session a expiré. Reconnectez-vous pour continuer."));

    // The same user signed in again: the sign-in leaves, the merchant is where they were.
    root->navigator().pop(QString::fromLatin1(ScreenRoutes::sessionRenewed));
    ASSERT_TRUE(waitUntil([&] { return shownMessage(*root) == QStringLiteral("Votre session a été renouvelée."); }));
    EXPECT_EQ(root->navigator().currentPage(), above);
    ASSERT_FALSE(watched.isNull());

    // The next refusal opens the sign-in again; another user's sign-in takes every page away.
    backend->on("GET", kBalanceAddress).reply(401, "{}");
    // A second refusal in the same screen's life checks that the signal works again after it was
    // lowered and after the first sign-in was closed.
    QCoro::waitFor(AccountRequests::accountBalanceRequest());
    ASSERT_TRUE(waitUntil([&] { return root->navigator().currentPage()->objectName() == "loginScreen"; }));
    auto* otherUsersStart = new QWidget;
    // Clears the stack as another user's sign-in would, without the sessionRenewed result that led
    // back to the old pages.
    root->navigator().pushAndRemoveAll(otherUsersStart);
    // Waited for because a removed page may be deleted on a later turn of the event loop.
    EXPECT_TRUE(waitUntil([&] { return watched.isNull(); }));
    EXPECT_EQ(root->navigator().depth(), 1);
}

TEST_F(MainScreenTest, TheSignalAlreadyRaisedWhenTheScreenOpensAlsoLeadsToSignIn)
{
    // The root is made by hand instead of through open, because the signal has to be raised after
    // the root exists and before the screen does. The screen then sees no change of value and must
    // read the current one.
    root = makeAppRoot(network);
    unauthorized().setValue(true);
    root->navigator().pushAndRemoveAll(new MainScreen(appOwners(), BeneficiaryType::gaz));
    ASSERT_TRUE(waitUntil([&] { return root->navigator().currentPage()->objectName() == "loginScreen"; }));
    // The main screen stays beneath the sign-in, so the depth is two.
    EXPECT_EQ(root->navigator().depth(), 2);
    EXPECT_FALSE(unauthorized().value());
}

TEST_F(MainScreenTest, LosingTheConnectionShowsTheBannerAndGettingItBackHidesIt)
{
    MainScreen* screen = open(BeneficiaryType::shopping);
    EXPECT_FALSE(screen->isBannerShown());

    // The second round checks that the banner can come back after it has been hidden once.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        network.setOnline(false);
        ASSERT_TRUE(waitUntil([&] { return screen->isBannerShown(); }));
        EXPECT_EQ(screen->connectionBanner()->text(),
                  QStringLiteral("Nous n'avons pas pu accéder au serveur. Vérifiez votre accès à inernet puis réessayer."));
        EXPECT_EQ(screen->connectionBanner()->y(), MainScreen::kBannerTop);
        EXPECT_EQ(screen->connectionBanner()->width(), screen->width());

        network.setOnline(true);
        ASSERT_TRUE(waitUntil([&] { return !screen->isBannerShown(); }));
        EXPECT_EQ(screen->connectionBanner()->offset(), QPointF(1.0, 0.0)) << "parked out of sight";
    }
}

TEST_F(MainScreenTest, ANewerVersionAnnouncedByTheSettingsCoversTheScreenWithTheCard)
{
    struct Case {
        const char* server;
        bool card;
    } cases[] = {{"1.0.6", true}, {"1.0.5", false}, {"1.0.4", false}, {"1.0.5.1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        announceUpdate(QString::fromLatin1(c.server), kInstallerHost + QStringLiteral("/setup.exe"));
        MainScreen* screen = open(BeneficiaryType::pos);
        // Checks both directions at once and stops on a mismatch, so the card is not dereferenced
        // below when it is missing.
        ASSERT_EQ(screen->updateCard() != nullptr, c.card);
        if (c.card) {
            EXPECT_EQ(screen->updateCard()->geometry(), screen->rect()) << "the whole window";
            EXPECT_EQ(screen->updateCard()->updateButton()->text(), QStringLiteral("Mettre à jour"));
        }
    }
}

TEST_F(MainScreenTest, AnInstallerThatFailsVerificationShowsTheFailureAndStartsNothing)
{
    announceUpdate(QStringLiteral("9.0.0"), kInstallerHost + QStringLiteral("/releases/Setup-9.0.0.EXE"));
    backend->on("GET", kInstallerHost + QStringLiteral("/releases/Setup-9.0.0.EXE")).reply(200, "MZ fake installer", "application/octet-stream");
    // Works on a copy of the current settings, so the publisher changes and the other values stay
    // as they were.
    AppSettings settings = AppSettings::current();
    settings.installerPublisher = QStringLiteral("Merchant Software SARL");
    AppSettings::setCurrent(settings);

    // A check that could not be made counts the same as one that failed: in both cases nothing is
    // started.
    for (const auto verdict : {platform::SignatureVerdict::rejected, platform::SignatureVerdict::unavailable}) {
        SCOPED_TRACE(int(verdict));
        InstallerProbe probe;
        probe.verdict = verdict;
        MainScreen* screen = open(BeneficiaryType::pos, probe.platform());
        ASSERT_NE(screen->updateCard(), nullptr);
        QTest::mouseClick(screen->updateCard()->updateButton(), Qt::LeftButton);
        // Read right after the click, before the event loop gets to handle a reply, so the loader
        // has to be up as soon as the button is pressed.
        EXPECT_TRUE(screen->isDownloadingUpdate()) << "the loader covers the screen";
        ASSERT_TRUE(waitUntil([&] { return !screen->isDownloadingUpdate(); }));

        EXPECT_EQ(shownMessage(*root), kFailedDownload);
        // Exactly one file was checked. The test stops otherwise, because its path is needed below
        // to look for the file on disk.
        ASSERT_EQ(probe.verified.size(), 1);
        EXPECT_EQ(probe.publishers, QStringList{QStringLiteral("Merchant Software SARL")});
        EXPECT_TRUE(probe.started.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(probe.verified.first())) << "the rejected file is deleted";
        EXPECT_NE(screen->updateCard(), nullptr) << "the card stays";
    }
}

TEST_F(MainScreenTest, OnThisSystemNoInstallerCanBeVerifiedSoNoneIsStarted)
{
    announceUpdate(QStringLiteral("9.0.0"), kInstallerHost + QStringLiteral("/setup.exe"));
    backend->on("GET", kInstallerHost + QStringLiteral("/setup.exe")).reply(200, "MZ fake installer", "application/octet-stream");
    // No probe is passed, so the default verification takes part. The expected failure holds on
    // systems where that check cannot confirm a signature.
    MainScreen* screen = open(BeneficiaryType::pos); // the platform's own check
    QTest::mouseClick(screen->updateCard()->updateButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !screen->isDownloadingUpdate(); }));
    EXPECT_EQ(shownMessage(*root), kFailedDownload);
}

TEST_F(MainScreenTest, DownloadFailuresAndAMissingLinkShowTheirMessages)
{
    // Four ways to fail before verification: no link, a server error, a successful reply with an
    // empty body, and a link without https. The text "http-plain" is a marker for the last one and
    // not a path.
    struct Case {
        const char* link;
        int status;
        QByteArray body;
        QString message;
    } cases[] = {
        {"", 200, "x", QStringLiteral("Lien de mise a jour Windows introuvable.")},
        {"/setup.exe", 500, "down", kFailedDownload},
        {"/setup.exe", 200, "", kFailedDownload},
        {"http-plain", 200, "MZ", kFailedDownload},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const QString link = QString::fromLatin1(c.link) == QLatin1String("http-plain") ? QStringLiteral("http://downloads.merchant-services.test/setup.exe")
                           : QString::fromLatin1(c.link).isEmpty()                      ? QString()
                                                                                         : kInstallerHost + QString::fromLatin1(c.link);
        announceUpdate(QStringLiteral("9.0.0"), link);
        // The plain http link also gets a good reply with a body, so its failure comes from the
        // link being refused and not from a missing answer.
        if (!link.isEmpty())
            backend->on("GET", link).reply(c.status, c.body, "application/octet-stream");
        InstallerProbe probe;
        MainScreen* screen = open(BeneficiaryType::pos, probe.platform());
        QTest::mouseClick(screen->updateCard()->updateButton(), Qt::LeftButton);
        // Both conditions are needed: with no link there may be no download to wait for, so "not
        // downloading" can be true before the message has appeared.
        ASSERT_TRUE(waitUntil([&] { return !screen->isDownloadingUpdate() && !shownMessage(*root).isEmpty(); }));
        EXPECT_EQ(shownMessage(*root), c.message);
        // The probe would have trusted the file, so an empty list shows that the process stopped
        // before verification.
        EXPECT_TRUE(probe.verified.isEmpty());
        EXPECT_TRUE(probe.started.isEmpty());
    }
}

TEST_F(MainScreenTest, AVerifiedInstallerIsSavedInAPrivateFolderUnderASafeNameAndStarted)
{
    // The saved name comes from the decoded last part of the link. "merchant%20setup.exe" keeps
    // its space, while a name with a backslash, "&", "|", ";" or "$(" is replaced by
    // merchant_update. The extension survives the replacement, so evil.msi becomes
    // merchant_update.msi, and "download", which has no installer extension, gets .exe.
    struct Case {
        const char* segment; // as it stands in the link
        const char* savedAs;
    } cases[] = {
        {"Setup-2.1.MSI", "Setup-2.1.MSI"},
        {"merchant%20setup.exe", "merchant setup.exe"},
        {"download?id=4", "merchant_update.exe"},
        {"..%5C..%5Cevil.exe", "merchant_update.exe"},
        {"..%5C..%5Cevil.msi", "merchant_update.msi"},
        {"a%26calc.exe", "merchant_update.exe"},
        {"x%7Cy%3B%24(z).exe", "merchant_update.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segment);
        // The segment goes in still percent-encoded, so decoding is left to the code under test.
        const QString link = kInstallerHost + QStringLiteral("/files/") + QString::fromLatin1(c.segment);
        announceUpdate(QStringLiteral("9.0.0"), link);
        backend->on("GET", link).reply(200, "MZ verified installer", "application/octet-stream");
        InstallerProbe probe;
        MainScreen* screen = open(BeneficiaryType::pos, probe.platform());
        QTest::mouseClick(screen->updateCard()->updateButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !screen->isDownloadingUpdate(); }));

        ASSERT_EQ(probe.started.size(), 1);
        const QFileInfo saved(probe.started.first());
        EXPECT_EQ(probe.verified, probe.started) << "the started file is the verified one";
        EXPECT_EQ(saved.fileName(), QString::fromUtf8(c.savedAs));
        // The canonical path is used because the temporary folder may be reached through a
        // symbolic link, and then the plain path would not match.
        EXPECT_TRUE(saved.absolutePath().startsWith(QDir(QDir::tempPath()).canonicalPath() + QStringLiteral("/merchant-update-")));
        // Hidden files are listed too, so a leftover partial download would be noticed.
        EXPECT_EQ(saved.dir().entryList(QDir::Files | QDir::Hidden), QStringList{saved.fileName()}) << "nothing else written";
        EXPECT_EQ(saved.dir().entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 0);
        QFile file(saved.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("MZ verified installer"));
        // The mask picks reading and writing by others and reading by the group. The result must
        // be empty, meaning that none of the three is granted.
        EXPECT_EQ(QFile::permissions(saved.absolutePath()) & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup),
                  QFileDevice::Permissions()) << "a folder of the user's own";
        // (The selling tab's own message about its catalogue may come first: this one is waited for.)
        EXPECT_TRUE(waitUntil([&] { return shownMessage(*root) == QStringLiteral("Mettre à jour lancee. Suivez les etapes de l'installateur."); }))
            << shownMessage(*root).toStdString();
        // A started installer stays on disk, unlike a rejected one, so the test removes the folder
        // itself.
        QDir(saved.absolutePath()).removeRecursively();
    }
    // The folders sit directly in the temporary directory, so a name that climbed one level up
    // would have left its file here.
    EXPECT_FALSE(QFileInfo::exists(QDir::temp().filePath(QStringLiteral("evil.exe"))));
}

TEST_F(MainScreenTest, ScreenshotsOfTheShellWithTheSidebarOpenAndCollapsed)
{
    SignedInSession::instance().replace(session(QStringLiteral(R"("tpeRole":"Manager")")));
    MainScreen* screen = open(BeneficiaryType::pos);
    const QDir folder(screenshotFolder());
    EXPECT_TRUE(root->grab().save(folder.filePath(QStringLiteral("main_shell_sidebar_open.png"))));
    screen->toggleSidebar();
    // Waits for the final width, so the picture does not catch the sidebar halfway.
    ASSERT_TRUE(waitUntil([&] { return screen->sidebar()->width() == WindowsSidebar::kCollapsedWidth; }));
    QTest::mouseClick(screen->sidebar()->entries().at(3), Qt::LeftButton);
    EXPECT_TRUE(root->grab().save(folder.filePath(QStringLiteral("main_shell_sidebar_collapsed.png"))));

    announceUpdate(QStringLiteral("9.0.0"), kInstallerHost + QStringLiteral("/setup.exe"));
    // Replaces the root, so screen is no longer valid below and the next pictures come from the
    // new root.
    open(BeneficiaryType::event);
    EXPECT_TRUE(root->grab().save(folder.filePath(QStringLiteral("main_shell_update_card.png"))));
    saveScreenshots(*root, QStringLiteral("update_card"));
}

TEST_F(MainScreenTest, AMessageShowsAboveADialogAndLeavesTheAccountTileWhenItsTimeIsUp)
{
    using namespace std::chrono_literals;
    MainScreen* screen = open(BeneficiaryType::pos);
    auto* dialog = new AlertDialogBox(QStringLiteral("Panier"), QStringLiteral("Supprimer ce panier ?"));
    // The result of the modal arrives when the dialog closes, so waiting for it here would hold up
    // the test while the dialog has to stay open.
    unawaited(root->navigator().showModal(dialog, RouteKind::dialog));
    // The short duration lets the test see the bar leave by itself without a long wait.
    snackBar(screen, QStringLiteral("Vente enregistrée"), {.duration = 300ms});
    QPointer<SnackBarBase> bar = root->navigator().messages().current();
    ASSERT_TRUE(bar);
    QWidget* barrier = dialog->parentWidget();
    // Qt keeps sibling widgets in stacking order in this list, and raising one moves it to the
    // end, so a higher index means nearer to the front.
    const QList<QObject*> layers = root->navigator().children();
    EXPECT_GT(layers.indexOf(bar.data()), layers.indexOf(barrier)) << "above the dialog's dim layer";
    root->navigator().popRoute(dialog);

    // The bar leaves the account tile at the bottom of the sidebar clear, and goes when its time
    // is up.
    QWidget* tile = screen->sidebar()->accountTile();
    // Mapped to the navigator's coordinates, the same ones placement works in, so the two
    // rectangles can be compared.
    const QRect tileArea(tile->mapTo(&root->navigator(), QPoint()), tile->size());
    EXPECT_FALSE(bar->placement(root->navigator().rect()).intersects(tileArea));
    EXPECT_TRUE(waitUntil([&] { return bar.isNull(); }));
    // Deferred deletions normally wait for a return to the event loop. Carrying them out now, for
    // whatever object they concern, keeps a widget that is about to go from being found by
    // childAt.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // childAt returns the innermost widget at the point, which may be a part of the tile, hence
    // the two accepted answers below.
    QWidget* under = root->navigator().childAt(tileArea.center());
    EXPECT_TRUE(under == tile || tile->isAncestorOf(under)) << "nothing left over the account tile";
}

// A write nothing could tell is the merchant's to decide wherever they are: the main screen asks,
// whatever its kind (a stock supply, a product's change or a cart's sale as much as a payout),
// once, even when the screen that sends on its target asks at the same moment. Enter gives the
// safe answer (recorded), which frees the target; a queued sale stays held and looked up, since it
// leaves the device only on the backend's evidence.
TEST_F(MainScreenTest, AnUndecidedWriteOfAnyKindIsAskedOnceWhereverTheMerchantIsAndEnterFreesItsTarget)
{
    // staysHeld tells whether the target is still occupied after the safe answer. Of the five
    // kinds, only the offline sale keeps its hold.
    struct Case {
        const char* kind;
        const char* target;
        bool staysHeld;
    };
    const Case cases[] = {
        {StockSupplyWrite::kind, "product:P-1", false},
        {ProductEditWrite::kind, "product:P-2", false},
        {CartSaleWrite::kind, "cartSale:3f2a", false},
        {PayoutWrite::kind, "payout", false},
        {OfflineSaleWrite::kind, "offlineSale:Q-1", true},
    };
    MainScreen* screen = open(BeneficiaryType::pos);
    UnsettledWrites& record = UnsettledWrites::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString target = QString::fromLatin1(c.target);
        // Entering a write takes its target and can yield no id, so the optional is checked before
        // it is used.
        const std::optional<qint64> id = record.enter(QString::fromLatin1(c.kind), target, rec::Json::object());
        ASSERT_TRUE(id);
        record.markUnknown(*id);
        // A copy, because the safe answer can remove the entry from the record while the same
        // write is still announced again at the end of the round.
        const UnsettledWrite write = *record.find(*id);

        // The sheet that sends on the target asks as the checker finds the write undecided.
        std::optional<bool> sheetAnswer;
        // The coroutine receives its data as parameters and captures nothing: captures would live
        // in the temporary lambda, which is gone after this statement, while parameters are kept
        // in the coroutine's own frame. The answer is a reference, so sheetAnswer must outlive the
        // coroutine, which the wait below ensures when it succeeds.
        unawaited([](QWidget* sheet, UnsettledWrite w, std::optional<bool>& answer) -> QCoro::Task<> {
            answer = co_await askAboutUndecidedWrite(sheet, w);
        }(screen, write, sheetAnswer));
        // The sheet has already asked when this signal makes the main screen ask about the same
        // write, so the two requests have to share one dialog.
        emit UnsettledWriteChecker::instance().undecided(write);
        QPointer<AlertDialogBox> question;
        // The assignment inside the condition keeps the dialog that was found, so the same object
        // can be pressed and watched afterwards.
        ASSERT_TRUE(waitUntil([&] { return (question = root->navigator().findChild<AlertDialogBox*>(QStringLiteral("undecidedWrite"))); }));
        EXPECT_EQ(root->navigator().findChildren<AlertDialogBox*>(QStringLiteral("undecidedWrite")).size(), 1) << "asked once";

        QTest::keyClick(question, Qt::Key_Return);
        // Waits for the sheet's answer as well as for the dialog's end, because the coroutine may
        // resume on a different turn of the event loop from the deletion.
        ASSERT_TRUE(waitUntil([&] { return sheetAnswer.has_value() && question.isNull(); }));
        EXPECT_FALSE(*sheetAnswer) << "the safe answer: recorded";
        EXPECT_EQ(record.on(target).has_value(), c.staysHeld);
        if (c.staysHeld) {
            EXPECT_TRUE(record.on(target)->keptUndecided());
        }
        emit UnsettledWriteChecker::instance().undecided(write); // found undecided again
        // Lets queued work run first, so a question opened with a delay would be seen by the check
        // below.
        QCoreApplication::processEvents();
        EXPECT_FALSE(root->navigator().findChild<AlertDialogBox*>(QStringLiteral("undecidedWrite"))) << "never asked twice";
    }
}
