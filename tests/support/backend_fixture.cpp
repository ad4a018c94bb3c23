/*
 * Gives each backend test the same starting point and clears up after it. SetUp() puts settings
 * and process-wide values in place first, then starts the captures, then the backend, so the
 * backend's whole life is captured. TearDown() searches the captured text before letting the
 * captures go, and resets the process-wide values once more. signIn() and knowBalance() then add
 * state to this base during a test.
 */
#include "support/backend_fixture.h"

#include "app/config/app_localizations.h"
#include "app/config/app_settings.h"
#include "app/data/requests/backend_answers.h"
#include "app/data/requests/host_country.h"
#include "app/data/requests/http_transport.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/presentation/state/account_balance_holder.h"
#include "app/presentation/state/cash_register_session_provider.h"
#include "app/presentation/state/country_list.h"
#include "app/presentation/state/last_direct_payment.h"
#include "app/presentation/state/pos_taxes.h"
#include "app/data/server_settings.h"
#include "app/utils/globals.h"
#include "app/data/signed_in_session.h"

#include <gtest/gtest.h>

QCoro::Task<std::optional<QString>> FakeCloudMessaging::initialize(platform::CloudMessagingOptions)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> FakeCloudMessaging::registrationToken()
{
    // Counted before the failure check, so a call that throws counts too.
    ++calls;
    if (fails)
        throw std::runtime_error("messaging service unavailable");
    const std::optional<QString> answer = token; // co_return of a member would move it out
    co_return answer;
}

namespace {

// The demo credential is not set here; SetUp() adds it to the copy it receives.
AppSettings testSettings()
{
    AppSettings s;
    s.backendDomain = QString::fromLatin1(TestHosts::backendDomain);
    s.paymentHubBaseAddress = QString::fromLatin1(TestHosts::paymentHub);
    s.countriesServiceAddress = QString::fromLatin1(TestHosts::countriesService);
    s.geolocationServiceAddresses = {QString::fromLatin1(TestHosts::geolocation1),
                                     QString::fromLatin1(TestHosts::geolocation2),
                                     QString::fromLatin1(TestHosts::geolocation3)};
    s.extraCertificateAuthorities = {TestCertificates::instance().trustedAuthorityFile};
    return s;
}

// Runs at both ends of a test: at the start against whatever ran earlier in the process, at the
// end so that tests without this fixture find the start values too. A new process-wide value that
// tests change belongs in this list.
void resetProcessValues()
{
    SignedInSession::instance().replace(std::nullopt);
    HostCountry::use(QStringLiteral("tg"));
    unauthorized().setValue(false);
    AccountBalanceHolder::instance().clear();
    // This period and the two time limits below are plain variables that a test may shorten;
    // without the reset, later tests would run with the shortened times.
    CashRegisterSessionProvider::recheckPeriod = std::chrono::milliseconds(30000);
    isCountryDeployed = false;
    CountryList::instance().clear();
    ServerSettings::instance().clear();
    LastDirectPayment::instance().forget();
    HttpTransport::defaultTimeLimit = HttpTransport::kDefaultTimeLimit;
    saleReplyTimeLimit = std::chrono::milliseconds(15000);
    PosTaxes::instance().clear();
}

} // namespace

void BackendTest::knowBalance(const QByteArray& figure)
{
    backend->on("GET", QStringLiteral("https://") + HostCountry::code() + QStringLiteral(".merchant-backend.test/api/BeneficiarySales/BeneficiaryBalances"))
        .reply(200, figure);
    // The route has to exist before the refresh asks for it. Waiting here means the holder has
    // finished its request when this method returns.
    QCoro::waitFor(AccountBalanceHolder::instance().refresh());
}

void BackendTest::SetUp()
{
    TempStoreTest::SetUp();
    AppSettings settings = testSettings();
    settings.demoLogin = QString::fromLatin1(kDemoLogin);
    settings.demoPassword = QString::fromLatin1(kDemoPassword);
    settings.demoSerialNumber = QString::fromLatin1(kDemoSerial);
    AppSettings::setCurrent(settings);
    resetProcessValues();
    // Each test starts with a backend that answers, and no unsettled write left by an earlier test
    // of the process.
    BackendAnswers::instance().forget();
    // existing() gives null when there is no record, and then there is nothing to empty.
    if (UnsettledWrites* record = UnsettledWrites::existing()) {
        record->removeAll();
        record->setSettleTime(std::nullopt);
    }
    // Each test starts in French, whatever an earlier test of the process chose.
    AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
    auto fake = std::make_unique<FakeCloudMessaging>();
    fake->token = QString::fromLatin1(kFcmToken);
    // The plain pointer is taken before the move, which leaves `fake` empty.
    messaging = fake.get();
    platform::setCloudMessaging(std::move(fake));
    // The captures start after the resets above, so what those steps log is not searched for
    // secrets.
    logs = std::make_unique<LogCapture>();
    console = std::make_unique<ConsoleCapture>();
    backend = std::make_unique<TestBackend>();
}

void BackendTest::TearDown()
{
    // The line break between the two texts keeps the end of one and the start of the other from
    // reading as a secret together.
    const QString everything = logs->all() + QLatin1Char('\n') + console->text();
    // One marker covers many values: "tok-SECRET-session" and "fcm-SECRET-registration" are both
    // found through "SECRET". An EXPECT, not an ASSERT, so each secret found is reported and the
    // clean-up below still runs.
    for (const char* secret : {"SECRET", kDemoLogin, kDemoPassword, kDemoSerial})
        EXPECT_FALSE(everything.contains(QLatin1String(secret))) << "a log line carries a secret: " << secret;
    backend.reset();
    console.reset();
    logs.reset();
    // The platform layer gives up the fake here, so the test's own pointer to it is cleared right
    // after.
    platform::setCloudMessaging(nullptr);
    messaging = nullptr;
    AppSettings::setCurrent({});
    resetProcessValues();
}

void BackendTest::signIn(const QString& token)
{
    // Replaces whatever session there was; the fields not set here keep their defaults.
    ResultModel session;
    session.isSuccess = true;
    session.token = token;
    SignedInSession::instance().replace(session);
}
