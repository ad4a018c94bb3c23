/*
 * Drives the account requests (sign-in, permissions, balance, sign-up, enrolment of a phone,
 * choice of the country host) against a scripted backend and checks what is sent, what comes back
 * and what the application keeps. One table pairs each request's name with its verb, its address
 * and a call that gives the outcome as text; most tests hold a smaller table of their own and look
 * the call up by name. Replies have to be scripted before the call that meets them. The selected
 * country, the session, the stored keys and the unauthorized signal are shared state, so tests set
 * their starting values themselves, often again for each row.
 */
#include "app/data/requests/api_requests.h"

#include "app/data/local_storage.h"
#include "app/data/requests/host_country.h"
#include "app/data/requests/request_frame.h"
#include "app/data/signed_in_session.h"
#include "app/data/storage_keys.h"
#include "app/presentation/state/app_color_cubit.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/presentation/state/session_rights.h"
#include "app/utils/globals.h"
#include "support/backend_fixture.h"
#include "support/endpoint_table.h"
#include "support/state_recorder.h"
#include "support/wait_until.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <functional>

using rec::Json;

namespace {

// The address while the selected country is bj, which the fixture sets before each test; a test
// that selects another country cannot count on it.
const QString kCountryApi = QStringLiteral("https://bj.merchant-backend.test/api/");
// Stays on tg whatever country is selected: the list of deployed countries is asked for here even
// while the code is bj or ci.
const QString kFixedApi = QStringLiteral("https://tg.merchant-backend.test/api/");
// Takes the country's domain as the last part of the path, so its own host does not change with
// the country.
const QString kHub = QStringLiteral("https://hub.merchant-services.test/api/");
// The permission "old" and the module "POS" are the values before a refresh, and the colour is the
// one the application must take on once this reply becomes the session.
const QString kSignInReply = QStringLiteral(
    R"({"isSuccess":true,"token":"tok-SECRET-login","message":"Bienvenue","beneficiaryBrandingColor":"#112233","permissions":["old"],"erpModules":["POS"]})");

// Waits for the asynchronous read, so a test can compare the value at once. A key with nothing
// stored gives an invalid QVariant, which the tests take as the sign that a request wrote nothing.
QVariant stored(const char* key)
{
    return QCoro::waitFor(LocalStorage(key).getData());
}

// The same three values, in the same order, as in the enrolment look-up's scripted reply, so that
// one can be compared with the other as a whole.
StorageLocationBeneficiaryModel pointOfSale()
{
    return StorageLocationBeneficiaryModel{QStringLiteral("SL-1"), QStringLiteral("B-7"), QStringLiteral("Boutique")};
}

// Fills in only part of the form. The table of request shapes still expects keys such as Tel1,
// Image and LocationLong, so a field left alone here has its key in the body all the same.
RegisterModel signUp()
{
    RegisterModel m;
    m.address = QStringLiteral("Rue 1");
    m.name = QStringLiteral("Awa");
    m.mob1 = QStringLiteral("90000000");
    m.email1 = QStringLiteral("awa@shop.tg");
    m.desiredCountryIsoCode = QStringLiteral("TG");
    m.defaultCountryIsoCode = QStringLiteral("TG");
    return m;
}

// Nothing is sent while the table is built: each row holds a call that starts with run(). Two
// rows, beneficiaryExistsByEmail and getPOSByEmailRequest, share verb and address and differ in
// their headers and in how they read the reply, so rows are looked up by name and not by address.
std::vector<EndpointCase> operations()
{
    return {
        {"loginRequest", "POST", kCountryApi + "authentication/Login",
         [] { return awaitedText(ApiRequests::loginRequest("awa", "pw-SECRET-1", "SN-1")); }},
        {"refreshMobilePermissions", "GET", kCountryApi + "MobilePermissions/Me",
         [] { return awaitedText(ApiRequests::refreshMobilePermissions()); }},
        {"changePasswordRequest", "POST", kCountryApi + "Authentication/ChangePassword",
         [] { return awaitedText(ApiRequests::changePasswordRequest("ACC-9", "pw-SECRET-2")); }},
        {"accountBalanceRequest", "GET", kCountryApi + "BeneficiarySales/BeneficiaryBalances",
         [] { return awaitedText(ApiRequests::accountBalanceRequest()); }},
        {"register", "POST", kCountryApi + "Authentication/RegistrationTenant",
         [] { return awaitedText(ApiRequests::registerRequest(signUp())); }},
        {"getRegistrationCategories", "GET", kCountryApi + "Authentication/RegistrationBeneficiaryCategories",
         [] { return awaitedText(ApiRequests::getRegistrationCategories()); }},
        {"beneficiaryExistsByEmail", "GET", kCountryApi + "Authentication/FindBeneficiaryByMail/jo@shop.tg",
         [] { return awaitedText(ApiRequests::beneficiaryExistsByEmail("jo@shop.tg")); }},
        {"getPOSByEmailRequest", "GET", kCountryApi + "Authentication/FindBeneficiaryByMail/jo@shop.tg",
         [] { return awaitedText(ApiRequests::getPOSByEmailRequest("jo@shop.tg")); }},
        {"addPhoneRequest", "POST", kCountryApi + "Authentication/CreatemobilePhone",
         [] { return awaitedText(ApiRequests::addPhoneRequest(pointOfSale(), "SN-1", "M-1", "jo@shop.tg")); }},
        {"getAllCountriesDeployedRequest", "GET", kFixedApi + "setting/GetAllCountriesDeployed",
         [] { return awaitedText(ApiRequests::getAllCountriesDeployedRequest()); }},
        {"getDomainRequest", "GET", kHub + "DomaineName/DomaineNameVerification/bj.merchant-backend.test",
         [] { return awaitedText(ApiRequests::getDomainRequest()); }},
    };
}

} // namespace

class AccountRequestsTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // The code is set through a static call and some tests end on another one (the
        // deployed-countries test ends on tg), so each test starts again from bj.
        HostCountry::use(QStringLiteral("bj"));
        // The country look-ups of this file find BJ.
        backend->on("GET", TestHosts::geolocation1).reply(200, R"({"countryCode":"BJ"})");
    }

    // Puts the same record in both places where a session lives, on disk and in memory. They are
    // checked apart: a refused request may drop the stored copy while the one in memory stays, and
    // a permissions refresh has to change both.
    void storeSession()
    {
        QCoro::waitFor(LocalStorage(StorageKeys::authData).setData(kSignInReply));
        SignedInSession::instance().replace(ResultModel::fromJson(kSignInReply));
    }
};

