/*
 * Drives MerchantBloc through a scripted backend and checks the states it emits, their order and
 * their payloads. A table of request kinds holds the event, the replies and the expected state
 * names, and one test runs it for success and for failure; the others look at payloads,
 * overlapping requests, superseded replies and nested events. Routes are scripted and a
 * StateRecorder attached before an event is added, since a state emitted earlier would be missed.
 * Replies come in through the event loop, so the tests wait for a count, a state type or a
 * condition before they compare.
 */
#include "app/presentation/state/merchant_bloc.h"
#include "app/presentation/state/own_request.h"

#include "app/data/requests/host_country.h"
#include "app/utils/globals.h"
#include "support/backend_fixture.h"
#include "support/fixtures.h"
#include "support/state_recorder.h"
#include "support/wait_until.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace std::chrono_literals;

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kHub = QStringLiteral("https://hub.merchant-services.test/api/");

// One scripted reply: a request with this method and address gets this status and body.
struct Answer {
    QByteArray method;
    QString address;
    int status;
    QByteArray body;
};

// One request kind: the event a screen adds, the backend's answers for a success and for a
// failure, and the states each gives.
struct KindCase {
    // Only labels a failed comparison; the expected names are in the two lists below.
    const char* kind;
    // The event is built inside the function, so the same row can be run on a new bloc for each
    // outcome.
    std::function<void(MerchantBloc&)> add;
    std::vector<Answer> succeeding;
    std::vector<Answer> failing;
    // The full sequence of state names, loading state included, so an extra or missing state fails
    // the row.
    QStringList onSuccess;
    QStringList onFailure;
};

QStringList states(const QString& stem, const char* result)
{
    // states("Login", "ErrorState") gives LoginLoadingState, LoginErrorState.
    return {stem + "LoadingState", stem + result};
}

// The geolocation look-up of the two country requests, answering Benin.
const Answer kGeolocation{"GET", TestHosts::geolocation1, 200, R"({"countryCode":"BJ"})"};

// A kind whose operation answers a flag: true succeeds, false fails.
KindCase flagged(const char* stem, std::function<void(MerchantBloc&)> add, const QString& address)
{
    // Both replies have status 200: the body alone decides between success and error.
    return {stem, std::move(add), {{"POST", address, 200, "true"}}, {{"POST", address, 200, "false"}},
            states(stem, "SuccessState"), states(stem, "ErrorState")};
}

// A sale switch: its item's list is read just before it is sent; true succeeds, false fails.
KindCase saleSwitch(const char* stem, std::function<void(MerchantBloc&)> add, const QString& list, const QString& address,
                    const QByteArray& listed)
{
    // The list read is the same in both outcomes, so the difference in the end state comes from
    // the POST reply.
    return {stem, std::move(add), {{"GET", list, 200, listed}, {"POST", address, 200, "true"}},
            {{"GET", list, 200, listed}, {"POST", address, 200, "false"}}, states(stem, "SuccessState"), states(stem, "ErrorState")};
}

// A kind whose operation answers a list: a list succeeds, a failure reply fails.
KindCase listed(const char* stem, std::function<void(MerchantBloc&)> add, const QString& address)
{
    // An empty list is a success here; the failure is told by status 500, not by the missing
    // entries.
    return {stem, std::move(add), {{"GET", address, 200, "[]"}}, {{"GET", address, 500, "{}"}},
            states(stem, "SuccessState"), states(stem, "ErrorState")};
}

VerifyEventTicketModel scannedTicket()
{
    return VerifyEventTicketModel{QStringLiteral("TSL-QR-0001"), QStringLiteral("T-3"), QStringLiteral("caisse1")};
}

StorageLocationBeneficiaryModel boutique()
{
    return StorageLocationBeneficiaryModel{QStringLiteral("SL-1"), QStringLiteral("B-7"), QStringLiteral("Boutique")};
}

