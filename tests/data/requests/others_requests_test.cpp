/*
 * Runs the OthersRequests calls, and the process-wide CountryList and ServerSettings that are
 * filled from them, against a test backend with prepared replies. Each test registers replies by
 * verb and address, drives the coroutine to its end with QCoro::waitFor, and then compares the
 * result, the recorded requests and the logged lines. CountryList and ServerSettings are single
 * instances, so what one row leaves in them is still there for the next; rows that need a known
 * start clear or store it first. Much of what is checked is how a failure differs from an empty
 * result.
 */
#include "app/data/requests/others_requests.h"

#include "app/data/requests/host_country.h"
#include "app/presentation/state/country_list.h"
#include "app/utils/globals.h"
#include "support/backend_fixture.h"

#include <QUrl>

#include <qcoro/qcorotask.h>

#include <array>

#include <gtest/gtest.h>

namespace {

const QString kSettingsAddress = QStringLiteral("https://bj.merchant-backend.test/api/setting/GetAllSettings");

// Folds the absent value into the text "nothing", so one string comparison covers both outcomes;
// no two-letter code can be mistaken for it.
QString countryCode()
{
    return QCoro::waitFor(OthersRequests::getCurrentCountryCode()).value_or(QStringLiteral("nothing"));
}

// Compares hosts only, so a request counts whatever path or query was added to the service's
// address.
int requestsTo(const TestBackend& backend, const QString& address)
{
    int count = 0;
    for (const RecordedRequest& r : backend.requests())
        count += QUrl(r.address).host() == QUrl(address).host();
    return count;
}

// The texts go into the JSON unescaped, so neither may hold a quote or a backslash. Both places
// are filled by one arg call, so a percent sign in the value is not taken for a place.
QByteArray setting(const char* name, const char* value)
{
    return QStringLiteral(R"({"id":1,"name":"%1","value":"%2"})").arg(name, value).toUtf8();
}

// otpLength and otpRequired are there because an entry lacking both makes the whole list
// unreadable, as the last row of the provider test shows.
QByteArray operatorEntry(const char* code, const char* countryCode)
{
    // The quotes come with the value and not from the template below, so that a null pointer gives
    // a bare JSON null and not the text "null".
    const QString country = countryCode ? QStringLiteral("\"%1\"").arg(countryCode) : QStringLiteral("null");
    return QStringLiteral(R"({"id":1,"code":"%1","countryCode":%2,"otpLength":4,"otpRequired":true})")
        .arg(code, country)
        .toUtf8();
}

// Keeps three outcomes apart: no list gives "nothing", an empty list gives the empty text, and a
// filled list gives its codes in order, such as "MOOV,TMONEY".
QString operatorCodes(const std::optional<std::vector<OperatorModel>>& operators)
{
    if (!operators)
        return QStringLiteral("nothing");
    QStringList codes;
    for (const OperatorModel& o : *operators)
        codes << o.code.value_or(QString());
    return codes.join(QLatin1Char(','));
}

} // namespace

class OthersRequestsTest : public BackendTest {
protected:
    // The expected settings address has a bj host, so the country is set before each test; a test
    // that needs another one sets it again itself.
    void SetUp() override
    {
        BackendTest::SetUp();
        HostCountry::use(QStringLiteral("bj"));
    }
};

