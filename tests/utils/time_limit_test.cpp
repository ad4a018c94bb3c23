#include "app/utils/time_limit.h"

#include <QElapsedTimer>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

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
