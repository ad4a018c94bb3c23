#include "app/presentation/state/cash_register_session_provider.h"

#include "app/data/writes/register_writes.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/utils/globals.h"
#include "support/fixtures.h"
#include "support/log_capture.h"
#include "support/wait_until.h"
#include "app/data/signed_in_session.h"
#include "support/signed_in_edit.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <QTimer>

#include <chrono>
#include <map>

#include <stdexcept>

namespace {

using Session = std::optional<CashRegisterSessionModel>;
using Summary = std::optional<CashRegisterSessionSummaryModel>;

CashRegisterSessionModel session(const char* id, const char* status)
{
    return CashRegisterSessionModel::fromMap(rec::Json{{"id", id}, {"status", status}, {"openingAmount", 25000}});
}

ResultModel signedIn(std::optional<QString> firstName, std::optional<QString> lastName)
{
    ResultModel record;
    record.isSuccess = true;
    record.firstName = std::move(firstName);
    record.lastName = std::move(lastName);
    record.deviceId = QStringLiteral("DEV-7");
    return record;
}

// A backend whose answers the test sets; a throw stands for a call that fails outright.
struct FakeBackend {
    Session current;
    Session opened;
    Summary closed;
    bool fail = false;
    bool silent = false; // the current session is asked without an answer that tells
    std::chrono::milliseconds answerAfter{0}; // the open and close answers take this long
    std::chrono::milliseconds readAfter{0};   // the current session's answer takes this long
    std::optional<CashRegisterSessionProvider::OpenRequest> lastOpen;
    std::map<QString, CashRegisterSessionModel> kept; // by shop account: this computer's store

    CashRegisterSessionProvider::Backend backend()
    {
        CashRegisterSessionProvider::Backend made = calls();
        made.keptSession = [this](QString account) -> QCoro::Task<std::optional<CashRegisterSessionModel>> {
            const auto found = kept.find(account);
            std::optional<CashRegisterSessionModel> session;
            if (found != kept.end())
                session = found->second;
            co_return session;
        };
        made.keepSession = [this](QString account, std::optional<CashRegisterSessionModel> session) -> QCoro::Task<> {
            if (session)
                kept.insert_or_assign(account, *session);
            else
                kept.erase(account);
            co_return;
        };
        return made;
    }

    CashRegisterSessionProvider::Backend calls()
    {
        return {
            [this]() -> QCoro::Task<WriteLookUp<CashRegisterSessionModel>> {
                if (fail)
                    throw std::runtime_error("network down");
                const Session held = current; // what the backend holds when the read arrives
                if (readAfter.count() > 0)
                    co_await QCoro::sleepFor(readAfter);
                if (silent)
                    co_return WriteLookUp<CashRegisterSessionModel>::noAnswer();
                co_return held ? WriteLookUp<CashRegisterSessionModel>::found(*held)
                               : WriteLookUp<CashRegisterSessionModel>::absent();
            },
            [this](CashRegisterSessionProvider::OpenRequest request) -> QCoro::Task<SentWrite> {
                lastOpen = request;
                if (answerAfter.count() > 0)
                    co_await QCoro::sleepFor(answerAfter);
                if (fail)
                    throw std::runtime_error("network down");
                co_return opened ? SentWrite::done(opened->toMap()) : SentWrite::refused(QString(), 400);
            },
            [this](double, std::optional<QString>) -> QCoro::Task<SentWrite> {
                if (answerAfter.count() > 0)
                    co_await QCoro::sleepFor(answerAfter);
                if (fail)
                    throw std::runtime_error("network down");
                co_return closed ? SentWrite::done(closed->toMap()) : SentWrite::refused(QString(), 400);
            },
        };
    }
};

// Signed in for as long as it lives: made before the provider, as the sign-in comes before the
// register in the application.
struct SignedInAs {
    explicit SignedInAs(ResultModel record) { SignedInSession::instance().replace(std::move(record)); }
    ~SignedInAs() { SignedInSession::instance().replace(std::nullopt); }
};

class CashRegisterSessionProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QObject::connect(&provider, &CashRegisterSessionProvider::changed, [this] { ++announcements; });
    }

    SignedInAs signedInUser{signedIn(QStringLiteral("Awa"), QStringLiteral("Diallo"))};
    FakeBackend fake;
    CashRegisterSessionProvider provider{fake.backend()};
    int announcements = 0;
};

} // namespace

TEST_F(CashRegisterSessionProviderTest, OnlyTheExactStatusOpenIsOpen)
{
    const std::vector<std::pair<Session, bool>> cases = {
        {session("S-1", "Open"), true},  {session("S-1", "open"), false}, {session("S-1", "OPEN"), false},
        {session("S-1", "Closed"), false}, {std::nullopt, false},
    };
    for (const auto& [current, open] : cases) {
        fake.current = current;
        QCoro::waitFor(provider.loadSession());
        EXPECT_EQ(provider.hasOpenSession(), open) << (current ? current->status.toStdString() : "none");
    }
}