// One row for each request kind, in the field order of KindCase: label, event, replies for
// success, replies for failure, state names for both. Plain kinds go through flagged, listed or
// saleSwitch; a row is written out when its bodies, statuses or state names do not fit these. A
// new kind needs its exact address here, because the routes are looked up by method and address.
std::vector<KindCase> kindCases()
{
    const QString balance = kApi + "BeneficiarySales/BeneficiaryBalances";
    const QString login = kApi + "authentication/Login";
    const QString password = kApi + "Authentication/ChangePassword";
    // The e-mail is part of the path, so it must be the one given to PosByEmailEvent in the table.
    const QString byEmail = kApi + "Authentication/FindBeneficiaryByMail/jo@shop.tg";
    const QString enrol = kApi + "Authentication/CreatemobilePhone";
    const QString deployed = kApi + "setting/GetAllCountriesDeployed";
    const QString sales = kApi + "BeneficiarySales/";
    // The query belongs to the address: onlyPending=true and take=100 come from
    // GetSalesForCashierEvent(true, 100), and other arguments there need another address here.
    const QString cashier = kApi + "BeneficiaireTransaction/GetSalesForCashier?onlyPending=true&take=100";
    // Three rows break the usual pattern. GetDeployedCountries announces itself with
    // GetDomainLoadingState, so its names are spelled out instead of built by states().
    // IsActivePos succeeds on the body false, because a paused shop is a valid answer, and fails
    // on null, which answers nothing. ChangePassword needs a status 500 to fail, since a 200 reply
    // with isSuccess false still ends in its success state.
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
        {"GetDeployedCountries", [](MerchantBloc& b) { b.add(GetDeployedCountriesEvent()); },
         {kGeolocation, {"GET", deployed, 200, R"(["BJ","TG"])"}}, {kGeolocation, {"GET", deployed, 500, "{}"}},
         {"GetDomainLoadingState", "GetDeployedCountriesSuccessState"},
         {"GetDomainLoadingState", "GetDeployedCountriesErrorState"}},
        flagged("AcceptOrder", [](MerchantBloc& b) { b.add(AcceptOrderEvent("S-1")); }, sales + "BeneficiaryAcceptOrder/S-1"),
        flagged("RejectOrder", [](MerchantBloc& b) { b.add(RejectOrderEvent("S-1")); }, sales + "BeneficiaryRefuseOrder/S-1"),
        flagged("SetReadyOrder", [](MerchantBloc& b) { b.add(SetReadyOrderEvent("S-1")); },
                sales + "BeneficiaryOrderReady/S-1"),
        flagged("SetDeliveredOrder", [](MerchantBloc& b) { b.add(SetDeliveredOrderEvent("S-1")); },
                sales + "BeneficiaryConfirmUserReceivedOrder/S-1"),
        listed("NewOrders", [](MerchantBloc& b) { b.add(NewOrdersEvent()); },
               sales + "GetAllSalesStatusOrderByDescDate"),
        listed("ReservedOrders", [](MerchantBloc& b) { b.add(ReservedOrdersEvent()); },
               sales + "GetAllLaterSalesStatusByDescDate"),
        listed("InProgressOrders", [](MerchantBloc& b) { b.add(InProgressOrdersEvent()); },
               sales + "GetAllSalesStatusOrderBeingProcessesByDescDate"),
        listed("ReadyOrders", [](MerchantBloc& b) { b.add(ReadyOrdersEvent()); },
               sales + "GetAllSalesStatusOrderReadyByDescDate"),
        listed("TreatedOrders", [](MerchantBloc& b) { b.add(TreatedOrdersEvent()); },
               sales + "GetAllOtherSalesStatusByDescDate"),
        listed("AllProducts", [](MerchantBloc& b) { b.add(AllProductsEvent()); }, kApi + "Products/GetAllProducts"),
        listed("AllSupplements", [](MerchantBloc& b) { b.add(AllSupplementEvent()); },
               kApi + "Products/GetAllSupplements"),
        // A payout reads the pending payouts just before it is sent.
        {"RequestReversal", [](MerchantBloc& b) { b.add(RequestReversalEvent(5000, std::nullopt)); },
         {{"GET", sales + "GetBeneficiaryReversalePedding", 200, "[]"},
          {"POST", sales + "BeneficiaryRequestsReversale", 200, R"({"success":true,"message":"Demande envoyée"})"}},
         {{"GET", sales + "GetBeneficiaryReversalePedding", 200, "[]"},
          {"POST", sales + "BeneficiaryRequestsReversale", 400, R"({"success":false,"message":"Solde insuffisant"})"}},
         states("RequestReversal", "SuccessState"), states("RequestReversal", "ErrorState")},
        listed("PendingReversals", [](MerchantBloc& b) { b.add(PendingReversalEvent()); },
               sales + "GetBeneficiaryReversalePedding"),
        listed("FinishedReversals", [](MerchantBloc& b) { b.add(FinishedReversalsEvent()); },
               sales + "GetBeneficiaryReversaleFinishing"),
        {"IsActivePos", [](MerchantBloc& b) { b.add(IsActivePosEvent()); },
         {{"GET", sales + "KnowIfPosInPauseOrNot", 200, "false"}}, {{"GET", sales + "KnowIfPosInPauseOrNot", 200, "null"}},
         states("IsActivePos", "SuccessState"), states("IsActivePos", "ErrorState")},
        saleSwitch("OnOffProduct", [](MerchantBloc& b) { b.add(OnOffProductEvent("P-1")); }, kApi + "Products/GetAllProducts",
                   sales + "MakeProductSellableOrNot/P-1", R"([{"productid":"P-1","isSellable":true}])"),
        saleSwitch("OnOffSupplement", [](MerchantBloc& b) { b.add(OnOffSupplementEvent("P-2")); },
                   kApi + "Products/GetAllSupplements", sales + "MakeSupplementSellableOrNot/P-2",
                   R"([{"productid":"P-2","isSellable":false}])"),
        // A check-in reads the validated tickets just before it is sent.
        {"VerifyTicket", [](MerchantBloc& b) { b.add(VerifyTicketEvent(scannedTicket())); },
         {{"GET", sales + "GetAllTicketValidated", 200, "[]"}, {"POST", sales + "ValidedEventTicket", 200, R"({"success":true,"message":"OK"})"}},
         {{"GET", sales + "GetAllTicketValidated", 200, "[]"}, {"POST", sales + "ValidedEventTicket", 200, R"({"success":false,"message":"Refusé"})"}},
         states("VerifyTicket", "SuccessState"), states("VerifyTicket", "ErrorState")},
        // A ticket sale reads the sales listed just before it is sent.
        {"SellTicket",
         [](MerchantBloc& b) { b.add(SellTicketEvent(TicketOrderModel(rec::Number(3000), {{"TT-1", 1}}), rec::Number(3000), DirectPaymentModel(), TicketSaleAttempt{"EV-1", {{"TA", 1}}, 3000, {}})); },
         {{"GET", sales + "GetAllSalesByDescDate", 200, "[]"}, {"POST", sales + "PostSalesTicket", 200, R"({"success":true,"message":"OK"})"}},
         {{"GET", sales + "GetAllSalesByDescDate", 200, "[]"}, {"POST", sales + "PostSalesTicket", 200, R"({"success":false,"message":"Refusé"})"}},
         states("SellTicket", "SuccessState"), states("SellTicket", "ErrorState")},
        listed("GetEvents", [](MerchantBloc& b) { b.add(GetEventsEvent()); }, sales + "GetBeneficiaryEvents"),
        listed("GetEventTickets", [](MerchantBloc& b) { b.add(GetEventTicketsEvent("EV-1")); },
               sales + "GetEventTickets/EV-1"),
        listed("GetTicketsSales", [](MerchantBloc& b) { b.add(GetTicketsSalesEvent()); },
               sales + "GetAllSalesByDescDate"),
        {"GetTicketsSaleDetails", [](MerchantBloc& b) { b.add(GetTicketsSaleDetailsEvent("TS-1")); },
         {{"GET", sales + "GetBeneficiarySalesDetail/TS-1", 200, readFixture("ticketing/sale_detail.json")}},
         {{"GET", sales + "GetBeneficiarySalesDetail/TS-1", 500, "{}"}},
         states("GetTicketsSaleDetails", "SuccessState"), states("GetTicketsSaleDetails", "ErrorState")},
        listed("GetScannedTickets", [](MerchantBloc& b) { b.add(GetScannedTicketsEvent()); },
               sales + "GetAllTicketValidated"),
        listed("GetStatisticsTicketsByEvent", [](MerchantBloc& b) { b.add(GetStatisticsTicketsByEventEvent("EV-1")); },
               sales + "GetAllTicketDetailsByEvent/EV-1"),
        listed("GetCustomers", [](MerchantBloc& b) { b.add(GetCustomersEvent()); },
               kApi + "BeneficiaryCustomers/GetAllCustomerBeneficiary"),
        // A failed load is an error, never an empty list.
        {"GetSalesForCashier", [](MerchantBloc& b) { b.add(GetSalesForCashierEvent(true, 100)); },
         {{"GET", cashier, 200, "[]"}}, {{"GET", cashier, 500, "{}"}},
         states("GetSalesForCashier", "SuccessState"), states("GetSalesForCashier", "ErrorState")},
        {"CashInSale", [](MerchantBloc& b) { b.add(CashInSaleEvent("S-9")); },
         {{"POST", kApi + "BeneficiaireTransaction/CashInSale", 200, R"({"isSuccess":true,"message":"Encaissé"})"}},
         {{"POST", kApi + "BeneficiaireTransaction/CashInSale", 200, R"({"isSuccess":false,"message":"Déjà encaissée"})"}},
         states("CashInSale", "SuccessState"), states("CashInSale", "ErrorState")},
    };
}