// Each row gives the headers that must be there with their values, then the headers that must be
// absent, then the keys of the body. An X-Tenant with an empty value is not the same as none:
// changePasswordRequest sends it empty, loginRequest leaves it out.
TEST_F(AccountRequestsTest, EachEndpointSendsItsVerbAddressHeadersAndBody)
{
    const ExpectedRequestShape cases[] = {
        {"loginRequest",
         {{"Content-Type", "application/json"}, {"Accept", "application/json"}},
         {"Authorization", "X-Tenant"},
         {"Login", "Password", "SerialNumber", "Fcm"}},
        {"refreshMobilePermissions", {{"Authorization", "Bearer tok-SECRET-login"}}, {"Content-Type", "X-Tenant"}, {}},
        {"changePasswordRequest",
         {{"Content-Type", "application/json"}, {"Authorization", "Bearer tok-SECRET-login"}, {"X-Tenant", ""}},
         {"Accept"},
         {"beneficiairyAccountId", "password"}},
        {"accountBalanceRequest",
         {{"Authorization", "Bearer tok-SECRET-login"}, {"X-Tenant", ""}},
         {"Content-Type", "Accept"},
         {}},
        {"register",
         {{"Content-Type", "application/json"}, {"Accept", "application/json"}},
         {"Authorization", "X-Tenant"},
         {"Address", "Name", "Tel1", "Mob1", "ReversalNum1", "LoyaltyPointValue", "Isactive", "LocationLong",
          "LocationLat", "Image", "Email1", "DesiredCountryIsoCode", "DefaultCountryIsoCode", "Channel"}},
        {"getRegistrationCategories", {{"Accept", "application/json"}}, {"Authorization", "X-Tenant"}, {}},
        {"beneficiaryExistsByEmail", {{"Accept", "application/json"}, {"X-Tenant", ""}}, {"Authorization"}, {}},
        {"getPOSByEmailRequest", {{"X-Tenant", ""}}, {"Authorization", "Accept", "Content-Type"}, {}},
        {"addPhoneRequest",
         {{"Content-Type", "application/json"}, {"X-Tenant", ""}},
         {"Authorization", "Accept"},
         {"email", "serialNumber", "deviceModelCode", "storagelocationid", "beneficiaryId", "name"}},
        {"getAllCountriesDeployedRequest",
         {{"Authorization", "Bearer tok-SECRET-login"}, {"X-Tenant", ""}},
         {"Content-Type"},
         {}},
        {"getDomainRequest", {{"Authorization", "Bearer tok-SECRET-login"}, {"X-Tenant", ""}}, {"Content-Type"}, {}},
    };
    // With a session at hand, a request without Authorization leaves it out by its own rule and
    // not for want of a token; sign-in and sign-up are such requests.
    storeSession();
    const auto all = operations();
    for (const ExpectedRequestShape& c : cases) {
        expectSends(*backend, caseNamed(all, c.name), c);
        HostCountry::use(QStringLiteral("bj")); // the country look-ups may have changed it
    }
}