// A reply with status 200 ends the look-up even when its body is unusable, as the rows with a
// list, a number or an overlong text show. Statuses 429, 500 and 503 pass the question on, but a
// refused connection ends it at once. The first service's code comes from countryCode, so the XX
// beside TG is passed over; the second's comes from country_code.
TEST_F(OthersRequestsTest, CountryLookUpAsksTheNextServiceOnlyAfterAnotherStatus)
{
    struct Reply {
        int status;
        QByteArray body;
    };
    struct Case {
        std::optional<Reply> first; // none: connection refused
        std::optional<Reply> second;
        std::optional<Reply> third;
        const char* result;
        // Recorded requests for each service, in order. A refused connection records none, so the
        // row whose first service refuses expects 0, 0, 0.
        std::array<int, 3> asked;
        const char* line;
    } cases[] = {
        {Reply{200, R"({"countryCode":"TG","country_code":"XX"})"}, {}, {}, "TG", {1, 0, 0}, "getCurrentCountryCode: TG"},
        {Reply{429, "{}"}, Reply{200, R"({"country_code":"BJ"})"}, {}, "BJ", {1, 1, 0}, "getCurrentCountryCode1: null"},
        {Reply{500, "{}"}, Reply{503, "{}"}, Reply{404, R"({"countryCode":"SN","country_code":"SN"})"}, "SN", {1, 1, 1},
         "getCurrentCountryCode2: SN"},
        {std::nullopt, {}, {}, "nothing", {0, 0, 0}, "Error on getCurrentCountryCode: "},
        {Reply{200, "[]"}, {}, {}, "nothing", {1, 0, 0}, "Error on getCurrentCountryCode: "},
        {Reply{200, R"({"countryCode":7})"}, {}, {}, "nothing", {1, 0, 0}, "Error on getCurrentCountryCode: "},
        {Reply{200, R"({"countryCode":"tg.evil.example/x?"})"}, {}, {}, "nothing", {1, 0, 0},
         "ignored a country code that is not two letters"},
    };
    const QString services[] = {TestHosts::geolocation1, TestHosts::geolocation2, TestHosts::geolocation3};
    for (const Case& c : cases) {
        // Recorded requests add up within one backend: without a new one, the second row would
        // count 2 requests to the first service where it expects 1.
        backend = std::make_unique<TestBackend>();
        const std::optional<Reply> replies[] = {c.first, c.second, c.third};
        for (int i = 0; i < 3; ++i) {
            if (replies[i])
                backend->on("GET", services[i]).reply(replies[i]->status, replies[i]->body);
            else
                backend->refuse(QUrl(services[i]).host());
        }
        // Several rows expect the same error line, so a line left from an earlier row would
        // satisfy a later one.
        logs->clear();
        EXPECT_EQ(countryCode(), c.result) << c.result;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(requestsTo(*backend, services[i]), c.asked[size_t(i)]) << c.result << " service " << i;
        EXPECT_TRUE(logs->contains(c.line)) << c.line;
        // The row with the refused connection has no request to look at.
        if (!backend->requests().empty()) {
            EXPECT_FALSE(backend->lastRequest().header("Authorization"));
        }
    }
}

// An entry with the current country's code comes before the default one: with bj current, index 1
// is selected although tg is marked default. With ci, which matches no entry, the default at index
// 1 is taken, and with no default either the index is -1.
TEST_F(OthersRequestsTest, CountriesLoadOnceAndSelectTheCurrentOrDefaultCountry)
{
    struct Case {
        const char* current;
        QByteArray data;
        int selected;
    } cases[] = {
        {"bj", R"([{"id":1,"code":"tg","default":true},{"id":2,"code":"bj","dial_min_length":8.0}])", 1},
        {"ci", R"([{"id":1,"code":"tg"},{"id":2,"code":"bj","default":true}])", 1},
        {"ci", R"([{"id":1,"code":"tg"},{"id":2,"code":"bj"}])", -1},
        {"BJ", R"([{"id":1,"code":"bj"}])", -1}, // codes compare exactly
    };
    for (const Case& c : cases) {
        // A loaded list is not asked for again, so without this the later rows would still see the
        // countries of the first.
        CountryList::instance().clear();
        HostCountry::use(QString::fromLatin1(c.current));
        backend->on("GET", TestHosts::countriesService).reply(200, "{\"data\":" + c.data + "}");
        QCoro::waitFor(CountryList::instance().load());
        // The expected size is the number of "id" keys in the raw text, which holds as long as
        // each entry has exactly one.
        EXPECT_EQ(CountryList::instance().countries().size(), size_t(c.data.count("\"id\"")));
        EXPECT_EQ(CountryList::instance().selectedIndex(), c.selected) << c.data.toStdString();
        EXPECT_FALSE(backend->lastRequest().header("Authorization"));
    }
    // The list still holds the last row's single country, though nothing was selected from it.
    EXPECT_EQ(CountryList::instance().countries().front().code, "bj");

    const size_t sent = backend->requests().size();
    QCoro::waitFor(CountryList::instance().load());
    EXPECT_EQ(backend->requests().size(), sent) << "a loaded list is not asked for again";
}

