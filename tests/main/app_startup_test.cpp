/*
 * Runs the whole start-up against a temporary store, a clock moved by hand and replaceable cloud
 * and console steps, then reads the outcome from the first page, the process-wide globals and the
 * captured log. Most tests block in start() until the root view exists; the two time limits are
 * tested with startInBackground, so that the clock can be moved while start-up is waiting.
 * Settings, screen factories and the extension host are shared by the process, so a test that
 * changes them puts them back for the next one.
 */
#include "app/main/app_startup.h"

#include "app/config/app_settings.h"
#include "app/data/local_storage.h"
#include "app/data/models/record.h"
#include "app/data/requests/host_country.h"
#include "app/data/storage_keys.h"
#include "app/main/app_host.h"
#include "app/main/root_view.h"
#include "app/main/platform_extensions.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/navigation/screen_routes.h"
#include "app/presentation/state/app_color_cubit.h"
#include "app/utils/globals.h"
#include "support/fixtures.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "support/temp_store.h"
#include "support/wait_until.h"
#include "app/data/signed_in_session.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace {

using namespace std::chrono_literals;

// A preference store that answers after delay on clock.
QCoro::Task<QVariant> slowRead(Clock* clock, std::chrono::milliseconds delay, QString key)
{
    // The delay comes before the read, so the store is not even asked until the clock has passed
    // it.
    co_await clock->sleep(delay);
    co_return co_await LocalStorage(key).getData();
}

// An empty optional means the cloud core started; a text would be the reason it did not.
QCoro::Task<std::optional<QString>> cloudReady()
{
    co_return std::nullopt;
}

// A cloud core that answers only after an hour.
QCoro::Task<std::optional<QString>> cloudHanging(Clock* clock)
{
    co_await clock->sleep(std::chrono::hours(1));
    co_return std::nullopt;
}

// Starts up without waiting; out is set once start-up has given its root view.
QCoro::Task<> startInBackground(StartupEnvironment env, RootView*& out)
{
    // The reference is written after the caller has moved on, so the caller's pointer must still
    // exist when start-up ends.
    out = co_await runStartup(std::move(env));
}

// A host whose registry holds only the extensions a test gives it.
class FakeHost : public AppHost {
public:
    virtual ~FakeHost() = default;
    // Public so that a test can fill it directly; left empty, it stands for a host without
    // extensions.
    platform::ExtensionRegistry registry;
    QWidget* hostWindow() override { return nullptr; }
    void embedContent(QWidget*) override {}
    const platform::ExtensionRegistry& extensions() const override { return registry; }
    QString dataDirectory() const override { return {}; }
    void setFrameworkErrorHook(FrameworkErrorHook) override {}
};

QVariant stored(const char* key)
{
    return QCoro::waitFor(LocalStorage(key).getData());
}

void store(const char* key, const QVariant& value)
{
    QCoro::waitFor(LocalStorage(key).setData(value));
}

// Builds a stored session from the login fixture. Without a colour the key is removed altogether,
// so the reader meets a missing field and not an empty one.
QString sessionText(const std::optional<QString>& brandingColor)
{
    rec::Json reply = rec::parse(readFixture(QStringLiteral("login_reply.json")));
    if (brandingColor)
        reply["beneficiaryBrandingColor"] = brandingColor->toStdString();
    else
        reply.erase("beneficiaryBrandingColor");
    return rec::dump(reply);
}

class AppStartupTest : public TempStoreTest {
protected:
    // Start-up with every outside step succeeding; tests replace single members afterwards.
    // storeDelay applies to each preference read separately and counts on the manual clock.
    StartupEnvironment environment(std::chrono::milliseconds storeDelay = 0ms)
    {
        StartupEnvironment env;
        env.clock = &clock;
        // The clock's address is captured instead of the fixture, and the delay by value, because
        // the reads go on after this method has returned.
        env.readPreference = [clock = &clock, storeDelay](const QString& key) { return slowRead(clock, storeDelay, key); };
        env.initializeCloudMessaging = [] { return cloudReady(); };
        env.setConsoleUtf8 = [] { return std::optional<QString>(); };
        return env;
    }

    // Blocks until start-up is finished, so it suits only environments that need no clock
    // movement: nobody could advance the clock meanwhile. The caller owns the root view.
    std::unique_ptr<RootView> start(StartupEnvironment env)
    {
        return std::unique_ptr<RootView>(QCoro::waitFor(runStartup(std::move(env))));
    }

    // Pages are recognised by object name; with no current page the result is empty, which fails
    // the comparison instead of crashing.
    static QString firstScreen(const RootView& root)
    {
        QWidget* page = root.navigator().currentPage();
        return page ? page->objectName() : QString();
    }

    // Environments hold this clock by address, so it has to outlive the start-ups and roots of a
    // test; as a fixture member it does.
    ManualClock clock;
    LogCapture log;
};

} // namespace