class MerchantBlocTest : public BackendTest {
protected:
    // Scripts the routes on the fixture's backend; called before the event is added, so that no
    // request goes out without a reply waiting for it.
    void answer(const std::vector<Answer>& answers)
    {
        for (const Answer& a : answers)
            backend->on(a.method, a.address).reply(a.status, a.body);
    }
};

// Runs the table twice over, each row once with its succeeding and once with its failing replies.
TEST_F(MerchantBlocTest, EveryKindGivesItsLoadingThenItsSuccessOrErrorState)
{
    for (const KindCase& c : kindCases()) {
        for (const bool succeeds : {true, false}) {
            // The addresses under kApi have the tg host, so the country is set again at the start
            // of each round, whatever the round before did with it.
            HostCountry::use(QStringLiteral("tg"));
            signIn();
            answer(succeeds ? c.succeeding : c.failing);
            // A new bloc and a new recorder for each round, so that counting starts at zero and no
            // late state of another kind gets in.
            MerchantBloc bloc;
            StateRecorder recorder(bloc);
            c.add(bloc);
            // Two states end a round: the loading state and the success or error state.
            recorder.waitForCount(2);
            // Joined into one text, so a mismatch prints both sequences whole.
            EXPECT_EQ(recorder.names().join(", ").toStdString(), (succeeds ? c.onSuccess : c.onFailure).join(", ").toStdString())
                << c.kind;
            EXPECT_EQ(bloc.state(), recorder.states().back()) << c.kind << ": the current state is the last one";
        }
    }
}

