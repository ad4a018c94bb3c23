#include "app/presentation/state/merchant_bloc.h"

#include "app/utils/globals.h"
#include "support/backend_fixture.h"
#include "support/state_recorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace std::chrono_literals;

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kHub = QStringLiteral("https://hub.merchant-services.test/api/");

struct Answer {
    QByteArray method;
    QString address;
    int status;
    QByteArray body;
};

// One request kind: the event a screen adds, the backend's answers for a success and for a
// failure, and the states each gives.
struct KindCase {
    const char* kind;
    std::function<void(MerchantBloc&)> add;
    std::vector<Answer> succeeding;
    std::vector<Answer> failing;
    QStringList onSuccess;
    QStringList onFailure;
};

QStringList states(const QString& stem, const char* result)
{
    return {stem + "LoadingState", stem + result};
}

// The geolocation look-up of the two country requests, answering Benin.
const Answer kGeolocation{"GET", TestHosts::geolocation1, 200, R"({"countryCode":"BJ"})"};

StorageLocationBeneficiaryModel boutique()
{
    return StorageLocationBeneficiaryModel{QStringLiteral("SL-1"), QStringLiteral("B-7"), QStringLiteral("Boutique")};
}

std::vector<KindCase> kindCases()
{
    const QString balance = kApi + "BeneficiarySales/BeneficiaryBalances";
    const QString login = kApi + "authentication/Login";
    const QString password = kApi + "Authentication/ChangePassword";
    const QString byEmail = kApi + "Authentication/FindBeneficiaryByMail/jo@shop.tg";
    const QString enrol = kApi + "Authentication/CreatemobilePhone";
    const QString deployed = kApi + "setting/GetAllCountriesDeployed";
    const QString domain = kHub + "DomaineName/DomaineNameVerification/bj.merchant-backend.test";
    return {
        {"AddPhone", [](MerchantBloc& b) { b.add(AddPhoneEvent(boutique(), "SN-1", "M-1", "jo@shop.tg")); },
         {{"POST", enrol, 200, R"({"isSuccess":true,"message":"Créé"})"}},
         {{"POST", enrol, 200, R"({"isSuccess":false,"message":"Refusé"})"}},
         states("AddPhone", "SuccessState"), states("AddPhone", "ErrorState")},
        {"Login", [](MerchantBloc& b) { b.add(LoginEvent("awa", "pw-SECRET-1", "SN-1")); },
         {{"POST", login, 200, R"({"isSuccess":true,"token":"tok-SECRET-2","message":"Bienvenue"})"}},
         {{"POST", login, 200, R"({"isSuccess":false,"message":"Identifiants invalides"})"}},
         states("Login", "SuccessState"), states("Login", "ErrorState")},
        {"AccountBalance", [](MerchantBloc& b) { b.add(AccountBalanceEvent()); },
         {{"GET", balance, 200, "1500"}}, {{"GET", balance, 500, "{}"}},
         states("AccountBalance", "SuccessState"), states("AccountBalance", "ErrorState")},
        {"ChangePassword", [](MerchantBloc& b) { b.add(ChangePasswordEvent("ACC-1", "pw-SECRET-3")); },
         {{"POST", password, 200, R"({"isSuccess":true})"}}, {{"POST", password, 500, "{}"}},
         states("ChangePassword", "SuccessState"), states("ChangePassword", "ErrorState")},
        {"PosByEmail", [](MerchantBloc& b) { b.add(PosByEmailEvent("jo@shop.tg")); },
         {{"GET", byEmail, 200, R"({"isSuccess":true,"beneficiairyAccountId":"ACC-1"})"}},
         {{"GET", byEmail, 404, R"({"isSuccess":false,"message":"Inconnu"})"}},
         states("PosByEmail", "SuccessState"), states("PosByEmail", "ErrorState")},
        {"GetDomain", [](MerchantBloc& b) { b.add(GetDomainEvent()); },
         {kGeolocation, {"GET", domain, 200, "true"}}, {kGeolocation, {"GET", domain, 500, "{}"}},
         states("GetDomain", "SuccessState"), states("GetDomain", "ErrorState")},
        {"GetDeployedCountries", [](MerchantBloc& b) { b.add(GetDeployedCountriesEvent()); },
         {kGeolocation, {"GET", deployed, 200, R"(["BJ","TG"])"}}, {kGeolocation, {"GET", deployed, 500, "{}"}},
         {"GetDomainLoadingState", "GetDeployedCountriesSuccessState"},
         {"GetDomainLoadingState", "GetDeployedCountriesErrorState"}},
    };
}

class MerchantBlocTest : public BackendTest {
protected:
    void answer(const std::vector<Answer>& answers)
    {
        for (const Answer& a : answers)
            backend->on(a.method, a.address).reply(a.status, a.body);
    }
};

TEST_F(MerchantBlocTest, EveryKindGivesItsLoadingThenItsSuccessOrErrorState)
{
    for (const KindCase& c : kindCases()) {
        for (const bool succeeds : {true, false}) {
            currentCountryCode = QStringLiteral("tg");
            signIn();
            answer(succeeds ? c.succeeding : c.failing);
            MerchantBloc bloc;
            StateRecorder recorder(bloc);
            c.add(bloc);
            recorder.waitForCount(2);
            EXPECT_EQ(recorder.names().join(", ").toStdString(), (succeeds ? c.onSuccess : c.onFailure).join(", ").toStdString())
                << c.kind;
            EXPECT_EQ(bloc.state(), recorder.states().back()) << c.kind << ": the current state is the last one";
        }
    }
}