// Compares whole bodies where the table of shapes looks at keys, so a value under the wrong key
// shows here. Fcm is the one value the caller does not pass: the request gets it from the
// messaging service.
TEST_F(AccountRequestsTest, BodiesCarryTheArgumentsAndTheMessagingToken)
{
    const auto all = operations();
    // Any reply will do, since only what was sent is read and the results of the calls are
    // dropped.
    for (const char* name : {"loginRequest", "changePasswordRequest", "addPhoneRequest"})
        backend->on("POST", caseNamed(all, name).address).reply(500, "{}");

    // The body is checked straight after its own call, because lastRequest() moves on with the
    // next one.
    caseNamed(all, "loginRequest").run();
    EXPECT_EQ(backend->lastRequest().json(),
              Json::parse(R"({"Login":"awa","Password":"pw-SECRET-1","SerialNumber":"SN-1","Fcm":"fcm-SECRET-registration"})"));
    caseNamed(all, "changePasswordRequest").run();
    EXPECT_EQ(backend->lastRequest().json(), Json::parse(R"({"beneficiairyAccountId":"ACC-9","password":"pw-SECRET-2"})"));
    caseNamed(all, "addPhoneRequest").run();
    EXPECT_EQ(backend->lastRequest().json(),
              Json::parse(R"({"email":"jo@shop.tg","serialNumber":"SN-1","deviceModelCode":"M-1","storagelocationid":"SL-1","beneficiaryId":"B-7","name":"Boutique"})"));
}

// Each operation meets a 401 and a 500 with the same refusal in the body. Those that answer with a
// record pass its message on ("record refused expired"); the others give their plain failure
// value, which is an empty list for the registration categories and "nothing" for the rest. The
// rule says what the 401 does to the session and the signal.
TEST_F(AccountRequestsTest, FailureRepliesGiveTheFailureValueAndApplyTheRows401Rule)
{
    struct Case {
        const char* name;
        Rule401 rule;
        const char* result; // the same for 401 and 500: the body is the backend's refusal
    } cases[] = {
        {"loginRequest", Rule401::DropClear, "record refused expired"},
        {"refreshMobilePermissions", Rule401::DropOnly, "nothing"},
        {"changePasswordRequest", Rule401::DropClear, "nothing"},
        {"accountBalanceRequest", Rule401::DropClear, "nothing"},
        {"register", Rule401::None, "nothing"},
        {"getRegistrationCategories", Rule401::None, "[]"},
        {"beneficiaryExistsByEmail", Rule401::None, "nothing"},
        {"getPOSByEmailRequest", Rule401::DropClear, "record refused expired"},
        {"addPhoneRequest", Rule401::DropClear, "record refused expired"},
        {"getAllCountriesDeployedRequest", Rule401::DropClear, "nothing"},
        {"getDomainRequest", Rule401::DropClear, "nothing"},
    };
    const auto all = operations();
    for (const Case& c : cases) {
        const EndpointCase& op = caseNamed(all, c.name);
        for (const int status : {401, 500}) {
            // Stored again for each status, because a 401 under a drop rule takes the stored
            // session away and the 500 after it would start without one.
            storeSession();
            expectFailureRule(*backend, op, status, c.rule, QString::fromUtf8(c.result),
                              R"({"isSuccess":false,"message":"expired"})");
            EXPECT_TRUE(signedInRecord()) << c.name << ": the session in memory stays";
        }
    }
}