// One bloc serves all the requests below, and each is awaited by its own state type, so the states
// recorded before it do not matter.
TEST_F(MerchantBlocTest, StatesCarryTheirPayloads)
{
    signIn();
    MerchantBloc bloc;
    StateRecorder recorder(bloc);
    // Read before any event is added: the bloc starts in a state of its own, not in a loading one.
    EXPECT_TRUE(stateAs<UserInitialState>(bloc.state()));

    // The refusal comes with status 200; its code must survive into the error state, where a
    // screen can read it.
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

    // Here the refusal has status 404, and the error state still carries the message of the body
    // instead of a general text.
    backend->on("GET", kApi + "Authentication/FindBeneficiaryByMail/jo@shop.tg")
        .reply(404, R"({"isSuccess":false,"message":"Marchand inconnu"})");
    bloc.add(PosByEmailEvent("jo@shop.tg"));
    EXPECT_EQ(recorder.waitFor<PosByEmailErrorState>().data, QStringLiteral("Marchand inconnu"));

    backend->on("POST", kApi + "BeneficiaireTransaction/CashInSale").reply(200, R"({"isSuccess":false,"message":"Déjà encaissée"})");
    bloc.add(CashInSaleEvent("S-9"));
    EXPECT_EQ(recorder.waitFor<CashInSaleErrorState>().data, QStringLiteral("Déjà encaissée"));

    // The reply false is the payload, not a failure: the success state has to be reached first,
    // and its data then says false.
    backend->on("GET", kApi + "BeneficiarySales/KnowIfPosInPauseOrNot").reply(200, "false");
    bloc.add(IsActivePosEvent());
    EXPECT_FALSE(recorder.waitFor<IsActivePosSuccessState>().data) << "paused";
}

