/*
 * Runs a request for one user against a fake backend that holds the reply, signs another user in,
 * then releases the reply and checks what the process and its storage now hold. The users are told
 * apart by token, permission and figures, so a value that crossed over shows up at once. The order
 * matters throughout: the route is set first, the request must have reached the backend before the
 * session is switched, and the old task is awaited before the last checks. The session, the
 * balance and the catalogue are shared instances, so the tests reset them between rounds.
 */
#include "app/data/local_storage.h"
#include "app/data/requests/api_requests.h"
#include "app/data/signed_in_session.h"
#include "app/data/storage_keys.h"
#include "app/presentation/state/account_balance_holder.h"
#include "app/presentation/state/cash_register_session_provider.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/presentation/state/session_rights.h"
#include "app/utils/globals.h"
#include "support/backend_fixture.h"
#include "support/recorded_requests.h"
#include "support/wait_until.h"

#include <qcoro/qcorotask.h>

#include <functional>

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");

// Goes through the JSON parser, the same form that nextUserSignsIn() stores and the checks read
// back. The beneficiary follows the login, "awa" giving "B-awa", so two users also differ in their
// shop.
ResultModel session(const char* login, const char* token, const char* permission)
{
    // The arguments follow the numbers in the text, token, login, permission, and not the order of
    // the parameters. %2 stands twice and one value fills both places.
    return ResultModel::fromJson(QStringLiteral(R"({"isSuccess":true,"token":"%1","login":"%2","beneficiaryId":"B-%2",)"
                                                R"("permissions":["%3"],"erpModules":["POS"]})")
                                     .arg(QString::fromLatin1(token), QString::fromLatin1(login), QString::fromLatin1(permission)));
}

} // namespace

// A reply lands only in the session that asked: what the previous user's request gets back after
// a sign-out or another user's (or shop's) sign-in changes nothing of the next session.
class SignedInSessionTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        SignedInSession::instance().replace(session("awa", "tok-SECRET-awa", "awa.admin"));
    }
    // The next user signs in, as the sign-in does, while the request is under way.
    void nextUserSignsIn()
    {
        // One record goes both to memory and to storage, so both can be checked afterwards. The
        // write is waited for, so a reply released later meets a sign-in that is complete.
        const ResultModel next = session("kofi", "tok-SECRET-kofi", "kofi.sell");
        SignedInSession::instance().replace(next);
        QCoro::waitFor(LocalStorage(StorageKeys::authData).setData(next.toJson()));
    }
    // A failed ASSERT here leaves only this helper, and the calling test goes on with its next
    // step.
    void expectTheNextSessionIntact()
    {
        ASSERT_TRUE(signedInRecord());
        EXPECT_EQ(signedInRecord()->token, QStringLiteral("tok-SECRET-kofi"));
        EXPECT_EQ(*signedInRecord()->permissions, QStringList{"kofi.sell"});
        EXPECT_FALSE(unauthorized().value()) << "the late reply neither renews nor drops the next session";
        // Memory could be right while the stored record was overwritten, which would show only at
        // the next start, so the record is read back from storage too.
        const QVariant stored = QCoro::waitFor(LocalStorage(StorageKeys::authData).getData());
        ASSERT_TRUE(stored.isValid());
        EXPECT_EQ(ResultModel::fromJson(stored.toString()).token, QStringLiteral("tok-SECRET-kofi"));
        // The next user has asked for no balance in these cases, so any figure here, such as
        // 987654, would be the previous user's.
        EXPECT_FALSE(AccountBalanceHolder::instance().balance());
    }
};