// The status is 200 throughout, so it is the decoding that fails: no JSON at all, an array in
// place of an object, or a field of the wrong type such as isSuccess given as "yes" or 1. One bad
// element spoils a whole list: the categories reply has a good first entry and a 3 after it, and
// gives an empty list.
TEST_F(AccountRequestsTest, AReplyOfTheWrongKindGivesTheFailureValueAndOneLine)
{
    struct Case {
        const char* name;
        QByteArray body;
        const char* result;
    } cases[] = {
        {"loginRequest", "[1]", "record refused Erreur réseau: "},
        {"refreshMobilePermissions", "[]", "nothing"},
        {"changePasswordRequest", "\"text\"", "nothing"},
        {"accountBalanceRequest", "\"12\"", "nothing"},
        {"register", "[]", "nothing"},
        {"getRegistrationCategories", "[{\"code\":\"01\"}, 3]", "[]"},
        {"beneficiaryExistsByEmail", "<html></html>", "nothing"},
        {"getPOSByEmailRequest", R"({"isSuccess":"yes"})", "record refused Erreur réseau: "},
        {"addPhoneRequest", R"({"isSuccess":1})", "record refused Erreur réseau: "},
        {"getAllCountriesDeployedRequest", R"({"TG":true})", "nothing"},
        {"getDomainRequest", R"("yes")", "nothing"},
    };
    storeSession();
    const auto all = operations();
    for (const Case& c : cases) {
        const EndpointCase& op = caseNamed(all, c.name);
        backend->on(op.method, op.address).reply(200, c.body);
        // Cleared for each row, so that the line found was written by this operation and not by an
        // earlier one.
        logs->clear();
        const QString result = op.run();
        // Only the start is compared: after "Erreur réseau: " comes the text of the error itself,
        // which is not fixed here.
        EXPECT_TRUE(result.startsWith(QString::fromUtf8(c.result))) << c.name << ": " << result.toStdString();
        // Sign-in reports to the console with a wording of its own, the other operations to the
        // log under their name; qstrcmp gives 0 for equal names.
        const QString line = qstrcmp(c.name, "loginRequest") == 0 ? QStringLiteral("loginRequest: EXCEPTION ")
                                                                  : QStringLiteral("Error in ") + c.name + ": ";
        const QString channel = qstrcmp(c.name, "loginRequest") == 0 ? console->text() : logs->all();
        EXPECT_TRUE(channel.contains(line)) << c.name;
    }
}

// The request gives the backend's record and changes nothing of the application; a record with a
// token becomes the session through the sign-in's state machine (its caller).
TEST_F(AccountRequestsTest, SignInGivesTheRecordAndTheStateMachineMakesATokenTheSession)
{
    // Kept to show both halves of the rule: after the bare request the colour is still this one,
    // after the state machine's sign-in it is #112233, that is QColor(0x11, 0x22, 0x33).
    const QColor colourBefore = appColorCubit().state();
    const QString address = kCountryApi + "authentication/Login";
    // Raised before the first sign-in, so the last check can tell that none of the three that
    // follow lowered it.
    unauthorized().setValue(true);

    // A refusal can come with status 200: isSuccess decides, and the caller gets an ordinary
    // record with the backend's words.
    backend->on("POST", address).reply(200, R"({"isSuccess":false,"message":"Mot de passe incorrect"})");
    ResultModel refused = QCoro::waitFor(ApiRequests::loginRequest("awa", "pw-SECRET-1", "SN-1"));
    EXPECT_EQ(resultText(refused), "record refused Mot de passe incorrect");

    backend->on("POST", address).reply(200, kSignInReply.toUtf8());
    const ResultModel signedIn = QCoro::waitFor(ApiRequests::loginRequest("awa", "pw-SECRET-1", "SN-1"));
    EXPECT_EQ(signedIn.token, QString("tok-SECRET-login"));
    EXPECT_FALSE(signedInRecord()) << "the request changes no application state";
    EXPECT_FALSE(stored(StorageKeys::authData).isValid());
    EXPECT_EQ(appColorCubit().state(), colourBefore);
    // Unlike the session, the messaging token is in storage by now. A later sign-in that gets no
    // fresh token sends this one.
    EXPECT_EQ(stored(StorageKeys::fcm), QVariant(QString(kFcmToken)));
    // The console tells whether there is a messaging token ("present" or "null") and does not need
    // its value; the status and the backend's message each have their own line.
    const QString lines = console->text();
    EXPECT_TRUE(lines.contains("loginRequest: token=present, sending POST to " + address));
    EXPECT_TRUE(lines.contains("loginRequest: statusCode=200"));
    EXPECT_TRUE(lines.contains("loginRequest: isSuccess=true, message=Bienvenue"));

    MerchantBloc bloc;
    // Attached before the event is added, so no state of this sign-in goes by unseen.
    StateRecorder recorder(bloc);
    // Read just before the event, so the change seen afterwards belongs to this sign-in and not to
    // the bare requests above.
    const quint64 scopeBefore = SignedInSession::instance().scope();
    bloc.add(LoginEvent("awa", "pw-SECRET-1", "SN-1"));
    recorder.waitFor<LoginSuccessState>();
    // An ASSERT, because the next line reads through the record and must not run without one.
    ASSERT_TRUE(signedInRecord());
    EXPECT_EQ(signedInRecord()->token, signedIn.token);
    EXPECT_NE(SignedInSession::instance().scope(), scopeBefore) << "a new session: earlier replies are dropped";
    EXPECT_EQ(ResultModel::fromJson(stored(StorageKeys::authData).toString()).token, signedIn.token);
    EXPECT_EQ(appColorCubit().state(), QColor(0x11, 0x22, 0x33));
    EXPECT_TRUE(unauthorized().value()) << "a success leaves the signal to the sign-in screen";
}

