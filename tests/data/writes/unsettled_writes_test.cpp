#include "app/data/writes/cart_sale_write.h"
#include "app/data/writes/offline_sale_write.h"
#include "app/data/writes/order_action_look_up.h"
#include "app/data/writes/payout_write.h"
#include "app/data/writes/register_writes.h"
#include "app/data/writes/sale_payment_look_up.h"
#include "app/data/writes/stock_supply_write.h"
#include "app/data/writes/unsettled_write_checker.h"
#include "app/data/writes/unsettled_writes.h"

#include "app/data/requests/backend_answers.h"
#include "app/data/writes/write_kinds.h"
#include "app/utils/now_source.h"
#include "support/file_faults.h"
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
        BackendAnswers::instance().forget(); // no outage left by an earlier test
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
        record->enter(SalePaymentWrite::kind, QStringLiteral("sale:S-1"), {{"amount", 500}, {"reference", "R-9"}});
    ASSERT_TRUE(payment);
    EXPECT_FALSE(record->enter(SalePaymentWrite::kind, QStringLiteral("sale:S-1"), {{"amount", 500}}))
        << "a second payment towards the same sale while the first is in flight";
    EXPECT_TRUE(record->enter(SalePaymentWrite::kind, QStringLiteral("sale:S-2"), {{"amount", 500}}))
        << "another sale is another target";
    record->markUnknown(*payment);

    // A restart: the write is still there, unknown (no request of this run carries it), and it
    // still holds the target back. Another shop signed in on the same computer does not see it.
    record = open();
    const std::optional<UnsettledWrite> held = record->on(QStringLiteral("sale:S-1"));
    ASSERT_TRUE(held);
    EXPECT_FALSE(held->inFlight);
    EXPECT_EQ(held->kind, QLatin1String(SalePaymentWrite::kind));
    EXPECT_EQ(held->identity.at("reference"), "R-9");
    EXPECT_EQ(held->firstSent, kStart);
    EXPECT_FALSE(record->enter(SalePaymentWrite::kind, QStringLiteral("sale:S-1"), {}));
    EXPECT_FALSE(open(QStringLiteral("ACC-2"))->on(QStringLiteral("sale:S-1")));

    QSignalSpy settled(record.get(), &UnsettledWrites::settled);
    record->settle(held->id, WriteOutcome::done, {{"id", "P-1"}});
    ASSERT_EQ(settled.size(), 1);
    EXPECT_EQ(settled.at(0).at(1).value<WriteOutcome>(), WriteOutcome::done);
    EXPECT_FALSE(open()->on(QStringLiteral("sale:S-1"))) << "a settled write leaves the file too";
    EXPECT_TRUE(record->enter(SalePaymentWrite::kind, QStringLiteral("sale:S-1"), {}));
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
        const std::optional<qint64> id = record->enter(PayoutWrite::kind, QStringLiteral("payout"), {{"amount", 12345}});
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
    checker.setLookUp(OrderActionWrite::kind, [&](UnsettledWrite write) -> QCoro::Task<WriteLookUp<rec::Json>> {
        ++lookUps;
        EXPECT_EQ(write.identity.at("action"), "accept");
        co_return recorded ? WriteLookUp<rec::Json>::found({{"state", "accepted"}}) : WriteLookUp<rec::Json>::absent();
    });
    QSignalSpy told(&checker, &UnsettledWriteChecker::settledByLookUp);
    checker.start();

    const std::optional<qint64> accept =
        record->enter(OrderActionWrite::kind, QStringLiteral("order:O-1"), {{"action", "accept"}});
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
    checker.setLookUp(RegisterWrites::registerDeposit, [&](UnsettledWrite) -> QCoro::Task<WriteLookUp<rec::Json>> {
        ++lookUps;
        mostAtOnce = std::max(mostAtOnce, ++running);
        co_await clock.sleep(2s); // a look-up that takes its time
        --running;
        co_return WriteLookUp<rec::Json>::absent();
    });
    const std::optional<qint64> deposit =
        record->enter(RegisterWrites::registerDeposit, QStringLiteral("register:CS-4"), {{"amount", 5000}});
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
    checker.setLookUp(StockSupplyWrite::kind, [&](UnsettledWrite) -> QCoro::Task<WriteLookUp<rec::Json>> {
        ++lookUps;
        co_return WriteLookUp<rec::Json>::noAnswer();
    });
    checker.start();
    const std::optional<qint64> supply = record->enter(StockSupplyWrite::kind, QStringLiteral("product:P-1"), {});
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
    const std::optional<qint64> sale = record->enter(CartSaleWrite::kind, QStringLiteral("cart:C-1"), {{"amount", 1500}});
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

