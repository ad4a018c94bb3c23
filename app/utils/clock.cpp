/*
 * Implements waits and periodic ticks on Qt timers, which need a running event loop in the thread
 * that uses them.
 */
#include "app/utils/clock.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

namespace {

class SystemPeriodicTimer final : public PeriodicTimer {
public:
    SystemPeriodicTimer(std::chrono::milliseconds period, std::function<void()> tick)
    {
        m_timer.setInterval(period);
        // The connection has no receiver object and ends with m_timer, so no tick comes once the
        // handle is destroyed.
        QObject::connect(&m_timer, &QTimer::timeout, std::move(tick));
        m_timer.start();
    }

private:
    QTimer m_timer;
};

class SystemClock final : public Clock {
public:
    QCoro::Task<> sleep(std::chrono::milliseconds delay) override { return preciseSleep(delay); }

    std::unique_ptr<PeriodicTimer> every(std::chrono::milliseconds period, std::function<void()> tick) override
    {
        return std::make_unique<SystemPeriodicTimer>(period, std::move(tick));
    }
};

} // namespace

QCoro::Task<> preciseSleep(std::chrono::milliseconds delay)
{
    // The timer is part of the coroutine frame, so it outlives the suspension and goes with the
    // frame.
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
}

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}