// Three ways to fail: the backend answers with a record, something answers with a page, or nobody
// answers. All of them end in a ResultModel with a message to show, so the caller has no error to
// catch.
TEST_F(AccountRequestsTest, SignInFailuresGiveTheBackendsRecordOrAnErrorRecord)
{
    const QString address = kCountryApi + "authentication/Login";
    // 6 + 494 = 500 characters. The message is to keep the first 200, "<html>" and 194 times p,
    // after the text "HTTP 502: ", so a long page does not reach the screen whole.
    const QByteArray page = "<html>" + QByteArray(494, 'p');
    struct Case {
        int status;
        QByteArray body;
        QString message;
    } cases[] = {
        {400, R"({"isSuccess":false,"message":"Compte bloqué","code":"03"})", QStringLiteral("Compte bloqué")},
        {502, page, "HTTP 502: " + QString::fromLatin1(page.left(200))},
    };
    for (const Case& c : cases) {
        // Raised again for each row, since the failure of the row before has lowered it.
        unauthorized().setValue(true);
        backend->on("POST", address).reply(c.status, c.body);
        const ResultModel r = QCoro::waitFor(ApiRequests::loginRequest("awa", "pw-SECRET-1", "SN-1"));
        EXPECT_FALSE(r.isSuccess);
        EXPECT_EQ(r.message, c.message);
        EXPECT_FALSE(unauthorized().value()) << "drop+clear lowers the signal on a failure";
        EXPECT_TRUE(console->text().contains(QStringLiteral("loginRequest: FAILED statusCode=%1, body=").arg(c.status)));
    }

    // With the connection refused there is no status to report: the text starts as a network error
    // and the console gets the EXCEPTION line in place of the FAILED one.
    backend->refuse(QStringLiteral("bj.merchant-backend.test"));
    const ResultModel offline = QCoro::waitFor(ApiRequests::loginRequest("awa", "pw-SECRET-1", "SN-1"));
    EXPECT_TRUE(offline.message.startsWith("Erreur réseau: ")) << offline.message.toStdString();
    EXPECT_TRUE(console->text().contains("loginRequest: EXCEPTION "));
    EXPECT_FALSE(signedInRecord());
}

// A fresh token is asked for three times, whether the service has none or throws an error. After
// that the stored one is sent, and with nothing stored the body still has the key Fcm, holding
// null.
TEST_F(AccountRequestsTest, SignInFallsBackOnTheStoredMessagingToken)
{
    struct Case {
        bool fails;
        const char* storedToken; // nullptr: none stored
        Json sentFcm;
        const char* line;
    } cases[] = {
        {false, nullptr, nullptr, "❌ Aucun token FCM disponible"},
        {false, "fcm-SECRET-old", "fcm-SECRET-old", "⚠️ Token FCM depuis le cache (pas de token frais disponible)"},
        {true, "fcm-SECRET-old", "fcm-SECRET-old", "Tentative 3/3 échouée pour récupérer le token FCM: "},
    };
    backend->on("POST", kCountryApi + "authentication/Login").reply(500, "{}");
    for (const Case& c : cases) {
        // Takes away what the row before, or an earlier sign-in, left in storage; the first row
        // needs it empty.
        QCoro::waitFor(LocalStorage(StorageKeys::fcm).removeData());
        if (c.storedToken)
            QCoro::waitFor(LocalStorage(StorageKeys::fcm).setData(QString::fromLatin1(c.storedToken)));
        // The two settings make the two kinds of failure: without fails the service answers with
        // no token, with it the request for one breaks off. The counter goes back to 0 so that 3
        // is the count of this row alone.
        messaging->token.reset();
        messaging->fails = c.fails;
        messaging->calls = 0;
        QCoro::waitFor(ApiRequests::loginRequest("awa", "pw-SECRET-1", "SN-1"));
        EXPECT_EQ(messaging->calls, 3) << "three tries";
        // at() throws on a missing key, so this also shows that Fcm is sent when its value is
        // null.
        EXPECT_EQ(backend->lastRequest().json().at("Fcm"), c.sentFcm);
        EXPECT_TRUE(logs->contains(QString::fromUtf8(c.line))) << c.line;
        EXPECT_TRUE(console->text().contains(QStringLiteral("loginRequest: token=%1,").arg(c.storedToken ? "present" : "null")));
    }
}