// The backend cannot be reached (its connections refused) for far longer than the settle time:
// that time does not count, so the write is neither taken as not recorded nor asked about
// meanwhile; once the backend answers again it gets the rest of its settle time, also after a
// restart, and then settles as its look-up tells.
TEST_F(UnsettledWritesTest, TheSettleTimeCountsOnlyTheTimeTheBackendCouldBeReached)
{
    ManualClock clock;
    UnsettledWriteChecker checker(*record, clock);
    bool reachable = true;
    int lookUps = 0;
    checker.setLookUp(PayoutWrite::kind, [&](UnsettledWrite) -> QCoro::Task<WriteLookUp<rec::Json>> {
        ++lookUps;
        if (!reachable) {
            BackendAnswers::instance().noteNoReply(true); // a connection refused
            co_return WriteLookUp<rec::Json>::noAnswer();
        }
        BackendAnswers::instance().noteReply();
        co_return WriteLookUp<rec::Json>::absent();
    });
    QSignalSpy undecided(&checker, &UnsettledWriteChecker::undecided);
    checker.start();
    const std::optional<qint64> payout = record->enter(PayoutWrite::kind, QStringLiteral("payout"), {{"amount", 9000}});
    ASSERT_TRUE(payout);
    record->markUnknown(*payout);
    advance(clock, 100s); // looked up, not found yet: 100 s of its 300 s

    reachable = false;
    advance(clock, 5s); // the first look-up that finds the backend unreachable
    const int beforeOutage = lookUps;
    for (int i = 0; i < 60; ++i)
        advance(clock, 30s); // half an hour
    EXPECT_GT(lookUps, beforeOutage) << "still looked up while the backend cannot be reached";
    EXPECT_LT(lookUps - beforeOutage, 60) << "with growing pauses, not every few seconds";
    EXPECT_TRUE(record->on(QStringLiteral("payout"))) << "an outage does not make it 'not recorded'";
    EXPECT_FALSE(record->isPastSettleTime(*record->find(*payout)));
    EXPECT_TRUE(undecided.isEmpty()) << "nothing is asked while the backend cannot be reached";

    reachable = true;
    advance(clock, 60s); // the next look-up reaches it
    ASSERT_TRUE(record->on(QStringLiteral("payout")));
    // A restart keeps the time the backend could not be reached.
    record = open();
    UnsettledWriteChecker restarted(*record, clock);
    restarted.setLookUp(PayoutWrite::kind, [](UnsettledWrite) -> QCoro::Task<WriteLookUp<rec::Json>> {
        BackendAnswers::instance().noteReply();
        co_return WriteLookUp<rec::Json>::absent();
    });
    QSignalSpy settled(record.get(), &UnsettledWrites::settled);
    restarted.start();
    advance(clock, 100s);
    EXPECT_TRUE(record->on(QStringLiteral("payout"))) << "about 200 s of its settle time had passed with the backend reachable";
    advance(clock, 150s);
    EXPECT_FALSE(record->on(QStringLiteral("payout")));
    ASSERT_EQ(settled.size(), 1);
    EXPECT_EQ(settled.at(0).at(1).value<WriteOutcome>(), WriteOutcome::notDone);
    EXPECT_TRUE(undecided.isEmpty());
}