// Only an answer that tells replaces the session: without one (a throw, no answer) the last known
// session stays, marked unchecked until an answer tells again.
TEST_F(CashRegisterSessionProviderTest, LoadTakesNoneAsNoSessionButKeepsTheLastKnownSessionUncheckedWithoutAnAnswer)
{
    EXPECT_TRUE(provider.isUnchecked()) << "nothing has told the session yet";
    fake.current = session("S-1", "Open");
    QCoro::waitFor(provider.loadSession());
    EXPECT_FALSE(provider.isUnchecked());
    EXPECT_EQ(announcements, 2);

    LogCapture log;
    for (bool* failure : {&fake.fail, &fake.silent}) {
        *failure = true;
        fake.current.reset(); // what the backend would say, had it answered
        QCoro::waitFor(provider.loadSession());
        ASSERT_TRUE(provider.currentSession());
        EXPECT_EQ(provider.currentSession()->id, QStringLiteral("S-1"));
        EXPECT_TRUE(provider.hasOpenSession());
        EXPECT_TRUE(provider.isUnchecked());
        *failure = false;
    }
    EXPECT_TRUE(log.contains(QStringLiteral("Error loading session: network down")));

    QCoro::waitFor(provider.loadSession());
    EXPECT_FALSE(provider.currentSession());
    EXPECT_FALSE(provider.isUnchecked());
    EXPECT_EQ(announcements, 8);
}

TEST_F(CashRegisterSessionProviderTest, OpeningNamesItsAuthorAndKeepsTheOldSessionWhenRefused)
{
    struct Case {
        const char* name;
        std::optional<QString> firstName;
        std::optional<QString> lastName;
        QString author;
    };
    const std::vector<Case> cases = {
        {"both names", QStringLiteral("Awa"), QStringLiteral("Diallo"), QStringLiteral("Diallo Awa")},
        {"first name only", QStringLiteral("Awa"), std::nullopt, QStringLiteral("DEV-7")},
        {"blank last name", QStringLiteral("Awa"), QStringLiteral(" "), QStringLiteral("DEV-7")},
    };
    const rec::Json counted = rec::Json::array({{{"denomination", 10000}, {"count", 2}}, {{"denomination", 500}, {"count", 3}}});
    fake.opened = session("S-2", "Open");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignedInSession::instance().replace(signedIn(c.firstName, c.lastName));
        const Session answer = QCoro::waitFor(provider.openSession(counted, QStringLiteral("DEV-9"), std::nullopt, 21500)).record;
        ASSERT_TRUE(fake.lastOpen);
        EXPECT_EQ(fake.lastOpen->createdBy, c.author);
        EXPECT_EQ(fake.lastOpen->denominations, counted);
        EXPECT_EQ(fake.lastOpen->deviceId, QStringLiteral("DEV-9"));
        EXPECT_EQ(fake.lastOpen->openingAmount, 21500);
        ASSERT_TRUE(answer);
        EXPECT_EQ(provider.currentSession()->id, QStringLiteral("S-2"));
    }

    fake.opened.reset();
    EXPECT_FALSE(QCoro::waitFor(provider.openSession(counted, QStringLiteral("DEV-9"), std::nullopt, 1000)).record);
    EXPECT_EQ(provider.currentSession()->id, QStringLiteral("S-2")) << "a refused opening keeps the current session";

    SignedInSession::instance().replace(std::nullopt);
    fake.lastOpen.reset();
    announcements = 0;
    LogCapture log;
    EXPECT_FALSE(QCoro::waitFor(provider.openSession(counted, QStringLiteral("DEV-9"), std::nullopt, 1000)).record);
    EXPECT_FALSE(fake.lastOpen) << "nothing is sent without a signed-in user";
    EXPECT_TRUE(log.contains(QStringLiteral("Error opening session: ")));
    EXPECT_EQ(announcements, 2);
}

TEST_F(CashRegisterSessionProviderTest, ClosingEndsTheSessionOnlyWhenTheBackendConfirms)
{
    EXPECT_FALSE(QCoro::waitFor(provider.closeSession(1000, std::nullopt)).record);
    EXPECT_EQ(announcements, 0) << "nothing loaded: no announcement at all";

    fake.current = session("S-1", "Open");
    QCoro::waitFor(provider.loadSession());
    EXPECT_FALSE(QCoro::waitFor(provider.closeSession(1000, QStringLiteral("short"))).record);
    EXPECT_TRUE(provider.hasOpenSession());

    fake.fail = true;
    LogCapture log;
    EXPECT_FALSE(QCoro::waitFor(provider.closeSession(1000, std::nullopt)).record);
    EXPECT_TRUE(provider.hasOpenSession());
    EXPECT_TRUE(log.contains(QStringLiteral("Error closing session: network down")));

    fake.fail = false;
    fake.closed = CashRegisterSessionSummaryModel::fromMap(rec::parse(readFixture(QStringLiteral("pos/cash_register_summary.json"))));
    announcements = 0;
    const Summary summary = QCoro::waitFor(provider.closeSession(187500.5, std::nullopt)).record;
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->sessionId, QStringLiteral("CRS-42"));
    EXPECT_FALSE(provider.currentSession());
    EXPECT_EQ(announcements, 2);
}