// A service that is absent differs from one that gives no token: it is not asked even once, so
// sign-in goes straight to the stored token, or to null.
TEST_F(AccountRequestsTest, WithoutAMessagingServiceSignInAsksForNoToken)
{
    messaging->present = false;
    backend->on("POST", kCountryApi + "authentication/Login").reply(500, "{}");
    const struct {
        const char* storedToken; // nullptr: none stored
        Json sentFcm;
    } cases[] = {{nullptr, nullptr}, {"fcm-SECRET-old", "fcm-SECRET-old"}};
    for (const auto& c : cases) {
        QCoro::waitFor(LocalStorage(StorageKeys::fcm).removeData());
        if (c.storedToken)
            QCoro::waitFor(LocalStorage(StorageKeys::fcm).setData(QString::fromLatin1(c.storedToken)));
        messaging->calls = 0;
        QCoro::waitFor(ApiRequests::loginRequest("awa", "pw-SECRET-1", "SN-1"));
        EXPECT_EQ(messaging->calls, 0) << "no token is asked for, so no retry waits";
        EXPECT_EQ(backend->lastRequest().json().at("Fcm"), c.sentFcm);
    }
    // The log is not cleared between the rows, so this one check covers both sign-ins.
    EXPECT_FALSE(logs->contains(QStringLiteral("Tentative")));

    // The fixture's pointer no longer reaches the client in use after this call, so it is cleared
    // too. cloudMessaging() still gives an object that can be called, one that reports itself as
    // absent.
    platform::setCloudMessaging(nullptr); // the build's own client on a desktop
    messaging = nullptr;
    EXPECT_FALSE(platform::cloudMessaging().isPresent());
}

// The refresh goes through SessionRights, which carries the reply into the session in memory and
// on disk.
TEST_F(AccountRequestsTest, PermissionsRefreshUpdatesTheSession)
{
    // Three replies, three rules. An entry that is no text is turned into one (7 becomes "7").
    // Modules that are not sent leave the old ones, "POS". Permissions that are null make the
    // whole reply count for nothing, so the "CRM" sent beside them is not taken over either.
    struct Case {
        QByteArray reply;
        const char* result;
        QStringList permissions;
        QStringList modules;
    } cases[] = {
        {R"({"permissions":["sale.create",7],"modules":["CRM"]})", "sale.create,7", {"sale.create", "7"}, {"CRM"}},
        {R"({"permissions":["x"]})", "x", {"x"}, {"POS"}},
        {R"({"permissions":null,"modules":["CRM"]})", "nothing", {"old"}, {"POS"}},
    };
    for (const Case& c : cases) {
        // Brings back "old" and "POS" for each row; without it the second row would find the "CRM"
        // of the first.
        storeSession();
        backend->on("GET", kCountryApi + "MobilePermissions/Me").reply(200, c.reply);
        int told = 0;
        // Connected after storeSession(), whose own change of the record must not be counted. The
        // lambda refers to a variable of this loop round, so it has to be disconnected before the
        // round ends.
        const QMetaObject::Connection listener =
            QObject::connect(&SignedInSession::instance(), &SignedInSession::recordChanged, [&] { ++told; });
        EXPECT_EQ(resultText(QCoro::waitFor(SessionRights::refresh())), c.result);
        QObject::disconnect(listener);
        // One signal and not two, even in the first row where permissions and modules both change;
        // none when the reply changed nothing.
        EXPECT_EQ(told, c.permissions == QStringList{"old"} ? 0 : 1) << "the screens showing the rights are told";
        ASSERT_TRUE(signedInRecord() && signedInRecord()->permissions && signedInRecord()->erpModules);
        EXPECT_EQ(*signedInRecord()->permissions, c.permissions);
        EXPECT_EQ(*signedInRecord()->erpModules, c.modules);
        // The stored record is written again with the new permissions and has to keep its other
        // fields, the token above all, or the next start would find no session.
        const ResultModel saved = ResultModel::fromJson(stored(StorageKeys::authData).toString());
        EXPECT_EQ(*saved.permissions, c.permissions);
        EXPECT_EQ(saved.token, QString("tok-SECRET-login"));
    }
}

