/*
 * Drives the start-up router page inside a RootView against a scripted backend, once with a
 * complete stored session and once with a session that lacks a merchant id. Each test puts its
 * session in place before the router exists, waits for the page to change, then compares the
 * navigator, the in-memory record and the stored keys. In-memory and stored state are checked
 * separately because storage may catch up later.
 */
#include "app/config/app_localizations.h"
#include "app/presentation/screens/auth/home_decider.h"

#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/main/app_startup.h"
#include "app/main/root_view.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/navigation/screen_routes.h"
#include "app/presentation/screens/shell/main_screen.h"
#include "app/presentation/screens/shell/menu_choice.h"
#include "app/utils/globals.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/wait_until.h"
#include "app/data/signed_in_session.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

namespace {

const QString kPermissionsAddress = QStringLiteral("https://tg.merchant-backend.test/api/MobilePermissions/Me");
const QString kSettingsAddress = QStringLiteral("https://tg.merchant-backend.test/api/setting/GetAllSettings");

// Blocks on the coroutine so that test bodies stay synchronous. The last test relies on a removed
// key coming back as an invalid QVariant.
QVariant stored(const char* key)
{
    return QCoro::waitFor(LocalStorage(key).getData());
}

void store(const char* key, const QVariant& value)
{
    QCoro::waitFor(LocalStorage(key).setData(value));
}

class HomeDeciderTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // Cleared here as well as in TearDown, so a test starts signed out whatever ran before it.
        isAuth = false;
        backend->on("GET", kSettingsAddress).reply(200, "[]");
    }
    void TearDown() override
    {
        // The page tree goes first, while the backend fixture is still up; left to member
        // destruction, it would outlive BackendTest::TearDown().
        root.reset();
        isAuth = false;
        BackendTest::TearDown();
    }

    QWidget* currentPage() const { return root->navigator().currentPage(); }

    std::unique_ptr<RootView> root;
    StandInLoginRoutes loginRoutes;
};

} // namespace

TEST_F(HomeDeciderTest, AStoredSessionStartsOnTheRouterWhichRefreshesRightsAndReachesTheChooserThenTheModule)
{
    // The stored right is "old", so the later match on "MOB.Catalog.Dezidu" can only come from the
    // backend's reply. The beneficiaryId is what the second test leaves out.
    store(StorageKeys::authData, QStringLiteral(R"({"isSuccess":true,"token":"tok-SECRET-start","beneficiaryId":"B-7",)"
                                                R"("beneficiaryCatCode":"1","beneficiaryCatName":"Supérette","permissions":["old"]})"));
    store(StorageKeys::countryCode, QStringLiteral("tg"));
    backend->on("GET", kPermissionsAddress).reply(200, R"({"permissions":["MOB.Catalog.Dezidu"],"modules":["CRM"]})");

    StartupEnvironment environment;
    environment.readPreference = [](const QString& key) { return LocalStorage(key).getData(); };
    root.reset(QCoro::waitFor(runStartup(std::move(environment))));
    // Checked before show(), because the router hands over once its first frame has been drawn.
    ASSERT_EQ(currentPage()->objectName(), QStringLiteral("homeDecider"));
    root->resize(1280, 720);
    root->show();

    // After its first frame the router hands over: the chooser takes its place.
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<MenuChoice*>(currentPage()) != nullptr; }));
    EXPECT_EQ(root->navigator().depth(), 1) << "the router does not stay beneath the chooser";

    // The chooser can appear before the permissions reply is in, so the refreshed record gets its
    // own wait. The optionals are tested before they are dereferenced.
    ASSERT_TRUE(waitUntil([&] { return signedInRecord() && signedInRecord()->permissions && *signedInRecord()->permissions == QStringList{"MOB.Catalog.Dezidu"}; }));
    EXPECT_EQ(*signedInRecord()->erpModules, QStringList{"CRM"});
    const auto sent = std::find_if(backend->requests().begin(), backend->requests().end(),
                                   [](const RecordedRequest& r) { return r.address == kPermissionsAddress; });
    ASSERT_NE(sent, backend->requests().end());
    EXPECT_EQ(sent->header("Authorization"), QByteArray("Bearer tok-SECRET-start"));
    // Polled because the write to storage may finish after the in-memory record has changed.
    EXPECT_TRUE(waitUntil([&] {
        const ResultModel kept = ResultModel::fromJson(stored(StorageKeys::authData).toString());
        return kept.permissions && *kept.permissions == QStringList{"MOB.Catalog.Dezidu"} && kept.token == signedInRecord()->token;
    })) << "the refreshed session is stored";

    auto* chooser = qobject_cast<MenuChoice*>(currentPage());
    QTest::mouseClick(chooser->findChild<QAbstractButton*>(QStringLiteral("menuTile_pos")), Qt::LeftButton);
    // Read without a wait, so the tile must swap the page within the click itself; depth 1 then
    // shows that the chooser was replaced, not covered.
    auto* main = qobject_cast<MainScreen*>(currentPage());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->accountType(), BeneficiaryType::pos);
    EXPECT_EQ(root->navigator().depth(), 1);
}

