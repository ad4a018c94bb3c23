#include "app/presentation/state/cash_register_session_provider.h"

#include "app/utils/globals.h"
#include "support/fixtures.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <chrono>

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
    std::chrono::milliseconds answerAfter{0}; // the open and close answers take this long
    std::optional<CashRegisterSessionProvider::OpenRequest> lastOpen;

    CashRegisterSessionProvider::Backend backend()
    {
        return {
            [this]() -> QCoro::Task<Session> {
                if (fail)
                    throw std::runtime_error("network down");
                co_return Session(current); // a copy: QCoro 0.8 moves from a named lvalue
            },
            [this](CashRegisterSessionProvider::OpenRequest request) -> QCoro::Task<WriteLookUp<CashRegisterSessionModel>> {
                lastOpen = request;
                if (answerAfter.count() > 0)
                    co_await QCoro::sleepFor(answerAfter);
                if (fail)
                    throw std::runtime_error("network down");
                co_return opened ? WriteLookUp<CashRegisterSessionModel>::found(*opened) : WriteLookUp<CashRegisterSessionModel>::absent();
            },
            [this](double, std::optional<QString>) -> QCoro::Task<WriteLookUp<CashRegisterSessionSummaryModel>> {
                if (answerAfter.count() > 0)
                    co_await QCoro::sleepFor(answerAfter);
                if (fail)
                    throw std::runtime_error("network down");
                co_return closed ? WriteLookUp<CashRegisterSessionSummaryModel>::found(*closed)
                                 : WriteLookUp<CashRegisterSessionSummaryModel>::absent();
            },
        };
    }
};

class CashRegisterSessionProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        currentAuth = signedIn(QStringLiteral("Awa"), QStringLiteral("Diallo"));
        QObject::connect(&provider, &CashRegisterSessionProvider::changed, [this] { ++announcements; });
    }
    void TearDown() override { currentAuth.reset(); }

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

TEST_F(CashRegisterSessionProviderTest, LoadTakesNoneAsNoSessionButKeepsTheSessionWhenTheCallFails)
{
    fake.current = session("S-1", "Open");
    QCoro::waitFor(provider.loadSession());
    EXPECT_EQ(announcements, 2);

    fake.fail = true;
    LogCapture log;
    QCoro::waitFor(provider.loadSession());
    ASSERT_TRUE(provider.currentSession());
    EXPECT_EQ(provider.currentSession()->id, QStringLiteral("S-1"));
    EXPECT_TRUE(log.contains(QStringLiteral("Error loading session: network down")));

    fake.fail = false;
    fake.current.reset();
    QCoro::waitFor(provider.loadSession());
    EXPECT_FALSE(provider.currentSession());
    EXPECT_EQ(announcements, 6);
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
        currentAuth = signedIn(c.firstName, c.lastName);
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

    currentAuth.reset();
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