// A refusal whose message contains "exist" ends as a success, with data telling that the terminal
// was there before. For example "Le terminal exist deja" with isSuccess false gives
// AddPhoneSuccessState with true, while "Refusé" with the same flag gives AddPhoneErrorState.
TEST_F(MerchantBlocTest, EnrolmentCountsAnExistingTerminalAsEnrolled)
{
    struct Case {
        const char* reply;
        const char* state;
        // Empty in the rows that end in the error state, where there is no flag to compare.
        std::optional<bool> existed;
    };
    // The message is looked at for accepted replies too: "exists already" gives true and "Créé"
    // gives false, both with isSuccess true.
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
        // The second and last state of the round; the first is the loading state.
        const MerchantStatePtr& last = recorder.states().back();
        EXPECT_EQ(last->name(), c.state) << c.reply;
        // The name was compared above, so these two branches only open the payload of the type
        // that came; neither hides a wrong state.
        if (const auto* done = stateAs<AddPhoneSuccessState>(last)) {
            EXPECT_EQ(std::optional<bool>(done->data), c.existed) << c.reply;
        }
        if (const auto* refused = stateAs<AddPhoneErrorState>(last)) {
            EXPECT_TRUE(refused->data) << "the refusal carries the reply";
        }
    }
}

// Two different requests run side by side: the slower one neither holds back nor drops the faster
// one.
TEST_F(MerchantBlocTest, RequestsInFlightDeliverInTheOrderTheBackendAnswers)
{
    signIn();
    // The 400 ms delay makes the sign-in, although added first, the last to be answered.
    backend->on("POST", kApi + "authentication/Login")
        .reply(200, R"({"isSuccess":true,"token":"tok-SECRET-2"})")
        .after(400ms);
    backend->on("GET", kApi + "BeneficiarySales/BeneficiaryBalances").reply(200, "10");
    MerchantBloc bloc;
    StateRecorder recorder(bloc);
    bloc.add(LoginEvent("awa", "pw-SECRET-1", "SN-1"));
    bloc.add(AccountBalanceEvent());
    // Four states: a loading and an end state for each of the two requests.
    recorder.waitForCount(4);
    // Both loading states come before either end, then the balance, answered at once, overtakes
    // the sign-in.
    EXPECT_EQ(recorder.names().join(", ").toStdString(),
              "LoginLoadingState, AccountBalanceLoadingState, AccountBalanceSuccessState, LoginSuccessState");

    // The same event twice runs twice.
    bloc.add(AccountBalanceEvent());
    bloc.add(AccountBalanceEvent());
    // The recorder counts from its start: the 4 states above plus 2 for each of the two new
    // requests make 8, and mid(4) below leaves out the first four.
    recorder.waitForCount(8);
    EXPECT_EQ(recorder.names().mid(4).join(", ").toStdString(), "AccountBalanceLoadingState, AccountBalanceLoadingState, "
                                                                "AccountBalanceSuccessState, AccountBalanceSuccessState");
}

// OwnRequest follows one request among others on a shared bloc. The slow sign-in is still open
// when the balance ends, which shows that the end of a request is told by the request itself and
// not by the next end state the bloc emits.
TEST_F(MerchantBlocTest, ARequestOfItsOwnEndsWithItsOwnLastStateWhateverOthersEmit)
{
    signIn();
    backend->on("POST", kApi + "authentication/Login").reply(200, R"({"isSuccess":true,"token":"tok-SECRET-3"})").after(400ms);
    backend->on("GET", kApi + "BeneficiarySales/BeneficiaryBalances").reply(200, "10");
    MerchantBloc bloc;
    StateRecorder recorder(bloc);
    OwnRequest login;
    // Filled by the callback with the state that ended the sign-in; still null if the callback
    // never ran.
    MerchantStatePtr ended;
    EXPECT_TRUE(login.start(&bloc, LoginEvent("awa", "pw-SECRET-1", "SN-1"), [&](const MerchantStatePtr& last) { ended = last; }));
    EXPECT_TRUE(login.isRunning());
    // Refused with false while the first start is open; the single LoginLoadingState counted below
    // confirms that the bloc got no second event.
    EXPECT_FALSE(login.start(&bloc, LoginEvent("awa", "pw-SECRET-1", "SN-1"))) << "a second start while it runs sends nothing";
    bloc.add(AccountBalanceEvent());
    recorder.waitFor<AccountBalanceSuccessState>();
    EXPECT_TRUE(login.isRunning()) << "another request's end is not this one's";
    // ASSERT stops the test here on a timeout, because the lines after it read ended.
    ASSERT_TRUE(waitUntil([&] { return !login.isRunning(); }));
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(ended->name(), "LoginSuccessState");
    EXPECT_EQ(recorder.names().count("LoginLoadingState"), 1);

    // Whoever is gone by the end is not told.
    auto* context = new QObject;
    bool told = false;
    // The callback is tied to context: deleting that object before the reply must cancel the call
    // but not the request.
    bloc.add(AccountBalanceEvent(), context, [&](const MerchantStatePtr&) { told = true; });
    delete context;
    // Counted after the add, so waiting for one more state shows that the request went on without
    // its context object.
    const size_t before = recorder.states().size();
    recorder.waitForCount(before + 1);
    // Gives a callback that might still be queued a turn to run; otherwise told could be false
    // merely because it was read too early.
    QCoreApplication::processEvents();
    EXPECT_FALSE(told);
}