// The rows fail in three ways: by status, by data being an object where a list is needed, and by
// an id given as text. One bad entry is enough to lose the list.
TEST_F(OthersRequestsTest, CountriesFailuresChangeNothing)
{
    struct Case {
        int status;
        QByteArray body;
        const char* line;
    } cases[] = {
        {503, "busy", "503\nGET https://countries.merchant-services.test/api/v1/countries\nbusy"},
        {200, R"({"data":{"id":1}})", "Error while getting country codes: "},
        {200, R"({"data":[{"id":"1"}]})", "Error while getting country codes: "},
    };
    for (const Case& c : cases) {
        backend->on("GET", TestHosts::countriesService).reply(c.status, c.body);
        // The same reply serves two calls: the direct one shows the absent value, and load() shows
        // that the list stays empty and unselected.
        EXPECT_FALSE(QCoro::waitFor(OthersRequests::getCountryCodes()).has_value());
        QCoro::waitFor(CountryList::instance().load());
        EXPECT_TRUE(CountryList::instance().countries().empty());
        EXPECT_EQ(CountryList::instance().selectedIndex(), -1);
        EXPECT_TRUE(logs->contains(c.line)) << c.line;
    }
}

TEST_F(OthersRequestsTest, SettingsFillTheProcessValuesByName)
{
    // Eleven entries, matching the logged count, which therefore includes the two whose names fill
    // nothing. Order matters: 2.0.0 and 2.1.0 reach the same value under different names, and the
    // second must replace the first.
    const QByteArray list = "[" + setting("MarchandAppWindowsVersion", "2.0.0") + "," + setting("MarchandWindowsVersion", "2.1.0")
                            + "," + setting("MarchandAppWindowsVersionLink", "https://dl.example/setup.exe") + ","
                            + setting("TicketPurchasePending", "En attente") + "," + setting("TicketPurchaseError", "Échec")
                            + "," + setting("ShowDeliveryDriverNumberOnOrder", "true") + "," + setting("DemoLogin", "")
                            + "," + setting("DemoPassword", "ignored") + "," + setting("DemoSerialNumber", "ignored") + ","
                            + setting("marchandwindowsversion", "9.9.9") + "," + setting("MarchandAppAndroidVersion", "5")
                            + "]";
    backend->on("GET", kSettingsAddress).reply(200, list);
    const ServerSettingsRead read = QCoro::waitFor(OthersRequests::getAllSettings());
    EXPECT_EQ(read.windowsVersion, QString("2.1.0")) << "the later entry wins; names compare exactly";
    // DemoLogin carries an empty value and still comes out true, so the entry being there is what
    // counts.
    EXPECT_TRUE(read.demoLogin && read.demoPassword && read.demoSerialNumber);
    const ServerSettings& server = ServerSettings::instance();
    EXPECT_FALSE(server.windowsVersion()) << "the request only reads; its caller stores";

    QCoro::waitFor(ServerSettings::instance().refresh());
    EXPECT_EQ(server.windowsVersion(), QString("2.1.0"));
    EXPECT_EQ(server.windowsVersionLink(), QString("https://dl.example/setup.exe"));
    EXPECT_EQ(server.ticketPurchasePendingMessage(), QString("En attente"));
    EXPECT_EQ(server.ticketPurchaseErrorMessage(), QString("Échec"));
    EXPECT_EQ(server.showDeliveryDriverNumberOnOrder(), QString("true"));
    EXPECT_EQ(server.demoSerialFor(kDemoLogin, kDemoPassword), QString(kDemoSerial))
        << "the configured credential, not the entry's";
    // The password written in the entry opens nothing; only the configured one gives the serial.
    EXPECT_EQ(server.demoSerialFor(kDemoLogin, "ignored"), std::nullopt);
    const RecordedRequest& sent = backend->lastRequest();
    for (const char* header : {"Authorization", "Content-Type", "Accept", "X-Tenant"})
        EXPECT_FALSE(sent.header(header)) << header;
    for (const QString& line : {"getAllSettings - URL: " + kSettingsAddress, QStringLiteral("getAllSettings - Response status: 200"),
                               QStringLiteral("getAllSettings - Found 11 settings"),
                               QStringLiteral("getAllSettings - windowsVersionLink: https://dl.example/setup.exe")})
        EXPECT_TRUE(logs->contains(line)) << line.toStdString();
}

