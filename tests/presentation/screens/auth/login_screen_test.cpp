/*
 * Drives the login screen inside a real root view against a scripted backend, and checks what the
 * user sees, what is sent and what ends up in storage. A test scripts its routes, calls makeRoot
 * and then openLogin, types into widgets found by object name, and reads the outcome from the
 * navigator, the snack bar, the recorded requests and LocalStorage. Requests and page changes are
 * asynchronous, so most outcomes are waited for with waitUntil. The signed-in session, the host
 * country and the branding colour are process-wide, and stored values outlive a root view. Tests
 * that loop over cases therefore set that state themselves and drop the root view between cases.
 */
#include "app/presentation/screens/auth/login_screen.h"

#include "app/data/local_storage.h"
#include "app/data/requests/http_transport.h"
#include "app/data/storage_keys.h"
#include "app/config/app_localizations.h"
#include "app/config/app_settings.h"
#include "app/data/requests/host_country.h"
#include "app/data/stored_credentials.h"
#include "app/main/root_view.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/navigation/screen_routes.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/screens/auth/terminal_enrolment_sheet.h"
#include "app/presentation/state/app_color_cubit.h"
#include "app/presentation/state/connectivity_cubit.h"
#include "app/presentation/state/language_cubit.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/presentation/state/theme_mode_cubit.h"
#include "app/utils/globals.h"
#include "app/utils/unawaited.h"
#include "platform/device_identifier.h"
#include "support/backend_fixture.h"
#include "support/screenshots.h"
#include "support/state_recorder.h"
#include "support/tab_order.h"
#include "support/wait_until.h"
#include "app/data/signed_in_session.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace {

using platform::ConnectionKind;

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
// The lower-case "authentication" counts: lastRequestTo and requestsTo compare whole addresses
// with a case-sensitive ==, and the other account routes below are spelled "Authentication/".
const QString kLogin = kApi + "authentication/Login";
// Serves both as the backend's answer to a sign-in and as the session text storeSession writes for
// offline use. Tests tie back to its values: the token marks which session is in memory, #112233
// becomes QColor(0x11, 0x22, 0x33), and B-7 is compared with the refused session's beneficiaryId
// when a session is renewed.
const QString kSession = QStringLiteral(
    R"({"isSuccess":true,"token":"tok-SECRET-9","message":"Bienvenue Awa","beneficiaryId":"B-7","beneficiaryBrandingColor":"#112233"})");
// An hour is 3,600,000 ms and a day 86,400,000 ms, so the seven-day offline window measures
// 604,800,000 ms.
constexpr qint64 kHourMs = 3600LL * 1000;
constexpr qint64 kDayMs = 24 * kHourMs;

class FixedConnections : public platform::NetworkConnections {
public:
    QList<ConnectionKind> kinds{ConnectionKind::ethernet};
    QList<ConnectionKind> current() const override { return kinds; }
};

class AnsweringLookup : public platform::HostLookup {
public:
    // Every host resolves at once, so whether a test runs online hangs on FixedConnections::kinds
    // and not on the network of the machine running it.
    QCoro::Task<bool> resolves(QString, std::chrono::milliseconds) override { co_return true; }
};

class FixedIdentifier : public platform::DeviceIdentifier {
public:
    // Counts the serial look-ups. openLogin compares it with an earlier reading to learn that a
    // new screen has come to its last start step.
    int calls = 0;
    QString uniqueId() override
    {
        ++calls;
        return QStringLiteral("SN-TEST-1");
    }
};

// Blocks until the read is done. Tests take an invalid QVariant to mean that nothing is stored
// under the key.
QVariant stored(const char* key)
{
    return QCoro::waitFor(LocalStorage(key).getData());
}

class LoginScreenTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // These flags and the branding colour are global and survive a test. A successful sign-in
        // also repaints the colour from the session, so it is put back both here and in TearDown.
        isAuth = false;
        isFirstLaunch = false;
        appColorCubit().applyBrandingColor(QStringLiteral("#DC5D2A"));
    }

    void TearDown() override
    {
        // The root view goes first, while the colour cubit registered with it and the backend
        // fixture are still as the test left them.
        root.reset();
        appColorCubit().applyBrandingColor(QStringLiteral("#DC5D2A"));
        BackendTest::TearDown();
    }

    // The root view as start-up makes it (the welcome screen first), with a network that is
    // there or not.
    void makeRoot(bool online = true)
    {
        // Offline is a list holding ConnectionKind::none, not an empty list.
        connections.kinds = {online ? ConnectionKind::ethernet : ConnectionKind::none};
        auto* registry = new RootRegistry;
        // The colour cubit is the shared one that SetUp resets. The others come from factories, so
        // each root view gets new ones and a later case does not start with an earlier case's
        // cubits.
        registry->registerInstance(RootHolder::appColorCubit, appColorCubit());
        registry->registerLazy<ThemeModeCubit>(RootHolder::themeModeCubit, [] { return std::make_unique<ThemeModeCubit>(); });
        registry->registerLazy<LanguageCubit>(RootHolder::languageCubit, [] {
            auto cubit = std::make_unique<LanguageCubit>();
            // The factory must return the cubit at once and cannot wait for a coroutine, so init()
            // finishes while the cubit is already in use.
            unawaited(cubit->init());
            return cubit;
        });
        registry->registerLazy<ConnectivityCubit>(RootHolder::connectivityCubit, [this] {
            return std::make_unique<ConnectivityCubit>(connections, lookup, QStringList{QStringLiteral("probe.test")});
        });
        registry->registerLazy<MerchantBloc>(RootHolder::merchantBloc, [] { return std::make_unique<MerchantBloc>(); });
        root = std::make_unique<RootView>(registry, AppServices{});
        root->resize(1280, 720);
        // QWidget::isVisible() is true only when all ancestors are shown too, so the checks on
        // visible error labels need the root really on screen.
        root->show();
        // Waits until connectivity has been determined. A sign-in takes the online or the offline
        // path by that state, so a screen opened earlier could take the wrong one.
        QCoro::waitFor(root->registry().get<ConnectivityCubit>().init());
    }

    // A login screen over the welcome screen, with its start steps run.
    // renewing: opened over the pages of a session the backend refused.
    LoginScreen* openLogin(LoginScreen::Inputs inputs = {}, bool renewing = false)
    {
        auto* screen = new LoginScreen(std::move(inputs), identifier);
        if (renewing)
            screen->renewSession();
        // Read before the push, because the same identifier serves every screen of a test. If
        // earlier screens brought the count to 2, the wait below needs 3; a plain check for more
        // than zero would pass before this screen had started.
        const int asked = identifier.calls;
        unawaited(navigator().push(screen));
        // The serial is asked right before the stored pair is read, the last start step.
        EXPECT_TRUE(waitUntil([&] { return identifier.calls > asked; }));
        // Gives the read of the stored pair, which follows the serial, a turn of the event loop
        // before the test goes on.
        QCoreApplication::processEvents();
        return screen;
    }

    Navigator& navigator() const { return root->navigator(); }

    // Empty both when no message is shown and when the current one is not a SnackBarMessage.
    QString message() const
    {
        const auto* bar = qobject_cast<SnackBarMessage*>(navigator().messages().current());
        return bar ? bar->text() : QString();
    }

    // The start router, or the module chooser it hands over to after its first frame.
    bool onHomeDecider() const
    {
        const QWidget* page = navigator().currentPage();
        return page && (page->objectName() == QLatin1String("homeDecider") || page->objectName() == QLatin1String("menuChoice"));
    }

    // Searches the whole tree below the navigator, so sheets and dialogs are found as well as the
    // page. The result is null when nothing bears the name; tests wait on that to see a sheet open
    // or close.
    template <typename T>
    T* find(const char* name) const
    {
        return navigator().findChild<T*>(QString::fromLatin1(name));
    }

    void signInWith(const QString& login, const QString& password)
    {
        auto* user = find<QLineEdit>("usernameField");
        auto* secret = find<QLineEdit>("passwordField");
        // ASSERT leaves this helper only, not the calling test, which goes on with the failure
        // recorded.
        ASSERT_TRUE(user && secret) << "no login form shown";
        // A field may hold a saved name or the text of an earlier attempt; without clearing, a
        // second "awa" would be typed behind the first.
        user->clear();
        secret->clear();
        QTest::keyClicks(user, login);
        QTest::keyClicks(secret, password);
        QTest::mouseClick(find<QAbstractButton>("loginButton"), Qt::LeftButton);
    }

    // Removes the three things an offline sign-in draws on: the pair, the session text and the
    // stamp. With the pair gone, a newly opened screen has nothing to sign in with by itself.
    static void forgetSession()
    {
        QCoro::waitFor(StoredCredentials::remove());
        QCoro::waitFor(LocalStorage(StorageKeys::authData).removeData());
        QCoro::waitFor(LocalStorage(StorageKeys::offlineLoginTimestamp).removeData());
    }

    // The pair, the session and, when given its age, the stamp of an online sign-in.
    void storeSession(std::optional<qint64> stampAge)
    {
        QCoro::waitFor(StoredCredentials::write({QStringLiteral("awa"), QStringLiteral("pw-SECRET-1")}));
        QCoro::waitFor(LocalStorage(StorageKeys::authData).setData(kSession));
        // Without an age the stamp is removed and not merely left alone, since an earlier case may
        // have stored one.
        if (!stampAge) {
            QCoro::waitFor(LocalStorage(StorageKeys::offlineLoginTimestamp).removeData());
            m_stamp = QVariant();
            return;
        }
        // The stamp is now minus the age: an age of kHourMs gives a moment one hour ago. It is
        // kept in m_stamp so that a test can show that the stored value has not moved.
        m_stamp = QVariant::fromValue<qlonglong>(QDateTime::currentMSecsSinceEpoch() - *stampAge);
        QCoro::waitFor(LocalStorage(StorageKeys::offlineLoginTimestamp).setData(m_stamp));
    }

    // The loop runs to the end so that the latest match wins; null means no request went there.
    // The pointer leads into the backend's own list, so use it before more requests are recorded.
    const RecordedRequest* lastRequestTo(const QString& address) const
    {
        const RecordedRequest* found = nullptr;
        for (const RecordedRequest& r : backend->requests())
            if (r.address == address)
                found = &r;
        return found;
    }

    int requestsTo(const QString& address) const
    {
        return int(std::count_if(backend->requests().begin(), backend->requests().end(),
                                 [&](const RecordedRequest& r) { return r.address == address; }));
    }

    // These three are declared before root, and members are destroyed in reverse order, so they
    // outlive the cubits and screens that were given references to them.
    FixedConnections connections;
    AnsweringLookup lookup;
    FixedIdentifier identifier;
    std::unique_ptr<RootView> root;
    QVariant m_stamp;
};

} // namespace