TEST_F(HomeDeciderTest, WithoutAMerchantIdTheErrorPageOffersARetryAndAReturnThatWipesTheSession)
{
    SimulatedNetwork network;
    root = makeAppRoot(network);
    ResultModel session;
    session.isSuccess = true;
    session.token = QStringLiteral("tok-SECRET-broken");
    // The session is set in memory and in storage so that the return to login has both to wipe.
    // Credentials and timestamp are written too, or the removal checks at the end would pass on
    // keys that never existed.
    SignedInSession::instance().replace(session);
    store(StorageKeys::authData, session.toJson());
    store(StorageKeys::credentials, QStringList{QStringLiteral("awa"), QStringLiteral("pw-SECRET")});
    store(StorageKeys::offlineLoginTimestamp, qlonglong(1'700'000'000'000));

    auto* router = new HomeDecider;
    root->navigator().pushAndRemoveAll(router);
    ASSERT_TRUE(waitUntil([&] { return router->isErrorShown(); }));
    const auto message = [&] { return router->findChild<QLabel*>(QStringLiteral("homeDeciderErrorMessage"))->text(); };
    EXPECT_EQ(message(), QStringLiteral("Erreur d'authentification. Veuillez vous reconnecter."));
    EXPECT_FALSE(router->hasLeft());

    // No wait follows the click: the error must be showing by the time it returns, with no network
    // round trip in between.
    QTest::mouseClick(router->findChild<QAbstractButton*>(QStringLiteral("retryButton")), Qt::LeftButton);
    EXPECT_TRUE(router->isErrorShown()) << "the same page again at once";
    EXPECT_EQ(message(), QStringLiteral("Erreur d'authentification. Veuillez vous reconnecter."));

    // The page speaks the chosen language.
    AppLocalizations::setActiveLanguage(QStringLiteral("en"));
    // A new page is built under the new language, so the check does not depend on an open page
    // retranslating itself.
    auto* english = new HomeDecider;
    root->navigator().push(english);
    ASSERT_TRUE(waitUntil([&] { return english->isErrorShown(); }));
    EXPECT_EQ(english->findChild<QLabel*>(QStringLiteral("homeDeciderErrorMessage"))->text(),
              QStringLiteral("Authentication error. Please sign in again."));
    EXPECT_EQ(english->findChild<QLabel*>(QStringLiteral("homeDeciderErrorTitle"))->text(), QStringLiteral("Connection error"));
    EXPECT_EQ(english->findChild<QAbstractButton*>(QStringLiteral("reconnectButton"))->text(), QStringLiteral("Sign in again"));
    root->navigator().pop();
    ASSERT_TRUE(waitUntil([&] { return currentPage() == router; }));

    // Page, record and unauthorized flag must change within the click, while the stored keys are
    // polled. The router pointer is not used after this, since the login page has taken its place.
    QTest::mouseClick(router->findChild<QAbstractButton*>(QStringLiteral("reconnectButton")), Qt::LeftButton);
    EXPECT_EQ(root->navigator().depth(), 1);
    EXPECT_EQ(currentPage()->objectName(), QStringLiteral("loginScreen"));
    EXPECT_FALSE(signedInRecord().has_value());
    EXPECT_TRUE(unauthorized().value());
    for (const char* key : {StorageKeys::credentials, StorageKeys::authData, StorageKeys::offlineLoginTimestamp})
        EXPECT_TRUE(waitUntil([&] { return !stored(key).isValid(); })) << key;
    // Covers the whole test: the first load, the retry and the English page.
    EXPECT_TRUE(std::none_of(backend->requests().begin(), backend->requests().end(),
                             [](const RecordedRequest& r) { return r.address == kPermissionsAddress; }))
        << "nothing is asked of the backend without a merchant id";
}