// The window may close while the backend answers: the holder is gone by then and nothing of it
// is touched, while the caller still gets the answer.
TEST_F(CashRegisterSessionProviderTest, AnAnswerThatComesAfterTheHolderIsGoneTouchesNothing)
{
    fake.current = session("S-1", "Open");
    fake.opened = session("S-2", "Open");
    fake.closed = CashRegisterSessionSummaryModel::fromMap(rec::parse(readFixture(QStringLiteral("pos/cash_register_summary.json"))));
    fake.answerAfter = std::chrono::milliseconds(20);

    auto holder = std::make_unique<CashRegisterSessionProvider>(fake.backend());
    QCoro::Task<WriteLookUp<CashRegisterSessionModel>> opening = holder->openSession(rec::Json::array(), QStringLiteral("DEV-7"), std::nullopt, 25000);
    holder.reset();
    const Session opened = QCoro::waitFor(std::move(opening)).record;
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->id, QStringLiteral("S-2"));

    holder = std::make_unique<CashRegisterSessionProvider>(fake.backend());
    QCoro::waitFor(holder->loadSession());
    QCoro::Task<WriteLookUp<CashRegisterSessionSummaryModel>> closing = holder->closeSession(1000, std::nullopt);
    holder.reset();
    const Summary summary = QCoro::waitFor(std::move(closing)).record;
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->sessionId, QStringLiteral("CRS-42"));
}

// The last session known open is kept on this computer per shop account: after a restart whose
// first load gets no answer, it is the last known session (unchecked), so that the till sells
// offline within it; an answer replaces it, and another shop's is never taken.
TEST_F(CashRegisterSessionProviderTest, TheSessionKnownOpenOutlivesARestartWithoutAnswerForItsShopOnly)
{
    editSignedIn([&](ResultModel& record) { record.beneficiaryId = QStringLiteral("B-7"); });
    fake.current = session("S-1", "Open");
    QCoro::waitFor(provider.loadSession());
    ASSERT_EQ(fake.kept.count(QStringLiteral("B-7")), 1u);

    fake.silent = true;
    for (const char* shop : {"B-8", "B-7"}) {
        SCOPED_TRACE(shop);
        editSignedIn([&](ResultModel& record) { record.beneficiaryId = QString::fromLatin1(shop); });
        CashRegisterSessionProvider restarted(fake.backend());
        QCoro::waitFor(restarted.loadSession());
        EXPECT_TRUE(restarted.isUnchecked());
        EXPECT_EQ(restarted.hasOpenSession(), qstrcmp(shop, "B-7") == 0);
    }

    CashRegisterSessionProvider restarted(fake.backend());
    QCoro::waitFor(restarted.loadSession());
    ASSERT_TRUE(restarted.currentSession());
    EXPECT_EQ(restarted.currentSession()->id, QStringLiteral("S-1"));
    fake.silent = false;
    fake.current.reset(); // the backend back: closed meanwhile
    QCoro::waitFor(restarted.loadSession());
    EXPECT_FALSE(restarted.currentSession());
    EXPECT_FALSE(restarted.isUnchecked());
    EXPECT_EQ(fake.kept.count(QStringLiteral("B-7")), 0u) << "none is open any more";
}

// An opening or a closing settled by a look-up is what the backend holds now: a read of the
// session sent before the settle, still on its way, must not undo it when it answers.
TEST_F(CashRegisterSessionProviderTest, AReadSentBeforeASettleNeverUndoesWhatTheSettleEstablished)
{
    const QString opening = QString::fromLatin1(RegisterWrites::registerOpen);
    const QString closing = QString::fromLatin1(RegisterWrites::registerClose);
    struct Case {
        const char* what;
        Session before;      // what the backend held when the older read left
        QString kind;
        rec::Json record;    // what the look-up found
        Session now;         // what the backend holds after the settle
        bool openAfter;
    } cases[] = {
        {"an opening found done", std::nullopt, opening, session("S-2", "Open").toMap(), session("S-2", "Open"), true},
        {"a closing found done", session("S-1", "Open"), closing, rec::Json::object(), std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CashRegisterSessionProvider holder(fake.backend());
        fake.current = c.before;
        QCoro::waitFor(holder.loadSession());
        fake.readAfter = std::chrono::milliseconds(200);
        QCoro::Task<> olderRead = holder.loadSession();
        // The older read's answer is the one held before; the settle lands while it is on its way.
        QTimer::singleShot(50, [&] {
            fake.current = c.now;
            holder.takeSettled(c.kind, true, c.record);
        });
        QCoro::waitFor(std::move(olderRead));
        fake.readAfter = std::chrono::milliseconds(0);
        ASSERT_TRUE(waitUntil([&] { return !holder.isLoading(); }));
        EXPECT_EQ(holder.hasOpenSession(), c.openAfter);
        EXPECT_FALSE(holder.isUnchecked());
    }
}
