#include "app/data/writes/unsettled_write_checker.h"
#include "app/data/writes/unsettled_writes.h"

#include "app/utils/now_source.h"
#include "support/manual_clock.h"
#include "support/temp_store.h"

#include <QFile>
#include <QSignalSpy>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <memory>

// The record of unsettled writes as the screens and a restart meet it, and the background
// look-ups of a backend that records a write long after the client gave up.

using namespace std::chrono_literals;

namespace {

const QDateTime kStart = QDateTime(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC);

} // namespace

class UnsettledWritesTest : public TempStoreTest {
protected:
    void SetUp() override
    {
        TempStoreTest::SetUp();
        now = kStart;
        setNowSource([this] { return now.toLocalTime(); });
        record = open();
    }

    void TearDown() override
    {
        setNowSource({});
        TempStoreTest::TearDown();
    }

    // The record as the program opens it at start-up.
    std::unique_ptr<UnsettledWrites> open(const QString& account = QStringLiteral("ACC-1")) const
    {
        auto opened = std::make_unique<UnsettledWrites>(storeDir() + QStringLiteral("/queue.sqlite"));
        opened->setAccount(account);
        opened->setSettleTime(300s);
        return opened;
    }

    // Moves the clock and the date-time together.
    void advance(ManualClock& clock, std::chrono::milliseconds step)
    {
        now = now.addMSecs(step.count());
        clock.advance(step);
    }

    QDateTime now;
    std::unique_ptr<UnsettledWrites> record;
};

TEST_F(UnsettledWritesTest, AWriteOnATargetHoldsBackEveryOtherUntilItSettlesAndOutlivesARestart)
{
    const std::optional<qint64> payment =
        record->enter(UnsettledKind::salePayment, QStringLiteral("sale:S-1"), {{"amount", 500}, {"reference", "R-9"}});
    ASSERT_TRUE(payment);
    EXPECT_FALSE(record->enter(UnsettledKind::salePayment, QStringLiteral("sale:S-1"), {{"amount", 500}}))
        << "a second payment towards the same sale while the first is in flight";
    EXPECT_TRUE(record->enter(UnsettledKind::salePayment, QStringLiteral("sale:S-2"), {{"amount", 500}}))
        << "another sale is another target";
    record->markUnknown(*payment);

    // A restart: the write is still there, unknown (no request of this run carries it), and it
    // still holds the target back. Another shop signed in on the same computer does not see it.
    record = open();
    const std::optional<UnsettledWrite> held = record->on(QStringLiteral("sale:S-1"));
    ASSERT_TRUE(held);
    EXPECT_FALSE(held->inFlight);
    EXPECT_EQ(held->kind, QLatin1String(UnsettledKind::salePayment));
    EXPECT_EQ(held->identity.at("reference"), "R-9");
    EXPECT_EQ(held->firstSent, kStart);
    EXPECT_FALSE(record->enter(UnsettledKind::salePayment, QStringLiteral("sale:S-1"), {}));
    EXPECT_FALSE(open(QStringLiteral("ACC-2"))->on(QStringLiteral("sale:S-1")));

    QSignalSpy settled(record.get(), &UnsettledWrites::settled);
    record->settle(held->id, WriteOutcome::done, {{"id", "P-1"}});
    ASSERT_EQ(settled.size(), 1);
    EXPECT_EQ(settled.at(0).at(1).value<WriteOutcome>(), WriteOutcome::done);
    EXPECT_FALSE(open()->on(QStringLiteral("sale:S-1"))) << "a settled write leaves the file too";
    EXPECT_TRUE(record->enter(UnsettledKind::salePayment, QStringLiteral("sale:S-1"), {}));
}

TEST_F(UnsettledWritesTest, ALookUpThatFindsNothingMeansNotYetUntilTheSettleTimeHasPassed)
{
    struct Case {
        const char* name;
        std::chrono::seconds sinceFirstSend;
        WriteOutcome lookedUp;
        WriteOutcome judged;
        bool stays;
    };
    const Case cases[] = {
        {"found at once", 0s, WriteOutcome::done, WriteOutcome::done, false},
        {"not found at once", 0s, WriteOutcome::notDone, WriteOutcome::unknown, true},
        {"not found just before the settle time", 299s, WriteOutcome::notDone, WriteOutcome::unknown, true},
        {"not found at the settle time", 300s, WriteOutcome::notDone, WriteOutcome::notDone, false},
        {"no answer long after", 3600s, WriteOutcome::unknown, WriteOutcome::unknown, true},
        {"found long after", 3600s, WriteOutcome::done, WriteOutcome::done, false},
    };
    for (const Case& c : cases) {
        now = kStart;
        const std::optional<qint64> id = record->enter(UnsettledKind::payout, QStringLiteral("payout"), {{"amount", 12345}});
        ASSERT_TRUE(id) << c.name;
        record->markUnknown(*id);
        now = kStart.addSecs(c.sinceFirstSend.count());
        EXPECT_EQ(record->judge(*id, c.lookedUp), c.judged) << c.name;
        EXPECT_EQ(record->on(QStringLiteral("payout")).has_value(), c.stays) << c.name;
        if (c.stays)
            record->settle(*id, WriteOutcome::notDone);
    }
}