TEST_F(MerchantBlocTest, StatesCarryTheirPayloads)
{
    signIn();
    MerchantBloc bloc;
    StateRecorder recorder(bloc);
    EXPECT_TRUE(stateAs<UserInitialState>(bloc.state()));

    backend->on("POST", kApi + "authentication/Login")
        .reply(200, R"({"isSuccess":false,"code":"03","message":"Changez votre mot de passe"})");
    bloc.add(LoginEvent("awa", "pw-SECRET-1", "SN-1"));
    const auto& refused = recorder.waitFor<LoginErrorState>();
    ASSERT_TRUE(refused.data);
    EXPECT_EQ(refused.data->code, "03");

    // A refused password change is a success state carrying false.
    backend->on("POST", kApi + "Authentication/ChangePassword").reply(200, R"({"isSuccess":false})");
    bloc.add(ChangePasswordEvent("ACC-1", "pw-SECRET-3"));
    EXPECT_FALSE(recorder.waitFor<ChangePasswordSuccessState>().data);

    backend->on("GET", kApi + "Authentication/FindBeneficiaryByMail/jo@shop.tg")
        .reply(404, R"({"isSuccess":false,"message":"Marchand inconnu"})");
    bloc.add(PosByEmailEvent("jo@shop.tg"));
    EXPECT_EQ(recorder.waitFor<PosByEmailErrorState>().data, QStringLiteral("Marchand inconnu"));
}

TEST_F(MerchantBlocTest, EnrolmentCountsAnExistingTerminalAsEnrolled)
{
    struct Case {
        const char* reply;
        const char* state;
        std::optional<bool> existed;
    };
    const Case cases[] = {
        {R"({"isSuccess":false,"message":"Le terminal exist deja"})", "AddPhoneSuccessState", true},
        {R"({"isSuccess":true,"message":"exists already"})", "AddPhoneSuccessState", true},
        {R"({"isSuccess":true,"message":"Créé"})", "AddPhoneSuccessState", false},
        {R"({"isSuccess":false,"message":"Exist"})", "AddPhoneErrorState", std::nullopt}, // letter case counts
        {R"({"isSuccess":false,"message":"Refusé"})", "AddPhoneErrorState", std::nullopt},
    };
    for (const Case& c : cases) {
        backend->on("POST", kApi + "Authentication/CreatemobilePhone").reply(200, c.reply);
        MerchantBloc bloc;
        StateRecorder recorder(bloc);
        bloc.add(AddPhoneEvent(boutique(), "SN-1", "M-1", "jo@shop.tg"));
        recorder.waitForCount(2);
        const MerchantStatePtr& last = recorder.states().back();
        EXPECT_EQ(last->name(), c.state) << c.reply;
        if (const auto* done = stateAs<AddPhoneSuccessState>(last)) {
            EXPECT_EQ(std::optional<bool>(done->data), c.existed) << c.reply;
        }
        if (const auto* refused = stateAs<AddPhoneErrorState>(last)) {
            EXPECT_TRUE(refused->data) << "the refusal carries the reply";
        }
    }
}

TEST_F(MerchantBlocTest, RequestsInFlightDeliverInTheOrderTheBackendAnswers)
{
    signIn();
    backend->on("POST", kApi + "authentication/Login")
        .reply(200, R"({"isSuccess":true,"token":"tok-SECRET-2"})")
        .after(400ms);
    backend->on("GET", kApi + "BeneficiarySales/BeneficiaryBalances").reply(200, "10");
    MerchantBloc bloc;
    StateRecorder recorder(bloc);
    bloc.add(LoginEvent("awa", "pw-SECRET-1", "SN-1"));
    bloc.add(AccountBalanceEvent());
    recorder.waitForCount(4);
    EXPECT_EQ(recorder.names().join(", ").toStdString(),
              "LoginLoadingState, AccountBalanceLoadingState, AccountBalanceSuccessState, LoginSuccessState");

    // The same event twice runs twice.
    bloc.add(AccountBalanceEvent());
    bloc.add(AccountBalanceEvent());
    recorder.waitForCount(8);
    EXPECT_EQ(recorder.names().mid(4).join(", ").toStdString(), "AccountBalanceLoadingState, AccountBalanceLoadingState, "
                                                                "AccountBalanceSuccessState, AccountBalanceSuccessState");
}

TEST_F(MerchantBlocTest, EveryListenerSeesEveryStateInOrderWhenAListenerAddsAnEvent)
{
    signIn();
    backend->on("POST", kApi + "authentication/Login").reply(200, R"({"isSuccess":true,"token":"tok-SECRET-2"})");
    backend->on("GET", kApi + "BeneficiarySales/BeneficiaryBalances").reply(200, "10");
    MerchantBloc bloc;
    // The first listener asks for the balance as soon as the sign-in succeeds: the balance's
    // loading state is emitted while the sign-in's success is still being delivered.
    QObject::connect(&bloc, &MerchantBloc::stateEmitted, [&bloc](const MerchantStatePtr& state) {
        if (stateAs<LoginSuccessState>(state))
            bloc.add(AccountBalanceEvent());
    });
    QStringList seenBySecond;
    QStringList currentWhenSeen;
    QObject::connect(&bloc, &MerchantBloc::stateEmitted, [&](const MerchantStatePtr& state) {
        seenBySecond << state->name();
        currentWhenSeen << bloc.state()->name();
    });
    StateRecorder recorder(bloc);
    bloc.add(LoginEvent("awa", "pw-SECRET-1", "SN-1"));
    recorder.waitForCount(4);
    const std::string expected =
        "LoginLoadingState, LoginSuccessState, AccountBalanceLoadingState, AccountBalanceSuccessState";
    EXPECT_EQ(seenBySecond.join(", ").toStdString(), expected);
    EXPECT_EQ(recorder.names().join(", ").toStdString(), expected);
    EXPECT_EQ(currentWhenSeen.join(", ").toStdString(), expected);
}

} // namespace