TEST_F(AppStartupTest, AnEmptyStoreShowsTheWelcomeScreenAndTheNextStartIsNoLongerTheFirst)
{
    auto root = start(environment());
    EXPECT_EQ(firstScreen(*root), QStringLiteral("welcomeScreen"));
    // The global still describes the current run, while the stored value checked below is already
    // false for the next one.
    EXPECT_TRUE(isFirstLaunch);
    EXPECT_FALSE(isAuth);
    EXPECT_TRUE(log.contains(QStringLiteral("MyApp build: isAuth=false, isFirstLaunch=true")));
    EXPECT_EQ(stored(StorageKeys::isFirstLaunch), QVariant(false));
    root.reset();

    log.clear();
    // Reopening makes the second start read what was really written, not what the first one left
    // in memory.
    reopenStore();
    root = start(environment());
    EXPECT_FALSE(isFirstLaunch);
    EXPECT_TRUE(log.contains(QStringLiteral("MyApp build: isAuth=false, isFirstLaunch=false")));
}

TEST_F(AppStartupTest, AStoredSessionThatCannotServeIsDroppedOrKeptAsThePartSays)
{
    struct Case {
        const char* name;
        QVariant authData;
        bool keyKept;
        QString logLine;
    };
    // Only the last row is text that might be a session, so start-up first logs isAuth=true and
    // falls back to false when parsing fails. Empty text counts as no session and its key stays;
    // the number and the boolean are removed without a parsing error.
    const Case cases[] = {
        {"empty text", QString(), true, QStringLiteral("isAuth=false")},
        {"a number", 42, false, QStringLiteral("isAuth=false")},
        {"a boolean", true, false, QStringLiteral("isAuth=false")},
        {"text that is no session", QStringLiteral("{not json"), false, QStringLiteral("isAuth=true")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store(StorageKeys::authData, c.authData);
        log.clear();
        auto root = start(environment());
        EXPECT_EQ(firstScreen(*root), QStringLiteral("welcomeScreen"));
        // Checked after start-up has ended: for the unreadable text the log line above says true,
        // but the final value must be false.
        EXPECT_FALSE(isAuth);
        EXPECT_FALSE(signedInRecord().has_value());
        EXPECT_TRUE(log.contains(c.logLine)) << log.all().toStdString();
        EXPECT_EQ(stored(StorageKeys::authData).isValid(), c.keyKept);
        // The row's name decides this: "text that is no session" begins with "text", "empty text"
        // does not. Renaming a row can change what is expected of it.
        const bool unreadable = QString::fromLatin1(c.name).startsWith(QLatin1String("text"));
        EXPECT_EQ(log.contains(QStringLiteral("Error parsing authData: ")), unreadable);
        EXPECT_FALSE(log.contains(QStringLiteral("{not json"))) << "the stored text is never logged";
    }
}

TEST_F(AppStartupTest, ARestoredSessionAppliesItsBrandingColourAndOpensTheStartRouter)
{
    // The factory is shared by the process, so it is kept here and put back at the end.
    const ScreenRoutes::Factory startRouter = ScreenRoutes::homeDecider();
    // A bare named page replaces the real start router, so the test sees which route was chosen
    // without running that screen.
    ScreenRoutes::homeDecider() = [] {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("homeDecider"));
        return page;
    };
    store(StorageKeys::authData, sessionText(QStringLiteral("#1E88E5")));
    store(StorageKeys::accountId, QStringLiteral("ACC-9"));
    store(StorageKeys::countryCode, QStringLiteral("tg"));

    auto root = start(environment());
    EXPECT_TRUE(isAuth);
    ASSERT_TRUE(signedInRecord().has_value());
    EXPECT_EQ(signedInRecord()->beneficiaryName, QStringLiteral("Boutique Awa"));
    // The six-digit #1E88E5 has no alpha and must come out opaque, hence the leading FF.
    EXPECT_EQ(appColorCubit().state(), QColor::fromRgba(0xFF1E88E5));
    EXPECT_EQ(HostCountry::code(), QStringLiteral("tg"));
    EXPECT_EQ(firstScreen(*root), QStringLiteral("homeDecider"));
    // The first root is destroyed before the next start, so two never exist together.
    root.reset();

    // A session without a branding colour leaves the colour as it is.
    const QColor before = appColorCubit().state();
    store(StorageKeys::authData, sessionText(std::nullopt));
    root = start(environment());
    EXPECT_TRUE(isAuth);
    EXPECT_EQ(appColorCubit().state(), before);
    ScreenRoutes::homeDecider() = startRouter;
}

TEST_F(AppStartupTest, AStoreSlowerThanEightSecondsGivesTheDefaults)
{
    // Each stored value differs from its default, so a default seen below proves that the store
    // was not used.
    store(StorageKeys::isFirstLaunch, false);
    store(StorageKeys::authData, sessionText(QStringLiteral("#1E88E5")));
    store(StorageKeys::accountId, QStringLiteral("ACC-9"));
    store(StorageKeys::countryCode, QStringLiteral("tg"));

    RootView* started = nullptr;
    // Every read answers at 9 s, one second after the limit of 8 s.
    startInBackground(environment(9s), started);

    clock.advance(7999ms);
    EXPECT_EQ(started, nullptr) << "nothing is shown while the store may still answer";
    // This reaches exactly 8000 ms, the limit itself.
    clock.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return started != nullptr; }));
    // Start-up hands over a bare pointer; from here the test owns the root.
    std::unique_ptr<RootView> root(started);

    EXPECT_TRUE(log.contains(QStringLiteral("⚠️ Startup LocalStorage timeout, fallback defaults")));
    EXPECT_EQ(firstScreen(*root), QStringLiteral("welcomeScreen"));
    EXPECT_TRUE(isFirstLaunch);
    EXPECT_FALSE(isAuth);
    EXPECT_TRUE(HostCountry::code().isEmpty());

    // The late answers change nothing.
    clock.advance(2s);
    // The clock now stands at 10 s, past the 9 s at which the reads answer, so a late result would
    // have shown itself.
    EXPECT_FALSE(isAuth);
    EXPECT_TRUE(HostCountry::code().isEmpty());
}

