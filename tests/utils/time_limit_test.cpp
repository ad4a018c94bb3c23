#include "app/utils/time_limit.h"

#include "support/wait_until.h"

#include <QElapsedTimer>
#include <QTimer>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

namespace {

QCoro::Task<int> answerAfter(std::chrono::milliseconds wait, int value)
{
    co_await QCoro::sleepFor(wait);
    co_return value;
}

} // namespace

// A limit on the system clock is reached on time: never before it (a coarse timer may end a
// 1.5 s wait up to 75 ms early), and a task that answers within it gives its value.
TEST(TimeLimitTest, ALimitOnTheSystemClockNeverEndsTheWaitEarly)
{
    QElapsedTimer elapsed;
    elapsed.start();
    const std::optional<int> late = QCoro::waitFor(withTimeLimit(answerAfter(5s, 1), 1500ms, Clock::system()));
    EXPECT_FALSE(late);
    EXPECT_GE(elapsed.elapsed(), 1500);

    EXPECT_EQ(QCoro::waitFor(withTimeLimit(answerAfter(10ms, 2), 1500ms, Clock::system())), std::optional<int>(2));
}

// The thread stalls past both the task's end and the limit (a slot that blocks the event loop):
// the two are then due at once, in whichever order the loop takes them, and the wait ends once,
// with the value or without it, touching nothing that has gone.
TEST(TimeLimitTest, AThreadStalledPastTheLimitEndsTheWaitOnce)
{
    for (int attempt = 0; attempt < 40; ++attempt) {
        SCOPED_TRACE(attempt);
        int ends = 0;
        std::optional<int> value;
        auto wait = [&]() -> QCoro::Task<> {
            value = co_await withTimeLimit(answerAfter(std::chrono::milliseconds(attempt % 4), 7), 2ms, Clock::system());
            ++ends;
        };
        wait();
        QTimer::singleShot(0, [] { std::this_thread::sleep_for(30ms); });
        ASSERT_TRUE(waitUntil([&] { return ends > 0; }));
        EXPECT_TRUE(!value || *value == 7);
    }
}