// Both events have the same state type, which does not say which event it belongs to. A late reply
// for EV-1 would therefore replace the figures of EV-2 on the screen, so the bloc drops it.
TEST_F(MerchantBlocTest, TicketStatisticsShowOnlyTheLatestEventAskedFor)
{
    signIn();
    const QString byEvent = kApi + "BeneficiarySales/GetAllTicketDetailsByEvent/";
    // Held back 400 ms, so the reply to the first request comes in after the reply to the second.
    backend->on("GET", byEvent + "EV-1").reply(200, R"([{"name":"Ancien","quantity":5}])").after(400ms);
    backend->on("GET", byEvent + "EV-2").reply(200, R"([{"name":"Nouveau","quantity":9}])");
    MerchantBloc bloc;
    StateRecorder recorder(bloc);
    bloc.add(GetStatisticsTicketsByEventEvent("EV-1"));
    bloc.add(GetStatisticsTicketsByEventEvent("EV-2"));
    // The first success to arrive is that of EV-2; its single entry named Nouveau proves it.
    const auto& shown = recorder.waitFor<GetStatisticsTicketsByEventSuccessState>();
    ASSERT_EQ(shown.data.size(), 1u);
    EXPECT_EQ(shown.data.front().name, "Nouveau");
    // Both replies must have left the backend before the names are compared, or the test would
    // pass without the late one ever coming in.
    ASSERT_TRUE(waitUntil([&] { return backend->finishedRoutes() >= 2; }));
    QTest::qWait(200); // the late reply is read
    // Two loading states but one success: the superseded request ends without a state of its own.
    EXPECT_EQ(recorder.names().join(", ").toStdString(),
              "GetStatisticsTicketsByEventLoadingState, GetStatisticsTicketsByEventLoadingState, "
              "GetStatisticsTicketsByEventSuccessState")
        << "the late reply about the event asked for before changes nothing";
}