// "nothing" and a value mean different things to the caller: a balance or an answer that could not
// be had is not a 0 or a "no".
TEST_F(AccountRequestsTest, BalanceAndEmailCheckReadTheirBareValues)
{
    // For the e-mail check the key counts in both spellings, and IsSuccess true wins over
    // isSuccess false. Only a real true counts, so the text "true" gives false. A 404 gives
    // "nothing" although its body says false, because the status is looked at first.
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        const char* result;
    } cases[] = {
        {"accountBalanceRequest", 200, "null", "nothing"},
        {"accountBalanceRequest", 200, "12500", "12500"},
        {"accountBalanceRequest", 204, "", "nothing"}, // the empty text is not JSON
        {"beneficiaryExistsByEmail", 200, R"({"IsSuccess":true})", "true"},
        {"beneficiaryExistsByEmail", 200, R"({"isSuccess":false,"IsSuccess":true})", "true"},
        {"beneficiaryExistsByEmail", 200, R"({"isSuccess":false})", "false"},
        {"beneficiaryExistsByEmail", 200, R"({"isSuccess":"true"})", "false"},
        {"beneficiaryExistsByEmail", 204, "", "nothing"},
        {"beneficiaryExistsByEmail", 404, R"({"isSuccess":false})", "nothing"},
    };
    storeSession();
    const auto all = operations();
    for (const Case& c : cases) {
        const EndpointCase& op = caseNamed(all, c.name);
        backend->on(op.method, op.address).reply(c.status, c.body);
        EXPECT_EQ(op.run(), c.result) << c.name << " " << c.body.toStdString();
    }
}

// Sign-up and its categories come back as the backend wrote them: the capital in "Message" stays.
// The password change is read into a record and shows only its success and its words.
TEST_F(AccountRequestsTest, SignUpEndpointsHandOverTheDecodedReply)
{
    backend->on("POST", kCountryApi + "Authentication/RegistrationTenant")
        .reply(200, R"({"isSuccess":true,"Message":"Créé"})");
    EXPECT_EQ(awaitedText(ApiRequests::registerRequest(signUp())), R"({"isSuccess":true,"Message":"Créé"})");
    backend->on("GET", kCountryApi + "Authentication/RegistrationBeneficiaryCategories")
        .reply(200, R"([{"code":"01","name":"Restaurant"},{"code":"1","name":"Boutique"}])");
    // "01" and "1" are two categories. They stay texts; read as numbers they would become one.
    EXPECT_EQ(awaitedText(ApiRequests::getRegistrationCategories()),
              R"([{"code":"01","name":"Restaurant"},{"code":"1","name":"Boutique"}])");
    backend->on("POST", kCountryApi + "Authentication/ChangePassword")
        .reply(200, R"({"isSuccess":true,"message":"Mot de passe modifié"})");
    EXPECT_EQ(awaitedText(ApiRequests::changePasswordRequest("ACC-9", "pw-SECRET-2")),
              "record ok Mot de passe modifié");
}

// The look-up does two things: it returns the points of sale and it stores the account id that
// came with them.
TEST_F(AccountRequestsTest, EnrolmentLookUpKeepsTheAccountIdAndReturnsRefusals)
{
    const QString address = kCountryApi + "Authentication/FindBeneficiaryByMail/jo@shop.tg";
    backend->on("GET", address)
        .reply(200, R"({"isSuccess":true,"beneficiairyAccountId":"ACC-9","storagelocationBeneficiary":[{"storagelocationid":"SL-1","beneficiaryId":"B-7","name":"Boutique"}]})");
    const StorageLocationModel found = QCoro::waitFor(ApiRequests::getPOSByEmailRequest("jo@shop.tg"));
    ASSERT_TRUE(found.storageLocationBeneficiary);
    EXPECT_EQ(found.storageLocationBeneficiary->front(), pointOfSale());
    EXPECT_EQ(stored(StorageKeys::accountId), QVariant(QString("ACC-9")));

    // The backend's words are used when the body is a record; a body that is no JSON is quoted
    // after its status, so "oops" with 500 reads "HTTP 500: oops".
    struct Case {
        int status;
        QByteArray body;
        const char* result;
    } refusals[] = {
        {404, R"({"isSuccess":false,"message":"Aucun marchand"})", "record refused Aucun marchand"},
        {500, "oops", "record refused HTTP 500: oops"},
    };
    for (const Case& c : refusals) {
        backend->on("GET", address).reply(c.status, c.body);
        EXPECT_EQ(awaitedText(ApiRequests::getPOSByEmailRequest("jo@shop.tg")), c.result);
    }

    const QString enrol = kCountryApi + "Authentication/CreatemobilePhone";
    // A phone already enrolled is answered with 409, and the caller still gets the backend's
    // record and its message, not a general error.
    backend->on("POST", enrol).reply(409, R"({"isSuccess":false,"message":"Device already exist"})");
    EXPECT_EQ(awaitedText(ApiRequests::addPhoneRequest(pointOfSale(), "SN-1", "M-1", "jo@shop.tg")),
              "record refused Device already exist");
    backend->on("POST", enrol).reply(200, R"({"isSuccess":true,"message":"Terminal ajouté"})");
    EXPECT_EQ(awaitedText(ApiRequests::addPhoneRequest(pointOfSale(), "SN-1", "M-1", "jo@shop.tg")),
              "record ok Terminal ajouté");
}