TEST_F(AppStartupTest, TheCloudCoreFailsAtOnceWithoutOptionsAndIsAbandonedAfterTwelveSeconds)
{
    AppSettings::setCurrent(AppSettings{}); // no cloud options configured
    StartupEnvironment standard = StartupEnvironment::standard(nullptr);
    // Only the cloud step is the program's own; store, clock and console stay under the test's
    // control.
    StartupEnvironment env = environment();
    env.initializeCloudMessaging = standard.initializeCloudMessaging;
    auto root = start(std::move(env));
    EXPECT_TRUE(log.contains(QStringLiteral("⚠️ Firebase init timeout/erreur: [core/no-options]"))) << log.all().toStdString();
    root.reset();

    log.clear();
    RootView* started = nullptr;
    StartupEnvironment hanging = environment();
    // The core would answer after an hour, so only the time limit can end this wait: 11999 ms is
    // still too early, 12000 ms is enough.
    hanging.initializeCloudMessaging = [clock = &clock] { return cloudHanging(clock); };
    startInBackground(std::move(hanging), started);
    clock.advance(11999ms);
    EXPECT_EQ(started, nullptr);
    clock.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return started != nullptr; }));
    delete started;
    EXPECT_TRUE(log.contains(QStringLiteral("⚠️ Firebase init timeout/erreur: TimeoutException")));
}

TEST_F(AppStartupTest, OnASystemWithoutMessagingTheStartSaysSoOnceAsInformationNotAsAFault)
{
    // The program's own environment on a PC: no cloud-messaging service, configured or not.
    for (bool configured : {false, true}) {
        AppSettings settings;
        if (configured)
            settings.cloudMessaging = platform::CloudMessagingOptions{.apiKey = QStringLiteral("key"), .appId = QStringLiteral("app"),
                                                                      .projectId = QStringLiteral("project")};
        AppSettings::setCurrent(settings);
        const StartupEnvironment standard = StartupEnvironment::standard(nullptr);
        StartupEnvironment env = environment();
        env.initializeCloudMessaging = standard.initializeCloudMessaging;
        // Presence is taken from the standard environment too. The tests that expect a failure
        // line leave this member at its default, and the cloud step then runs and reports its
        // error.
        env.cloudMessagingPresent = standard.cloudMessagingPresent;
        log.clear();
        auto root = start(std::move(env));
        // Exactly one line, with options or without: the missing service decides, not the
        // configuration.
        EXPECT_EQ(log.lines().filter(QStringLiteral("Cloud messaging: no messaging service on this system")).size(), 1) << configured;
        EXPECT_TRUE(log.warnings().isEmpty()) << log.warnings().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("timeout/erreur")));
        EXPECT_EQ(firstScreen(*root), QStringLiteral("welcomeScreen"));
    }
    AppSettings::setCurrent(AppSettings{});
}

TEST_F(AppStartupTest, TheApplicationReadsTheHostsExtensionsAndSkipsAMissingCloudCore)
{
    EXPECT_EQ(platformExtensions().entries().size(), 10u) << "without a host: the platform's own ten";

    FakeHost host;
    // With audio alone registered, the cloud core is missing from the host's list, which is a
    // different error from missing options.
    host.registry.registerExtension(platform::ExtensionKind::AudioPlayback, QStringLiteral("AudioPlaybackPlugin"));
    usePlatformExtensionsOf(&host);
    StartupEnvironment env = environment();
    env.initializeCloudMessaging = StartupEnvironment::standard(&host).initializeCloudMessaging;
    auto root = start(std::move(env));
    // The host is a local object, so the process must let go of it before the test ends.
    usePlatformExtensionsOf(nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("⚠️ Firebase init timeout/erreur: [core/not-registered]"))) << log.all().toStdString();
}

TEST_F(AppStartupTest, AConsoleThatRefusesUtf8IsLoggedAndStartUpGoesOn)
{
    StartupEnvironment env = environment();
    // A text here is the reason for the refusal; an empty optional would mean success.
    env.setConsoleUtf8 = [] { return std::optional<QString>(QStringLiteral("The handle is invalid.")); };
    auto root = start(std::move(env));
    EXPECT_TRUE(log.contains(QStringLiteral("Could not set console encoding: The handle is invalid.")));
    EXPECT_EQ(firstScreen(*root), QStringLiteral("welcomeScreen"));
}