TEST_F(UnsettledWritesTest, TheCheckerFollowsAnUnknownWriteUntilTheSlowBackendHasRecordedIt)
{
    ManualClock clock;
    UnsettledWriteChecker checker(*record, clock);
    bool recorded = false; // the backend records the write some time after the client gave up
    int lookUps = 0;
    checker.setLookUp(UnsettledKind::orderAction, [&](UnsettledWrite write) -> QCoro::Task<WriteLookUp<rec::Json>> {
        ++lookUps;
        EXPECT_EQ(write.identity.at("action"), "accept");
        co_return recorded ? WriteLookUp<rec::Json>::found({{"state", "accepted"}}) : WriteLookUp<rec::Json>::absent();
    });
    QSignalSpy told(&checker, &UnsettledWriteChecker::settledByLookUp);
    checker.start();

    const std::optional<qint64> accept =
        record->enter(UnsettledKind::orderAction, QStringLiteral("order:O-1"), {{"action", "accept"}});
    ASSERT_TRUE(accept);
    advance(clock, 60s);
    EXPECT_EQ(lookUps, 0) << "nothing is looked up while the request itself runs";
    record->markUnknown(*accept);
    advance(clock, 5s);
    EXPECT_EQ(lookUps, 1);
    advance(clock, 30s);
    EXPECT_EQ(lookUps, 3) << "pauses of 5, 10 then 20 seconds";
    EXPECT_TRUE(record->on(QStringLiteral("order:O-1"))) << "not found yet is not 'not done'";
    EXPECT_TRUE(told.isEmpty());

    recorded = true;
    advance(clock, 40s);
    EXPECT_FALSE(record->on(QStringLiteral("order:O-1")));
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.at(0).at(1).value<WriteOutcome>(), WriteOutcome::done);
    const int settledAfter = lookUps;
    advance(clock, 10min);
    EXPECT_EQ(lookUps, settledAfter) << "a settled write is looked up no more";
}

TEST_F(UnsettledWritesTest, AWriteNeverFoundSettlesAsNotDoneRightAfterItsSettleTimeAndOneLookUpRunsAtATime)
{
    ManualClock clock;
    UnsettledWriteChecker checker(*record, clock);
    int lookUps = 0;
    int running = 0;
    int mostAtOnce = 0;
    checker.setLookUp(UnsettledKind::registerDeposit, [&](UnsettledWrite) -> QCoro::Task<WriteLookUp<rec::Json>> {
        ++lookUps;
        mostAtOnce = std::max(mostAtOnce, ++running);
        co_await clock.sleep(2s); // a look-up that takes its time
        --running;
        co_return WriteLookUp<rec::Json>::absent();
    });
    const std::optional<qint64> deposit =
        record->enter(UnsettledKind::registerDeposit, QStringLiteral("register:CS-4"), {{"amount", 5000}});
    ASSERT_TRUE(deposit);
    record->markUnknown(*deposit);
    checker.start(); // a session starts with a write left unknown

    advance(clock, 6s); // the first look-up runs
    ASSERT_EQ(running, 1);
    // The merchant's check while a look-up runs joins it: no second one, and its answer.
    auto joined = checker.checkNow(*deposit);
    advance(clock, 2s);
    EXPECT_EQ(QCoro::waitFor(std::move(joined)).outcome, WriteOutcome::unknown);
    EXPECT_EQ(lookUps, 1);
    for (int i = 0; i < 400; ++i)
        advance(clock, 1s);
    EXPECT_EQ(mostAtOnce, 1);
    EXPECT_FALSE(record->on(QStringLiteral("register:CS-4"))) << "not found after its settle time: not done";
    EXPECT_GT(lookUps, 5);
    EXPECT_LT(lookUps, 15) << "growing pauses, not a look-up every few seconds";
}

TEST_F(UnsettledWritesTest, AStoppedSessionLooksNothingUpAndTheNextOneFollowsTheWriteAgain)
{
    ManualClock clock;
    UnsettledWriteChecker checker(*record, clock);
    int lookUps = 0;
    checker.setLookUp(UnsettledKind::stockSupply, [&](UnsettledWrite) -> QCoro::Task<WriteLookUp<rec::Json>> {
        ++lookUps;
        co_return WriteLookUp<rec::Json>::noAnswer();
    });
    checker.start();
    const std::optional<qint64> supply = record->enter(UnsettledKind::stockSupply, QStringLiteral("product:P-1"), {});
    record->markUnknown(*supply);
    checker.stop();
    advance(clock, 10min);
    EXPECT_EQ(lookUps, 0);
    checker.start();
    advance(clock, 6s);
    EXPECT_EQ(lookUps, 1);
}

// A write is synced to disk off the UI thread before its request may leave: once durable() has
// finished, the database file itself holds it (its log copied in and synced), so that a copy of
// the file without its log still has it.
TEST_F(UnsettledWritesTest, AnEnteredWriteIsInTheDatabaseFileItselfOnceDurable)
{
    const std::optional<qint64> sale = record->enter(UnsettledKind::sale, QStringLiteral("cart:C-1"), {{"amount", 1500}});
    ASSERT_TRUE(sale);
    record->durable().waitForFinished();
    const QString copy = storeDir() + QStringLiteral("/copy.sqlite");
    ASSERT_TRUE(QFile::copy(storeDir() + QStringLiteral("/queue.sqlite"), copy));
    const std::optional<UnsettledWrite> kept = UnsettledWrites(copy).find(*sale);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->target, QStringLiteral("cart:C-1"));

    // Its settling too.
    record->settle(*sale, WriteOutcome::done);
    record->durable().waitForFinished();
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(storeDir() + QStringLiteral("/queue.sqlite"), copy));
    EXPECT_FALSE(UnsettledWrites(copy).find(*sale));
}