// One request of an order list at a time: a list asked for while one is on its way (the reload
// after an accepted order during a poll) is sent once it has answered, and only the newer answer
// shows; the older would bring the accepted order back.
TEST_F(MerchantBlocTest, AnOrderListAskedForWhileOneRunsIsSentAfterItAndOnlyItsAnswerShows)
{
    signIn();
    const QString sales = kApi + "BeneficiarySales/";
    // ask takes the context and callback along with the event, because the end of a request that
    // shows no state can only be seen through its callback.
    struct Kind {
        const char* name;
        QString address;
        std::function<void(MerchantBloc&, QObject*, MerchantBloc::RequestEnded)> ask;
    };
    // The five order lists follow the same rule, each checked with its own address and its own
    // event.
    const Kind kinds[] = {
        {"NewOrders", sales + "GetAllSalesStatusOrderByDescDate",
         [](MerchantBloc& b, QObject* c, MerchantBloc::RequestEnded e) { b.add(NewOrdersEvent(), c, std::move(e)); }},
        {"ReservedOrders", sales + "GetAllLaterSalesStatusByDescDate",
         [](MerchantBloc& b, QObject* c, MerchantBloc::RequestEnded e) { b.add(ReservedOrdersEvent(), c, std::move(e)); }},
        {"InProgressOrders", sales + "GetAllSalesStatusOrderBeingProcessesByDescDate",
         [](MerchantBloc& b, QObject* c, MerchantBloc::RequestEnded e) { b.add(InProgressOrdersEvent(), c, std::move(e)); }},
        {"ReadyOrders", sales + "GetAllSalesStatusOrderReadyByDescDate",
         [](MerchantBloc& b, QObject* c, MerchantBloc::RequestEnded e) { b.add(ReadyOrdersEvent(), c, std::move(e)); }},
        {"TreatedOrders", sales + "GetAllOtherSalesStatusByDescDate",
         [](MerchantBloc& b, QObject* c, MerchantBloc::RequestEnded e) { b.add(TreatedOrdersEvent(), c, std::move(e)); }},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        int calls = 0;
        // The reply is made when the request arrives, so the counter can tell the first request of
        // the round from the second.
        backend->on("GET", k.address).answerWith([&calls](const RecordedRequest&) {
            Route listed;
            // The counter is raised before it is compared: request 1 gets the list with S-ACCEPTED
            // and is held, request 2 gets the empty list at once.
            listed.reply(200, ++calls == 1 ? R"([{"saleId":"S-ACCEPTED"}])" : "[]");
            if (calls == 1)
                listed.holdUntilReleased();
            return listed;
        });
        // Each list gets its own bloc and recorder, so the counts below concern this list alone.
        MerchantBloc bloc;
        StateRecorder recorder(bloc);
        QObject context;
        // Counts the ended callbacks of both requests, the one whose answer is not shown included.
        int ended = 0;
        k.ask(bloc, &context, [&](const MerchantStatePtr&) { ++ended; });
        // The first request must have reached the backend before the list is asked for again, or
        // the two would not overlap.
        ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
        // Asked again while the list is on its way: sent once that one has answered.
        k.ask(bloc, &context, [&](const MerchantStatePtr&) { ++ended; });
        // One turn of the event loop, in which a second request sent too early could go out; the
        // count is checked after it.
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 1) << "one request of a list at a time";
        backend->releaseHeld();
        // Both callers are told of an end, even the one whose answer is out of date; a caller
        // waiting on its callback would otherwise wait forever.
        ASSERT_TRUE(waitUntil([&] { return ended == 2; }));
        EXPECT_EQ(calls, 2);
        const QString success = QString::fromLatin1(k.name) + "SuccessState";
        // Two requests ended but one success state was emitted, so the list with S-ACCEPTED was
        // never shown.
        EXPECT_EQ(recorder.names().count(success), 1) << recorder.names().join(", ").toStdString();
        EXPECT_EQ(recorder.names().last(), success);
    }
}

// Guards the delivery order when a listener adds an event from inside a signal. With a plain
// nested emit, Qt would hand the balance's loading state to the second listener before the
// sign-in's success, since direct connections run at once.
TEST_F(MerchantBlocTest, EveryListenerSeesEveryStateInOrderWhenAListenerAddsAnEvent)
{
    signIn();
    backend->on("POST", kApi + "authentication/Login").reply(200, R"({"isSuccess":true,"token":"tok-SECRET-2"})");
    backend->on("GET", kApi + "BeneficiarySales/BeneficiaryBalances").reply(200, "10");
    MerchantBloc bloc;
    // The first listener asks for the balance as soon as the sign-in succeeds: the balance's
    // loading state is emitted while the sign-in's success is still being delivered.
    QObject::connect(&bloc, &MerchantBloc::stateEmitted, [&bloc](const MerchantStatePtr& state) {
        // Reacts to the sign-in's success alone; the balance states pass through this listener too
        // and must not start another request.
        if (stateAs<LoginSuccessState>(state))
            bloc.add(AccountBalanceEvent());
    });
    QStringList seenBySecond;
    // What bloc.state() says at the moment of each delivery.
    QStringList currentWhenSeen;
    QObject::connect(&bloc, &MerchantBloc::stateEmitted, [&](const MerchantStatePtr& state) {
        seenBySecond << state->name();
        currentWhenSeen << bloc.state()->name();
    });
    // Connected last, after the listener that adds the event, so it would also see the states out
    // of order if they were nested.
    StateRecorder recorder(bloc);
    bloc.add(LoginEvent("awa", "pw-SECRET-1", "SN-1"));
    recorder.waitForCount(4);
    const std::string expected =
        "LoginLoadingState, LoginSuccessState, AccountBalanceLoadingState, AccountBalanceSuccessState";
    EXPECT_EQ(seenBySecond.join(", ").toStdString(), expected);
    EXPECT_EQ(recorder.names().join(", ").toStdString(), expected);
    // While a state is being delivered it is also the current one: state() must not run ahead to a
    // state still waiting for its turn.
    EXPECT_EQ(currentWhenSeen.join(", ").toStdString(), expected);
}

} // namespace
