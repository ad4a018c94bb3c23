#include "app/presentation/state/session_memory.h"

#include "app/utils/locale_format.h"
#include "app/utils/work_pool.h"
#include "support/wait_until.h"

#include <QPointer>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// The thread a pool job ran on, once it has run.
QPointer<QThread> threadOfAJob()
{
    std::atomic<QThread*> ran{nullptr};
    workPool().start([&ran] { ran = QThread::currentThread(); });
    EXPECT_TRUE(waitUntil([&] { return ran.load() != nullptr; }));
    EXPECT_TRUE(waitUntil([] { return workPool().activeThreadCount() == 0; })); // back in the pool, idle
    return ran.load();
}

// The pool's threads end at a sign-out, once their work is done: a job still running then ends
// as it would have, and the next session's jobs run on new threads with their own per-thread
// formats made again.
TEST(SessionMemoryTest, ThePoolsThreadsEndOnceTheirWorkIsDoneAndTheNextJobsRunOnNewOnes)
{
    const QPointer<QThread> idle = threadOfAJob();
    ASSERT_FALSE(idle.isNull());

    // A job still at work when the session ends.
    QSemaphore letGo;
    std::atomic<bool> busyJobDone{false};
    std::atomic<QThread*> busyThread{nullptr};
    workPool().start([&] {
        busyThread = QThread::currentThread();
        letGo.acquire();
        busyJobDone = true;
    });
    ASSERT_TRUE(waitUntil([&] { return busyThread.load() != nullptr; }));
    const QPointer<QThread> busy(busyThread.load());

    releaseSessionMemory();
    // While the job works (the pool asked again meanwhile), no thread is ended under it.
    waitUntil([] { return false; }, 500);
    EXPECT_FALSE(busy.isNull());
    EXPECT_FALSE(busyJobDone);

    letGo.release();
    EXPECT_TRUE(waitUntil([&] { return busyJobDone.load() && busy.isNull() && idle.isNull(); }))
        << "the pool's threads were not ended once its work was done";

    // The next session: the pool runs its jobs, and what a thread makes for itself is made again.
    std::atomic<bool> formatted{false};
    QString amount;
    workPool().start([&] {
        amount = LocaleFormat::decimal(1234567.5, QStringLiteral("en"));
        formatted = true;
    });
    ASSERT_TRUE(waitUntil([&] { return formatted.load(); }));
    EXPECT_EQ(amount, QStringLiteral("1,234,567.5"));
}

} // namespace