// Past its settle time, a write no look-up can tell is the merchant's to decide. A queued sale
// leaves the device only on the backend's evidence: taken as recorded it stays held (its sale is
// not sent again) and is looked up now and then, never asked about again, also after a restart,
// until the backend tells; taken as not recorded it settles not done (its sale goes again).
TEST_F(UnsettledWritesTest, AQueuedSaleTakenAsRecordedStaysUntilTheBackendTells)
{
    struct Case {
        const char* name;
        const char* kind;
        WriteOutcome answer;
        bool stays;
    };
    const Case cases[] = {
        {"a queued sale taken as recorded", OfflineSaleWrite::kind, WriteOutcome::done, true},
        {"a queued sale taken as not recorded", OfflineSaleWrite::kind, WriteOutcome::notDone, false},
        {"a payout taken as recorded", PayoutWrite::kind, WriteOutcome::done, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        now = kStart;
        record = open();
        record->removeAll();
        ManualClock clock;
        bool held = false; // whether the backend is seen to hold it
        int lookUps = 0;
        const auto lookUp = [&](UnsettledWrite) -> QCoro::Task<WriteLookUp<rec::Json>> {
            ++lookUps;
            co_return held ? WriteLookUp<rec::Json>::found({{"saleId", "Q-1"}}) : WriteLookUp<rec::Json>::noAnswer();
        };
        auto checker = std::make_unique<UnsettledWriteChecker>(*record, clock);
        checker->setLookUp(QString::fromLatin1(c.kind), lookUp);
        QSignalSpy undecided(checker.get(), &UnsettledWriteChecker::undecided);
        const std::optional<qint64> id = record->enter(QString::fromLatin1(c.kind), QStringLiteral("offlineSale:Q-1"), {{"salesId", "Q-1"}});
        ASSERT_TRUE(id);
        record->markUnknown(*id);
        checker->start();
        for (int i = 0; i < 8; ++i)
            advance(clock, 60s);
        ASSERT_EQ(undecided.size(), 1);
        QSignalSpy settled(record.get(), &UnsettledWrites::settled);
        record->decide(*id, c.answer);
        EXPECT_EQ(record->on(QStringLiteral("offlineSale:Q-1")).has_value(), c.stays);
        if (!c.stays) {
            ASSERT_EQ(settled.size(), 1);
            EXPECT_EQ(settled.at(0).at(1).value<WriteOutcome>(), c.answer);
            continue;
        }
        EXPECT_TRUE(settled.isEmpty()) << "never settled on the merchant's answer";
        // A restart: still held, looked up, and asked about no more.
        checker.reset();
        record = open();
        checker = std::make_unique<UnsettledWriteChecker>(*record, clock);
        checker->setLookUp(QString::fromLatin1(c.kind), lookUp);
        QSignalSpy askedAgain(checker.get(), &UnsettledWriteChecker::undecided);
        QSignalSpy found(record.get(), &UnsettledWrites::settled);
        checker->start();
        const int before = lookUps;
        for (int i = 0; i < 30; ++i)
            advance(clock, 60s);
        EXPECT_TRUE(record->find(*id) && record->find(*id)->keptUndecided());
        EXPECT_GT(lookUps, before) << "looked up now and then";
        EXPECT_LT(lookUps - before, 10) << "with growing pauses";
        EXPECT_TRUE(askedAgain.isEmpty());
        held = true; // the backend tells
        for (int i = 0; i < 12; ++i)
            advance(clock, 60s);
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found.at(0).at(1).value<WriteOutcome>(), WriteOutcome::done);
    }
}

// What became of a write cannot be written on a full disk: the write stays recorded, unknown,
// for the checker, and the merchant is told; once there is room its look-up settles it, and what
// follows it is not kept a second time.
TEST_F(UnsettledWritesTest, ASettleOnAFullDiskLeavesTheWriteToTheCheckerUntilThereIsRoom)
{
    ManualClock clock;
    UnsettledWriteChecker checker(*record, clock);
    registerUnsettledWriteLookUps(checker); // the follow-ups of the kinds
    int lookUps = 0;
    checker.setLookUp(CartSaleWrite::kind, [&](UnsettledWrite) -> QCoro::Task<WriteLookUp<rec::Json>> {
        ++lookUps;
        co_return WriteLookUp<rec::Json>::found({{"salesId", "S-9"}});
    });
    checker.start();
    const std::optional<qint64> sale = record->enter(CartSaleWrite::kind, QStringLiteral("cartSale:1"), {{"total", 1200}});
    ASSERT_TRUE(sale);
    QSignalSpy notKept(record.get(), &UnsettledWrites::notKept);
    QSignalSpy settled(record.get(), &UnsettledWrites::settled);
    {
        FullDisk full;
        record->settle(*sale, WriteOutcome::done, {{"salesId", "S-9"}}); // its reply: done
        ASSERT_EQ(notKept.size(), 1);
        EXPECT_TRUE(notKept.at(0).at(1).toBool()) << "the merchant is told the disk is full";
        ASSERT_TRUE(record->on(QStringLiteral("cartSale:1")));
        EXPECT_FALSE(record->on(QStringLiteral("cartSale:1"))->inFlight) << "left to the checker";
        EXPECT_TRUE(settled.isEmpty());
        advance(clock, 6s); // its look-up finds it, and still cannot write it
        EXPECT_EQ(lookUps, 1);
        EXPECT_TRUE(record->on(QStringLiteral("cartSale:1")));
        EXPECT_TRUE(settled.isEmpty());
    }
    advance(clock, 10s); // room again: the next look-up settles it
    EXPECT_EQ(lookUps, 2);
    EXPECT_FALSE(record->on(QStringLiteral("cartSale:1")));
    ASSERT_EQ(settled.size(), 1);
    EXPECT_EQ(settled.at(0).at(1).value<WriteOutcome>(), WriteOutcome::done);
    EXPECT_TRUE(record->followUps().empty()) << "its sender took what follows it";
    EXPECT_FALSE(open()->on(QStringLiteral("cartSale:1"))) << "gone from the file too";
}