// The country found by the look-up is searched for in the deployed list. If it is there its code,
// in small letters, becomes the host country, otherwise tg does, and the choice is stored. SN is
// not in the list, so the host becomes tg.
TEST_F(AccountRequestsTest, DeployedCountriesChooseTheBackendHost)
{
    struct Case {
        const char* detected;
        bool deployed;
        const char* country;
    } cases[] = {
        {"TG", true, "tg"},
        {"BJ", true, "bj"},
        {"SN", false, "tg"},
        {"tg", false, "tg"}, // the comparison keeps the letter case the service gave
    };
    const QString address = kFixedApi + "setting/GetAllCountriesDeployed";
    backend->on("GET", address).reply(200, R"(["TG","BJ"])");
    for (const Case& c : cases) {
        backend->on("GET", TestHosts::geolocation1).reply(200, QStringLiteral(R"({"countryCode":"%1"})").arg(c.detected).toUtf8());
        // No row expects ci, so a tg or bj found afterwards was set by this call.
        HostCountry::use(QStringLiteral("ci"));
        EXPECT_EQ(awaitedText(ApiRequests::getAllCountriesDeployedRequest()), R"(["TG","BJ"])");
        // A global flag that outlives the call: the SN row, coming after BJ, also shows that it
        // goes back to false.
        EXPECT_EQ(isCountryDeployed, c.deployed) << c.detected;
        EXPECT_EQ(HostCountry::code(), c.country) << c.detected;
        EXPECT_EQ(stored(StorageKeys::countryCode), QVariant(QString(c.country))) << c.detected;
    }
    // One traced entry holds three lines: the name with the status, the verb with the address, and
    // the reply.
    EXPECT_TRUE(logs->contains("getAllCountriesDeployedRequest: 200\nGET " + address + "\n[\"TG\",\"BJ\"]"));
}

TEST_F(AccountRequestsTest, WithoutADetectedCountryNothingChanges)
{
    // Three look-ups, each finding no code; then the deployed list cannot be matched.
    backend->on("GET", TestHosts::geolocation1).reply(200, R"({"countryCode":null})");
    backend->on("GET", kFixedApi + "setting/GetAllCountriesDeployed").reply(200, R"(["TG"])");
    EXPECT_EQ(awaitedText(ApiRequests::getAllCountriesDeployedRequest()), "nothing");
    EXPECT_EQ(HostCountry::code(), "bj");
    EXPECT_FALSE(stored(StorageKeys::countryCode).isValid());
    // Counted before the domain check below, so that only the look-ups of the first request are in
    // the total. A comparison adds 1 when it is true.
    int lookUps = 0;
    for (const RecordedRequest& r : backend->requests())
        lookUps += r.address == TestHosts::geolocation1;
    EXPECT_EQ(lookUps, 3);
    EXPECT_TRUE(logs->contains("Error in getAllCountriesDeployedRequest: "));

    // The domain check is still sent, with "null" in place of the code.
    backend->on("GET", kHub + "DomaineName/DomaineNameVerification/null.merchant-backend.test").reply(200, "true");
    // The same reply, "true", gives "true" once a country is known. Here the call ends in
    // "nothing" and the host stays as it was.
    EXPECT_EQ(awaitedText(ApiRequests::getDomainRequest()), "nothing");
    EXPECT_EQ(backend->lastRequest().address, kHub + "DomaineName/DomaineNameVerification/null.merchant-backend.test");
    EXPECT_EQ(HostCountry::code(), "bj");
}

// The country comes from the look-up and not from the reply: with "null" the result is "nothing",
// and the host has still moved from ci to bj and been stored.
TEST_F(AccountRequestsTest, DomainCheckSetsTheDetectedCountry)
{
    struct Case {
        QByteArray reply;
        const char* result;
    } cases[] = {{"true", "true"}, {"null", "nothing"}};
    for (const Case& c : cases) {
        HostCountry::use(QStringLiteral("ci"));
        backend->on("GET", kHub + "DomaineName/DomaineNameVerification/bj.merchant-backend.test").reply(200, c.reply);
        EXPECT_EQ(awaitedText(ApiRequests::getDomainRequest()), c.result);
        EXPECT_EQ(HostCountry::code(), "bj");
        EXPECT_EQ(stored(StorageKeys::countryCode), QVariant(QString("bj")));
    }
}