// Three parts: replies that outlive their session, a reply to a request sent signed out, and
// replies to the session in force. The last part is the counterweight: code that ignored every
// reply would pass the first two.
TEST_F(SignedInSessionTest, ALateReplyOfThePreviousSessionChangesNothingOfTheNext)
{
    const struct {
        const char* name;
        const char* address;
        int status;
        QByteArray body;
        // A function and not a started task, so the request goes out only once the round has
        // signed its user in and set its route.
        std::function<QCoro::Task<>()> ask;
    } cases[] = {
        {"a 401", "BeneficiarySales/BeneficiaryBalances", 401, "{}",
         []() -> QCoro::Task<> { co_await ApiRequests::accountBalanceRequest(); }},
        {"a balance", "BeneficiarySales/BeneficiaryBalances", 200, "987654",
         []() -> QCoro::Task<> { co_await AccountBalanceHolder::instance().refresh(); }},
        {"a permission list", "MobilePermissions/Me", 200, R"({"permissions":["awa.admin","awa.payout"],"modules":["CRM"]})",
         []() -> QCoro::Task<> { co_await SessionRights::refresh(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The round before left the next user signed in, so the first user is put back and the
        // balance emptied.
        SignedInSession::instance().replace(session("awa", "tok-SECRET-awa", "awa.admin"));
        AccountBalanceHolder::instance().clear();
        const QString address = kApi + QString::fromLatin1(c.address);
        backend->on("GET", address).reply(c.status, c.body).holdUntilReleased();
        // Requests pile up over the rounds, and the first two cases share an address. In the
        // second round the last address would match at once, so the count must have grown as well.
        const size_t before = backend->requests().size();
        QCoro::Task<> asked = c.ask();
        // Switching before the request has arrived could let it leave with the next user's token,
        // and the case would then test nothing.
        ASSERT_TRUE(waitUntil([&] { return backend->requests().size() > before && backend->lastRequest().address == address; }));
        nextUserSignsIn();
        backend->releaseHeld();
        // Waits until the asking code has dealt with the released reply. Checks made earlier could
        // pass simply because nothing had landed yet.
        QCoro::waitFor(std::move(asked));
        expectTheNextSessionIntact();
    }

    // A request sent signed out asked for no session: a 401 of it drops nothing signed in since.
    SignedInSession::instance().replace(std::nullopt);
    backend->on("GET", kApi + "BeneficiarySales/BeneficiaryBalances").reply(401, "{}").holdUntilReleased();
    const size_t sent = backend->requests().size();
    QCoro::Task<std::optional<rec::Number>> signedOut = ApiRequests::accountBalanceRequest();
    ASSERT_TRUE(waitUntil([&] { return backend->requests().size() > sent; }));
    nextUserSignsIn();
    backend->releaseHeld();
    EXPECT_FALSE(QCoro::waitFor(std::move(signedOut)));
    expectTheNextSessionIntact();

    // The same requests of the session in force land: its 401 drops it, its figures are shown.
    SignedInSession::instance().replace(session("awa", "tok-SECRET-awa", "awa.admin"));
    knowBalance("1500");
    ASSERT_TRUE(AccountBalanceHolder::instance().balance());
    EXPECT_EQ(AccountBalanceHolder::instance().balance()->toDouble(), 1500);
    // Answered without a hold this time, as the call below waits for the reply. The list must both
    // be returned and replace awa.admin in the signed-in record.
    backend->on("GET", kApi + "MobilePermissions/Me").reply(200, R"({"permissions":["awa.payout"]})");
    EXPECT_EQ(QCoro::waitFor(SessionRights::refresh()), QStringList{"awa.payout"});
    EXPECT_EQ(*signedInRecord()->permissions, QStringList{"awa.payout"});
    backend->on("GET", kApi + "BeneficiarySales/BeneficiaryBalances").reply(401, "{}");
    QCoro::waitFor(ApiRequests::accountBalanceRequest());
    EXPECT_TRUE(unauthorized().value());
}

// The register's owner holds the session of the signed-in user only: a load of the previous
// user's answers nothing, and the next user's register is read at once.
TEST_F(SignedInSessionTest, TheRegisterOfThePreviousSessionIsNeverTheNextOnes)
{
    const QString address = kApi + QStringLiteral("CashRegisterSession/GetCurrentSession");
    // The answer depends on the token sent: the first user's read is held with an open register,
    // and any other gets a 404, meaning no register is open.
    backend->on("GET", address).answerWith([](const RecordedRequest& request) {
        if (request.header("Authorization") == QByteArray("Bearer tok-SECRET-awa"))
            return Route{}.reply(200, R"({"id":"CS-AWA","status":"Open","openingAmount":1000})").holdUntilReleased();
        return Route{}.reply(404, "");
    });
    CashRegisterSessionProvider::Backend calls;
    calls.getCurrentSession = [] { return ApiRequests::lookUpCurrentCashRegisterSession(); };
    CashRegisterSessionProvider owner(calls);
    QCoro::Task<> awasLoad = owner.loadSession();
    ASSERT_TRUE(waitUntil([&] { return !backend->requests().empty() && backend->lastRequest().address == address; }));

    // The test never calls loadSession() for the next user: the owner has to notice the change of
    // session by itself. The check that follows comes before the release, so it covers the time
    // when the old reply is still out.
    nextUserSignsIn();
    EXPECT_FALSE(owner.currentSession());
    backend->releaseHeld();
    QCoro::waitFor(std::move(awasLoad));
    // The next user's read started at the switch; it may still be on its way.
    EXPECT_TRUE(waitUntil([&] { return !owner.isLoading(); }));
    // A 404 counts as an answer: the register is known to be absent, which is different from not
    // having been checked.
    EXPECT_FALSE(owner.isUnchecked()) << "the next user's register was read";
    EXPECT_FALSE(owner.currentSession()) << "none of the previous user's";
}

// A read of the previous user's still on its way neither holds up nor answers the next user's:
// each owner reads for the next user at once and shows what that read gave, the previous reply
// held all along and landing nowhere once released.
TEST_F(SignedInSessionTest, TheNextSessionReadsAtOnceWhileThePreviousSessionsReadIsHeld)
{
    // The bodies are captured by value because the returned handler runs on later requests, after
    // this call has ended.
    const auto heldForAwa = [](QByteArray awas, QByteArray kofis) {
        return [awas, kofis](const RecordedRequest& request) {
            if (request.header("Authorization") == QByteArray("Bearer tok-SECRET-awa"))
                return Route{}.reply(200, awas).holdUntilReleased();
            return Route{}.reply(200, kofis);
        };
    };
    CashRegisterSessionProvider::Backend calls;
    calls.getCurrentSession = [] { return ApiRequests::lookUpCurrentCashRegisterSession(); };
    CashRegisterSessionProvider registerOwner(calls);
    const struct {
        const char* name;
        const char* address;
        QByteArray awas;
        QByteArray kofis;
        // These are coroutine lambdas, whose captures live in the closure and not in the running
        // coroutine. The table therefore has to outlive every task started from it, as it does
        // here.
        std::function<QCoro::Task<>()> read;
        // Reduces each owner to one string, empty when it shows nothing, so the same comparison
        // serves a balance, a product id and a register id.
        std::function<QString()> shown;
        QString kofisShown;
    } owners[] = {
        {"the balance", "BeneficiarySales/BeneficiaryBalances", "1500", "2750",
         []() -> QCoro::Task<> { co_await AccountBalanceHolder::instance().refresh(); },
         [] {
             const std::optional<rec::Number> balance = AccountBalanceHolder::instance().balance();
             return balance ? balance->toString() : QString();
         },
         QStringLiteral("2750")},
        {"the catalogue", "Products/GetAllProducts", R"([{"productid":"A","name":"Attiéké","sellingprice":100}])",
         R"([{"productid":"K","name":"Kenkey","sellingprice":100}])",
         []() -> QCoro::Task<> { co_await PosCatalogue::instance().read(); },
         [] {
             const SharedProducts& products = PosCatalogue::instance().products();
             return products.empty() ? QString() : products[0].productId;
         },
         QStringLiteral("K")},
        {"the register", "CashRegisterSession/GetCurrentSession", R"({"id":"CS-AWA","status":"Open","openingAmount":1000})",
         R"({"id":"CS-KOFI","status":"Open","openingAmount":500})",
         [&registerOwner]() -> QCoro::Task<> { co_await registerOwner.loadSession(); },
         [&registerOwner] { return registerOwner.currentSession() ? registerOwner.currentSession()->id : QString(); },
         QStringLiteral("CS-KOFI")},
    };
    for (const auto& owner : owners) {
        SCOPED_TRACE(owner.name);
        const QString address = kApi + QString::fromLatin1(owner.address);
        backend->on("GET", address).answerWith(heldForAwa(owner.awas, owner.kofis));
        SignedInSession::instance().replace(session("awa", "tok-SECRET-awa", "awa.admin"));
        PosCatalogue::instance().clear();
        // Counted for this address alone, since the register's owner may send a read of its own
        // when the session changes.
        const int before = requestCount(*backend, "GET", address);
        QCoro::Task<> awasRead = owner.read();
        ASSERT_TRUE(waitUntil([&] { return requestCount(*backend, "GET", address) > before; }));

        nextUserSignsIn();
        PosCatalogue::instance().clear(); // as the sign-out does
        // The first user's reply is still held here, so a read that queued behind it or joined it
        // could not finish with the next user's data.
        QCoro::waitFor(owner.read());
        EXPECT_EQ(owner.shown(), owner.kofisShown);
        backend->releaseHeld();
        QCoro::waitFor(std::move(awasRead));
        // Compared a second time because the old reply arrives last: an owner that kept the latest
        // arrival would now show 1500 instead of 2750.
        EXPECT_EQ(owner.shown(), owner.kofisShown) << "the previous user's reply lands nowhere";
    }
    // The catalogue outlives the test, so the products read here are not left to the next one.
    PosCatalogue::instance().clear();
}
