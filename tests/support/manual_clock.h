#pragma once

#include "app/utils/clock.h"

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

// A clock that only moves when the test says so. Waits and periodic ticks that fall due while
// advancing run in time order, inside advance().
class ManualClock final : public Clock {
public:
    QCoro::Task<> sleep(std::chrono::milliseconds delay) override;
    std::unique_ptr<PeriodicTimer> every(std::chrono::milliseconds period, std::function<void()> tick) override;

    // Moves time forward by step, running everything that falls due on the way.
    void advance(std::chrono::milliseconds step);
    std::chrono::milliseconds now() const { return m_now; }
    // Sleeps and live periodic timers not yet due.
    int pendingCount() const;

private:
    struct Sleeper {
        std::chrono::milliseconds due;
        std::coroutine_handle<> waiting;
    };
    struct Ticker {
        std::chrono::milliseconds due;
        std::chrono::milliseconds period;
        std::function<void()> tick;
        std::shared_ptr<bool> alive;
    };
    class Handle;

    std::chrono::milliseconds m_now{0};
    std::vector<Sleeper> m_sleepers;
    std::vector<std::shared_ptr<Ticker>> m_tickers;
};