// The one test that reaches the login screen through the welcome screen's button. Its checks
// follow a single reply to every place it must arrive: the record in memory, the stored session
// text, the branding colour, the offline stamp, the sealed pair and the greeting.
TEST_F(LoginScreenTest, SigningInFromTheWelcomeScreenStoresTheSessionAndOpensTheStartRouter)
{
    backend->on("POST", kLogin).reply(200, kSession.toUtf8());
    backend->on("GET", kApi + "BeneficiarySales/BeneficiaryBalances").reply(200, "1500");
    makeRoot();
    QTest::mouseClick(find<QAbstractButton>("signInButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<LoginScreen*>(navigator().currentPage()); }));
    QCoreApplication::processEvents();

    signInWith("awa", "pw-SECRET-1");
    ASSERT_TRUE(waitUntil([&] { return onHomeDecider(); }));

    EXPECT_EQ(lastRequestTo(kLogin)->json()["Login"], "awa");
    ASSERT_TRUE(signedInRecord());
    EXPECT_EQ(signedInRecord()->token, QStringLiteral("tok-SECRET-9"));
    EXPECT_FALSE(unauthorized().value());
    // Parsing the stored text must give back the record held in memory, since a later offline
    // sign-in has just that text to work from.
    EXPECT_EQ(ResultModel::fromJson(stored(StorageKeys::authData).toString()), *signedInRecord());
    EXPECT_EQ(appColorCubit().state(), QColor(0x11, 0x22, 0x33));
    EXPECT_TRUE(stored(StorageKeys::offlineLoginTimestamp).isValid()) << "the offline window starts now";

    const std::optional<CredentialPair> pair = QCoro::waitFor(StoredCredentials::read());
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->login, "awa");
    EXPECT_EQ(pair->password, "pw-SECRET-1");
    // Looks at the raw bytes of the store, because StoredCredentials::read() returns the opened
    // pair and could not show how it is kept.
    QFile file(storeFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("pw-SECRET-1")) << "the pair is kept sealed";
    EXPECT_EQ(message(), "Bienvenue Awa");
    // The balance request may come after the page change, so its count is waited for and not read
    // once.
    EXPECT_TRUE(waitUntil([&] { return requestsTo(kApi + "BeneficiarySales/BeneficiaryBalances") == 1; }));
}

TEST_F(LoginScreenTest, ARefusedSignInShowsTheBackendsMessageOrTheLoginErrorText)
{
    struct Case {
        const char* reply;
        const char* shown;
    };
    const Case cases[] = {
        {R"({"isSuccess":false,"message":"Mot de passe incorrect"})", "Mot de passe incorrect"},
        {R"({"isSuccess":false,"message":""})",
         "Une erreur est survenue. Veuillez vérifier vos identifiants et réessayer s'il vous plaît."},
    };
    makeRoot();
    openLogin();
    for (const Case& c : cases) {
        // Scripting the route again replaces its earlier reply. One screen serves all the cases,
        // and each expected text differs from the one before it, so the wait cannot be met by a
        // message left over from the previous case.
        backend->on("POST", kLogin).reply(200, c.reply);
        signInWith("awa", "pw-SECRET-bad");
        EXPECT_TRUE(waitUntil([&] { return message() == QString::fromUtf8(c.shown); })) << c.reply;
        EXPECT_TRUE(qobject_cast<LoginScreen*>(navigator().currentPage())) << "the screen stays";
    }

    // A silent backend or an error page is told in the screen's words, never as the raw
    // transport text ("Erreur réseau: time-out after …", "HTTP 502: <html>…").
    HttpTransport::defaultTimeLimit = std::chrono::milliseconds(300);
    // The two failures must read differently. A hung route ends when the 300 ms limit set above
    // runs out and is told as an unreachable server; the 502 does bring an answer and gets the
    // general error text.
    const struct {
        const char* name;
        std::function<void(Route&)> fail;
        const char* shown;
    } failures[] = {
        {"silent", [](Route& route) { route.hang(); }, "Nous n'avons pas pu accéder au serveur. Vérifiez votre accès à inernet puis réessayer."},
        {"a gateway's page", [](Route& route) { route.reply(502, "<html>Bad gateway</html>", "text/html"); },
         "Une erreur est survenue. Veuillez réessayer s'il vous plaît."},
    };
    for (const auto& failure : failures) {
        failure.fail(backend->on("POST", kLogin));
        signInWith("awa", "pw-SECRET-bad");
        EXPECT_TRUE(waitUntil([&] { return message() == QString::fromUtf8(failure.shown); })) << failure.name;
    }
    // After four failed attempts neither the typed pair nor a session may remain.
    EXPECT_FALSE(QCoro::waitFor(StoredCredentials::read()));
    EXPECT_FALSE(signedInRecord());
}

TEST_F(LoginScreenTest, EmptyFieldsAreRequiredAndSendNothing)
{
    makeRoot();
    openLogin();
    auto* button = find<QAbstractButton>("loginButton");
    // Taken before the errors appear. If the error labels claimed their space only when shown, the
    // button would move down and this position would no longer match.
    const QPoint before = button->mapTo(root.get(), QPoint());
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(find<QLabel>("usernameError")->text(), "Champ requis");
    EXPECT_EQ(find<QLabel>("passwordError")->text(), "Champ requis");
    EXPECT_TRUE(find<QLabel>("passwordError")->isVisible());
    EXPECT_EQ(button->mapTo(root.get(), QPoint()), before) << "the messages move not the button under the pointer";
    EXPECT_EQ(requestsTo(kLogin), 0);

    // A message follows its field from then on.
    QTest::keyClicks(find<QLineEdit>("usernameField"), QStringLiteral("awa"));
    EXPECT_FALSE(find<QLabel>("usernameError")->isVisible());
    EXPECT_TRUE(find<QLabel>("passwordError")->isVisible());
    // Emptying the field brings the error back without another press on the button, because the
    // first press has already turned checking on.
    find<QLineEdit>("usernameField")->clear();
    EXPECT_TRUE(find<QLabel>("usernameError")->isVisible());
}

TEST_F(LoginScreenTest, TheCardLooksLikeTheOtherCards)
{
    makeRoot();
    openLogin();
    // Labelled fields of the sign-up's height, aligned, and a painted eye that shows the password.
    auto* user = find<QLineEdit>("usernameField");
    auto* secret = find<QLineEdit>("passwordField");
    EXPECT_GE(user->height(), 44);
    EXPECT_EQ(secret->height(), user->height());
    // Positions are mapped to the root view, since x() is relative to each widget's own parent and
    // the two fields need not share one.
    EXPECT_EQ(secret->mapTo(root.get(), QPoint()).x(), user->mapTo(root.get(), QPoint()).x());
    EXPECT_EQ(secret->width(), user->width());
    EXPECT_EQ(find<QLabel>("usernameFieldLabel")->text(), "Identifiant");
    EXPECT_EQ(find<QLabel>("passwordFieldLabel")->text(), "Mot de passe");
    auto* eye = find<QAbstractButton>("passwordVisibilityButton");
    EXPECT_TRUE(eye->text().isEmpty()) << "an icon, not an emoji";
    EXPECT_FALSE(eye->icon().isNull());
    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_EQ(secret->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(find<QAbstractButton>("loginButton")->text(), "CONNEXION");
    EXPECT_EQ(tabOrder(navigator().currentPage()),
              (QStringList{"usernameField", "passwordField", "passwordVisibilityButton", "loginButton", "configurePosButton"}))
        << "Tab follows the reading order";

    // The messages shown, then a keyboard focus on the sign-in button, for the pictures.
    QTest::mouseClick(find<QAbstractButton>("loginButton"), Qt::LeftButton);
    saveScreenshots(*root, QStringLiteral("login_card_errors"));
    QTest::keyClicks(user, QStringLiteral("awa"));
    QTest::keyClicks(secret, QStringLiteral("pw-SECRET-typed"));
    QTest::mouseClick(eye, Qt::LeftButton);
    find<QAbstractButton>("loginButton")->setFocus(Qt::TabFocusReason);
    saveScreenshots(*root, QStringLiteral("login_card"));
}

TEST_F(LoginScreenTest, OfflineSignInRunsFromTheLastOnlineSignInForSevenDays)
{
    struct Case {
        const char* name;
        std::optional<qint64> stampAge; // none: no online sign-in stamped
        const char* password;
        bool signsIn;
        const char* shown;
        bool storeKept;
    };
    const char* unreachable = "Nous n'avons pas pu accéder au serveur. Vérifiez votre accès à inernet puis réessayer.";
    const char* expired = "Votre session hors ligne a expiré après 7 jours. Veuillez vous reconnecter.";
    // The first case is 518,400,000 + 82,800,000 = 601,200,000 ms old, one hour inside the window.
    // The third is exactly 604,800,000 ms old when stamped and slightly older when checked, so the
    // limit itself counts as expired. A wrong password inside the window reads as an unreachable
    // server and keeps the store; an expired or missing stamp clears the pair and the session.
    const Case cases[] = {
        {"6 days 23 hours", 6 * kDayMs + 23 * kHourMs, "pw-SECRET-1", true, "", true},
        {"another password", kHourMs, "pw-SECRET-2", false, unreachable, true},
        {"7 days", 7 * kDayMs, "pw-SECRET-1", false, expired, false},
        {"no stamp", std::nullopt, "pw-SECRET-1", false, expired, false},
    };
    for (const Case& c : cases) {
        // Memory and storage are both emptied before the screen opens. A pair left by the previous
        // case would be picked up by the start steps and sign in before anything is typed.
        SignedInSession::instance().replace(std::nullopt);
        forgetSession();
        makeRoot(false);
        openLogin();
        // What an earlier online sign-in left behind.
        storeSession(c.stampAge);
        signInWith("awa", c.password);

        if (c.signsIn) {
            EXPECT_TRUE(waitUntil([&] { return onHomeDecider(); })) << c.name;
            ASSERT_TRUE(signedInRecord()) << c.name;
            EXPECT_EQ(signedInRecord()->token, QStringLiteral("tok-SECRET-9"));
            EXPECT_EQ(stored(StorageKeys::offlineLoginTimestamp), m_stamp) << "an offline sign-in does not renew the window";
        } else {
            EXPECT_TRUE(waitUntil([&] { return message() == QString::fromUtf8(c.shown); })) << c.name;
            EXPECT_FALSE(onHomeDecider()) << c.name;
        }
        EXPECT_EQ(QCoro::waitFor(StoredCredentials::read()).has_value(), c.storeKept) << c.name;
        EXPECT_EQ(stored(StorageKeys::authData).isValid(), c.storeKept) << c.name;
        // The backend keeps its record across the cases, so this also shows that no earlier case
        // sent a sign-in.
        EXPECT_EQ(requestsTo(kLogin), 0) << c.name;
        root.reset();
    }
}

TEST_F(LoginScreenTest, TheStoredPairSignsInAtStartOnlineWithTheDeviceSerialOrOfflineWithoutARequest)
{
    backend->on("POST", kLogin).reply(200, kSession.toUtf8());
    for (const bool online : {true, false}) {
        SignedInSession::instance().replace(std::nullopt);
        // Here the pair is stored before the screen opens, so the start steps find it and sign in
        // with nothing typed. At one hour old, the stamp is valid for the offline pass too.
        storeSession(kHourMs);
        makeRoot(online);
        openLogin();
        EXPECT_TRUE(waitUntil([&] { return onHomeDecider(); })) << online;
        ASSERT_TRUE(signedInRecord());
        EXPECT_EQ(signedInRecord()->token, QStringLiteral("tok-SECRET-9"));
        root.reset();
    }
    // Counted over both passes: the online one sends a request and the offline one adds none. The
    // last recorded request is therefore the online one, and its serial is checked below.
    EXPECT_EQ(requestsTo(kLogin), 1) << "one request, from the online start";
    ASSERT_TRUE(lastRequestTo(kLogin));
    EXPECT_EQ(lastRequestTo(kLogin)->json()["SerialNumber"], "SN-TEST-1");
}

TEST_F(LoginScreenTest, TheCountryIsResolvedOnceWhenNoneIsKnown)
{
    struct Case {
        int status;
        const char* reply;
        const char* country;
    };
    // "BJ" is kept in lower case as "bj". When the services answer 500, the code falls back to
    // "tg", and that fallback is stored as well.
    const Case cases[] = {
        {200, R"({"countryCode":"BJ"})", "bj"},
        {500, "{}", "tg"},
    };
    for (const Case& c : cases) {
        // Empties the known country so that a look-up is needed; without this the second case
        // would find "bj" from the first. All three services get the same reply, so the result
        // does not depend on which of them is asked.
        HostCountry::use({});
        for (const char* service : {TestHosts::geolocation1, TestHosts::geolocation2, TestHosts::geolocation3})
            backend->on("GET", QString::fromLatin1(service)).reply(c.status, c.reply);
        makeRoot();
        openLogin();
        EXPECT_TRUE(waitUntil([&] { return !HostCountry::code().isEmpty(); })) << c.country;
        EXPECT_EQ(HostCountry::code(), c.country);
        EXPECT_EQ(stored(StorageKeys::countryCode).toString(), c.country);
        root.reset();
    }
}

TEST_F(LoginScreenTest, AFirstPasswordIsChangedInItsSheetThenUsedToSignIn)
{
    // A refusal with code "03" opens the password sheet instead of ending in an error message. Its
    // account id must come back in the change request, under the same spelling of the key.
    backend->on("POST", kLogin)
        .reply(200, R"({"isSuccess":false,"code":"03","message":"Changez votre mot de passe","beneficiairyAccountId":"ACC-1"})");
    backend->on("POST", kApi + "Authentication/ChangePassword").reply(200, R"({"isSuccess":true})");
    makeRoot();
    openLogin();
    signInWith("awa", "pw-SECRET-1");
    ASSERT_TRUE(waitUntil([&] { return find<QWidget>("firstPasswordSheet") != nullptr; }));

    // Scripted again before the sheet is confirmed, because a successful change leads straight to
    // a second sign-in. With the first reply still in place, that one would be refused with code
    // "03" again.
    backend->on("POST", kLogin).reply(200, kSession.toUtf8());
    QTest::keyClicks(find<QLineEdit>("newPasswordField"), "pw-SECRET-new");
    // Both sheets name their button "validateButton", so it is looked up inside the sheet and not
    // from the navigator.
    QTest::mouseClick(find<QWidget>("firstPasswordSheet")->findChild<QAbstractButton*>("validateButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return onHomeDecider(); }));

    const RecordedRequest* change = lastRequestTo(kApi + "Authentication/ChangePassword");
    ASSERT_TRUE(change);
    EXPECT_EQ(change->json()["beneficiairyAccountId"].get<std::string>(), "ACC-1");
    EXPECT_EQ(lastRequestTo(kLogin)->json()["Password"].get<std::string>(), "pw-SECRET-new")
        << "signed in again with the new password";
}

TEST_F(LoginScreenTest, AMerchantWithOnePositionIsEnrolledAtOnce)
{
    // The reply lists a single storage location, so the terminal is enrolled with SL-1 and no
    // choice is asked. The e-mail typed in the sheet is part of this route's path.
    backend->on("GET", kApi + "Authentication/FindBeneficiaryByMail/jo@shop.tg")
        .reply(200, R"({"isSuccess":true,"beneficiairyAccountId":"ACC-9","storagelocationBeneficiary":[{"storagelocationid":"SL-1","beneficiaryId":"B-7","name":"Boutique"}]})");
    backend->on("POST", kApi + "Authentication/CreatemobilePhone")
        .reply(200, R"({"isSuccess":false,"message":"Ce terminal exist deja"})");
    makeRoot();
    openLogin();
    QTest::mouseClick(find<QAbstractButton>("configurePosButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return find<QWidget>("terminalEnrolmentSheet") != nullptr; }));
    QTest::keyClicks(find<QLineEdit>("merchantEmailField"), "jo@shop.tg");
    QTest::mouseClick(find<QWidget>("terminalEnrolmentSheet")->findChild<QAbstractButton*>("validateButton"),
                      Qt::LeftButton);

    // The backend's own wording is replaced by the app's text for a terminal that already exists,
    // and the sheet closes although the reply is a refusal.
    ASSERT_TRUE(waitUntil([&] { return message() == QStringLiteral("Le téléphone existe déjà !"); }));
    EXPECT_TRUE(waitUntil([&] { return find<QWidget>("terminalEnrolmentSheet") == nullptr; })) << "the sheet closes";
    const nlohmann::ordered_json sent = lastRequestTo(kApi + "Authentication/CreatemobilePhone")->json();
    EXPECT_EQ(sent["email"], "jo@shop.tg");
    EXPECT_EQ(sent["serialNumber"], "SN-TEST-1");
    EXPECT_EQ(sent["storagelocationid"], "SL-1");
}

// Each button stays busy while its own request runs, whatever other request answers meanwhile;
// a press (or Enter) then sends no second sign-in, e-mail look-up (which enrols) or change.
TEST_F(LoginScreenTest, AButtonStaysBusyUntilItsOwnRequestAnswers)
{
    const QString lookUp = kApi + "Authentication/FindBeneficiaryByMail/jo@shop.tg";
    const QString change = kApi + "Authentication/ChangePassword";
    // Null until the sheet is up, which lets the same helper serve as the wait condition and as
    // the way to the button.
    const auto sheetButton = [this](const char* sheet) -> QAbstractButton* {
        QWidget* shown = find<QWidget>(sheet);
        return shown ? shown->findChild<QAbstractButton*>(QStringLiteral("validateButton")) : nullptr;
    };
    struct Case {
        const char* name;
        QByteArray method;
        QString held; // the surface's own request, never answered during the case
        // Name of the bloc state that marks the start of this request. Its count in the recorder
        // tells how many were started.
        const char* loading;
        std::function<void()> press;
        // A function and not a pointer, because the table is built before any root view exists and
        // each case makes its own widgets.
        std::function<QAbstractButton*()> button;
        std::function<void()> pressAgain;
    };
    const Case cases[] = {
        {"sign-in", "POST", kLogin, "LoginLoadingState", [&] { signInWith("awa", "pw-SECRET-1"); },
         [&] { return find<QAbstractButton>("loginButton"); },
         [&] {
             find<QAbstractButton>("loginButton")->click();
             QTest::keyClick(find<QLineEdit>("passwordField"), Qt::Key_Return);
         }},
        {"terminal enrolment", "GET", lookUp, "PosByEmailLoadingState",
         [&] {
             QTest::mouseClick(find<QAbstractButton>("configurePosButton"), Qt::LeftButton);
             ASSERT_TRUE(waitUntil([&] { return sheetButton("terminalEnrolmentSheet") != nullptr; }));
             QTest::keyClicks(find<QLineEdit>("merchantEmailField"), "jo@shop.tg");
             QTest::mouseClick(sheetButton("terminalEnrolmentSheet"), Qt::LeftButton);
         },
         [&] { return sheetButton("terminalEnrolmentSheet"); },
         [&] { sheetButton("terminalEnrolmentSheet")->click(); }},
        {"first password", "POST", change, "ChangePasswordLoadingState",
         [&] {
             // The sign-in is answered at once here; the request held in this case is the password
             // change that follows it.
             backend->on("POST", kLogin)
                 .reply(200, R"({"isSuccess":false,"code":"03","message":"Changez votre mot de passe","beneficiairyAccountId":"ACC-1"})");
             signInWith("awa", "pw-SECRET-1");
             ASSERT_TRUE(waitUntil([&] { return sheetButton("firstPasswordSheet") != nullptr; }));
             QTest::keyClicks(find<QLineEdit>("newPasswordField"), "pw-SECRET-new");
             QTest::mouseClick(sheetButton("firstPasswordSheet"), Qt::LeftButton);
         },
         [&] { return sheetButton("firstPasswordSheet"); },
         [&] {
             sheetButton("firstPasswordSheet")->click();
             QTest::keyClick(find<QLineEdit>("newPasswordField"), Qt::Key_Return);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dropped at the head of the next turn and not at the end of this one, so that the state
        // recorder is destroyed before the root view whose bloc it listens to. The last root view
        // is dropped after the loop.
        root.reset();
        // The reply is scripted but never released, so the button's own request stays open for the
        // whole case and cannot be what ends the busy state.
        backend->on(c.method, c.held).reply(200, "{}").holdUntilReleased();
        makeRoot();
        openLogin();
        MerchantBloc& bloc = root->registry().get<MerchantBloc>();
        StateRecorder states(bloc);
        // The backend's record runs through all the cases, so the wait below looks for one request
        // more than before and not for a total of one.
        const int before = requestsTo(c.held);
        c.press();
        ASSERT_TRUE(waitUntil([&] { return requestsTo(c.held) == before + 1; }));
        // Climbs from the inner button to the BusyButton around it. A button without such a
        // parent, or a sheet that has closed, counts as not busy.
        const auto busy = [&] {
            QWidget* at = c.button();
            while (at && !qobject_cast<BusyButton*>(at))
                at = at->parentWidget();
            return at && qobject_cast<BusyButton*>(at)->isBusy();
        };
        EXPECT_TRUE(busy());

        // Another request's answer (here its failure): not this button's.
        bloc.add(GetDeployedCountriesEvent());
        // Success or error will do: what matters is that the same bloc has emitted another
        // request's final state before the busy check is repeated.
        ASSERT_TRUE(waitUntil([&] {
            return !states.names().filter(QRegularExpression(QStringLiteral("^GetDeployedCountries(Success|Error)State$"))).isEmpty();
        }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(busy()) << "another request's answer ended the busy state";
        c.pressAgain();
        QCoreApplication::processEvents();
        // One loading state stands for the first press. A click or Enter that got through would
        // add a second.
        EXPECT_EQ(states.names().count(QString::fromLatin1(c.loading)), 1) << "a second request was sent";
    }
    root.reset();
}

TEST(TerminalEnrolmentSheet, TheMerchantEmailIsChecked)
{
    // This test has no fixture to start the app, so it picks the language its expected texts are
    // written in.
    AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
    struct Case {
        const char* email;
        std::optional<QString> error;
    };
    // A one-letter ending, a space and a domain without a dot are each invalid, while an empty
    // field gets the "required" text instead.
    const Case cases[] = {
        {"jo@shop.tg", std::nullopt},
        {"jo.doe-1@mail.shop.com", std::nullopt},
        {"jo@shop.t", QStringLiteral("Donnée invalide")},
        {"jo doe@shop.tg", QStringLiteral("Donnée invalide")},
        {"jo@shop", QStringLiteral("Donnée invalide")},
        {"", QStringLiteral("Champ requis")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TerminalEnrolmentSheet::emailError(QString::fromUtf8(c.email)), c.error) << c.email;
}

TEST_F(LoginScreenTest, TheDemoCredentialTypedExactlySendsTheDemoSerial)
{
    // The reply is a refusal, since just the request counts here: it must carry kDemoSerial and
    // not the fixed identifier's SN-TEST-1.
    backend->on("POST", kLogin).reply(200, R"({"isSuccess":false,"message":"Non"})");
    makeRoot();
    openLogin();
    signInWith(kDemoLogin, kDemoPassword);
    ASSERT_TRUE(waitUntil([&] { return lastRequestTo(kLogin) != nullptr; }));
    EXPECT_EQ(lastRequestTo(kLogin)->json()["SerialNumber"].get<std::string>(), kDemoSerial);
    // The fixture checks that no log line carries any of the three values.
}

TEST_F(LoginScreenTest, SignUpOpensWhereTheServiceIsDeployedAndExplainsOtherwise)
{
    struct Case {
        const char* name;
        int status;
        const char* deployed;
        const char* shown; // none: the sign-up opens
    };
    const char* notAvailable = "Le service n'est pas disponible actuellement dans votre pays. Veuiller contacter le "
                               "support sur help@shop.example pour plus d'informations.";
    // The look-up below always answers BJ, so the deployed list decides: ["TG","BJ"] contains it
    // and the sign-up opens, ["SN"] does not. A failed look-up gets its own text and is not taken
    // for "not deployed".
    const Case cases[] = {
        {"deployed", 200, R"(["TG","BJ"])", nullptr},
        {"not deployed", 200, R"(["SN"])", notAvailable},
        {"look-up failed", 500, "{}", "Une erreur est survenue. Veuillez réessayer s'il vous plaît."},
    };
    AppSettings settings = AppSettings::current();
    // The "not available" text includes the support address from the settings, so a known one is
    // set for the comparison.
    settings.supportEmailAddress = QStringLiteral("help@shop.example");
    AppSettings::setCurrent(settings);
    // A plain label takes the place of the sign-up page and is recognised by its object name. The
    // factory is process-wide, so it is cleared at the end of the test.
    ScreenRoutes::registerScreen() = [] {
        auto* page = new QLabel;
        page->setObjectName(QStringLiteral("RegisterScreen"));
        return static_cast<QWidget*>(page);
    };
    for (const char* service : {TestHosts::geolocation1, TestHosts::geolocation2, TestHosts::geolocation3})
        backend->on("GET", QString::fromLatin1(service)).reply(200, R"({"countryCode":"BJ"})");
    for (const Case& c : cases) {
        // A global that decides whether the sign-up area is offered, so it is set again for each
        // case before the screen is built.
        isCountryDeployed = true;
        backend->on("GET", kApi + "setting/GetAllCountriesDeployed").reply(c.status, c.deployed);
        makeRoot();
        openLogin();
        ASSERT_TRUE(find<QWidget>("signUpArea")->isVisible()) << c.name;
        QTest::mouseClick(find<QAbstractButton>("signUpLink"), Qt::LeftButton);
        if (c.shown)
            EXPECT_TRUE(waitUntil([&] { return message() == QString::fromUtf8(c.shown); })) << c.name;
        else
            EXPECT_TRUE(waitUntil([&] { return navigator().currentPage()->objectName() == "RegisterScreen"; }))
                << c.name;
        root.reset();
    }
    ScreenRoutes::registerScreen() = nullptr;
}

TEST_F(LoginScreenTest, TheInputsPrefillTheFormGreetAndShowTheMessage)
{
    makeRoot();
    openLogin({.username = QStringLiteral("awa"), .firstName = QStringLiteral("Awa"),
               .message = QStringLiteral("Compte créé, connectez-vous.")});
    EXPECT_EQ(find<QLineEdit>("usernameField")->text(), "awa");
    EXPECT_EQ(find<QLabel>("loginHeading")->text(), "Bienvenue Awa");
    ASSERT_TRUE(waitUntil([&] { return find<QLabel>("messageDialogText") != nullptr; }));
    EXPECT_EQ(find<QLabel>("messageDialogText")->text(), "Compte créé, connectez-vous.");
    // The inputs are also stored, which is what lets the second screen below show them without
    // being given any.
    EXPECT_EQ(stored(StorageKeys::savedUsername).toString(), "awa");
    EXPECT_EQ(stored(StorageKeys::firstName).toString(), "Awa");
    QTest::mouseClick(find<QAbstractButton>("messageDialogOk"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !navigator().isModalOnTop(); }));

    // A later screen without inputs finds both again.
    root.reset();
    makeRoot();
    openLogin();
    EXPECT_EQ(find<QLineEdit>("usernameField")->text(), "awa");
    EXPECT_EQ(find<QLabel>("loginHeading")->text(), "Bienvenue Awa");
}

TEST_F(LoginScreenTest, ASessionRenewedOverTheMerchantsPagesLeadsBackToThemAndAnotherUsersLeadsToTheStart)
{
    backend->on("POST", kLogin).reply(200, kSession.toUtf8());
    backend->on("GET", kApi + "BeneficiarySales/BeneficiaryBalances").reply(200, "1500");
    struct Case {
        const char* name;
        const char* refusedSession; // the session in memory when the backend refused it
        bool backWhereTheyWere;
    } cases[] = {
        {"the same user", R"({"isSuccess":true,"token":"tok-SECRET-old","beneficiaryId":"B-7"})", true},
        {"another merchant's user", R"({"isSuccess":true,"token":"tok-SECRET-old","beneficiaryId":"B-8"})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeSession(kHourMs);
        makeRoot();
        auto* merchantsPage = new QWidget;
        merchantsPage->setObjectName(QStringLiteral("merchantsPage"));
        // Clears the welcome screen away as well, so the merchant's page is the only one and a
        // depth of 1 afterwards means that the login screen has gone.
        unawaited(navigator().pushAndRemoveAll(merchantsPage));
        // Turns null once the page is deleted, which a raw pointer could not show.
        QPointer<QWidget> watched(merchantsPage);
        // Placed in memory before the screen opens, because the renewal compares this session's
        // user with the one the backend returns.
        SignedInSession::instance().replace(ResultModel::fromJson(QString::fromUtf8(c.refusedSession)));
        openLogin({}, true); // signs in at once with the stored pair

        if (c.backWhereTheyWere) {
            // Compares pointers: the user must return to the very same page, with its state, and
            // not to a new one of the same kind.
            ASSERT_TRUE(waitUntil([&] { return navigator().currentPage() == merchantsPage; }));
            EXPECT_EQ(navigator().depth(), 1);
            EXPECT_NE(message(), "Bienvenue Awa") << "the sign-in's own word is not the news";
        } else {
            ASSERT_TRUE(waitUntil([&] { return onHomeDecider(); }));
            EXPECT_TRUE(waitUntil([&] { return watched.isNull(); })) << "another user's start takes every page";
            EXPECT_EQ(navigator().depth(), 1);
        }
        ASSERT_TRUE(signedInRecord());
        EXPECT_EQ(signedInRecord()->token, QStringLiteral("tok-SECRET-9"));
        EXPECT_FALSE(unauthorized().value());
        root.reset();
    }
}