// A failed refresh empties the version and its link but leaves the ticket text alone. In the last
// row the text entry stands before the unreadable one, so "Après" replaces "Avant" even though the
// call as a whole fails.
TEST_F(OthersRequestsTest, SettingsFailuresClearOnlyTheVersionValues)
{
    struct Case {
        int status;
        QByteArray body;
        const char* line;
        const char* pending; // the ticket text after the call
    } cases[] = {
        {500, "down", "getAllSettings - Error response: 500\nGET https://bj.merchant-backend.test/api/setting/GetAllSettings\ndown",
         "Avant"},
        {200, R"({"name":"MarchandWindowsVersion"})", "Error while getting all settings: ", "Avant"},
        // Entries before the unreadable one keep their effect.
        {200, "[" + setting("TicketPurchasePending", "Après") + R"(,{"id":"x"}])", "Error while getting all settings: ",
         "Après"},
    };
    ServerSettings& server = ServerSettings::instance();
    for (const Case& c : cases) {
        // Stored again for each row: the refresh before has emptied both version values, and
        // checking that they are empty would then prove nothing.
        server.store({.windowsVersion = QStringLiteral("1.0.0"),
                      .windowsVersionLink = QStringLiteral("https://dl.example/old.exe"),
                      .ticketPurchasePendingMessage = QStringLiteral("Avant")});
        backend->on("GET", kSettingsAddress).reply(c.status, c.body);
        logs->clear();
        QCoro::waitFor(server.refresh());
        EXPECT_FALSE(server.windowsVersion());
        EXPECT_FALSE(server.windowsVersionLink());
        EXPECT_EQ(server.ticketPurchasePendingMessage(), QString::fromUtf8(c.pending));
        EXPECT_TRUE(logs->contains(QString::fromUtf8(c.line))) << c.line;
    }
}

// With tg current, "TG" and "tg" both match, so letter case is ignored here, unlike in the country
// list. The sn entry and the one without a country drop out, which leaves MOOV before TMONEY.
TEST_F(OthersRequestsTest, ActiveProvidersAreTheCurrentCountrysInTheHubsOrder)
{
    const QString address = QStringLiteral("https://hub.merchant-services.test/api/CreditLoaders/GetActiveProviderV2");
    const QByteArray list = "[" + operatorEntry("MOOV", "TG") + "," + operatorEntry("WAVE", "sn") + ","
                            + operatorEntry("TMONEY", "tg") + "," + operatorEntry("NONE", nullptr) + "]";
    struct Case {
        int status;
        QByteArray body;
        const char* result;
        const char* line; // nullptr: no line
    } cases[] = {
        {200, list, "MOOV,TMONEY", nullptr},
        {200, "[]", "", nullptr},
        {500, list, "nothing", nullptr},
        {200, "{\"data\":" + list + "}", "nothing", "Error while getting active providers: "},
        {200, R"([{"id":1,"code":"MOOV","countryCode":"TG"}])", "nothing", "Error while getting active providers: "},
    };
    // Replaces the bj set by the fixture, which would match none of the entries.
    HostCountry::use(QStringLiteral("tg"));
    for (const Case& c : cases) {
        backend->on("GET", address).reply(c.status, c.body);
        logs->clear();
        EXPECT_EQ(operatorCodes(QCoro::waitFor(OthersRequests::getActiveProviders())), c.result) << c.body.toStdString();
        EXPECT_EQ(backend->lastRequest().address, address);
        EXPECT_FALSE(backend->lastRequest().header("Authorization"));
        // A row without a line demands an empty log: even the 500 passes silently here.
        if (c.line)
            EXPECT_TRUE(logs->contains(c.line));
        else
            EXPECT_TRUE(logs->lines().isEmpty()) << logs->all().toStdString();
    }
}
