/*
 * Keeps a virtual time that stands still until advance() moves it. sleep() parks a coroutine's
 * handle, every() registers a ticker, and advance() jumps from one due moment to the next until it
 * reaches its target. Both kinds run on the stack of advance(), so they may add or cancel waits
 * while it loops.
 */
#include "support/manual_clock.h"

#include <algorithm>
#include <optional>

// Owning this handle keeps a ticker running. The destructor only clears the flag shared with the
// ticker; advance() removes the dead entry later. As the flag is shared, the handle may outlive
// the clock.
class ManualClock::Handle final : public PeriodicTimer {
public:
    explicit Handle(std::shared_ptr<bool> alive) : m_alive(std::move(alive)) {}
    ~Handle() override { *m_alive = false; }

private:
    std::shared_ptr<bool> m_alive;
};

namespace {

struct SleepAwaiter {
    std::chrono::milliseconds due;
    std::chrono::milliseconds now;
    std::function<void(std::coroutine_handle<>)> enqueue;

    // A zero or negative delay is already due, so the coroutine goes on without being parked.
    bool await_ready() const noexcept { return due <= now; }
    void await_suspend(std::coroutine_handle<> handle) { enqueue(handle); }
    void await_resume() const noexcept {}
};

} // namespace

QCoro::Task<> ManualClock::sleep(std::chrono::milliseconds delay)
{
    const auto due = m_now + delay;
    // Named: g++ 12 destroys a capturing lambda made inside a co_await expression twice.
    const auto park = [this, due](std::coroutine_handle<> handle) { m_sleepers.push_back({due, handle}); };
    co_await SleepAwaiter{due, m_now, park};
}

std::unique_ptr<PeriodicTimer> ManualClock::every(std::chrono::milliseconds period, std::function<void()> tick)
{
    auto alive = std::make_shared<bool>(true);
    m_tickers.push_back(std::make_shared<Ticker>(Ticker{m_now + period, period, std::move(tick), alive}));
    return std::make_unique<Handle>(alive);
}

void ManualClock::advance(std::chrono::milliseconds step)
{
    const auto target = m_now + step;
    for (;;) {
        // Cancelled tickers must go before the next due time is sought: one left in would be
        // picked as next but never run, and the loop would not end.
        std::erase_if(m_tickers, [](const auto& ticker) { return !*ticker->alive; });
        std::optional<std::chrono::milliseconds> next;
        for (const Sleeper& sleeper : m_sleepers)
            next = std::min(next.value_or(sleeper.due), sleeper.due);
        for (const auto& ticker : m_tickers)
            next = std::min(next.value_or(ticker->due), ticker->due);
        // A ticker of 200 ms and a sleep of 300 ms, advanced by 500 from 0, stop the clock at 200,
        // 300 and 400 before it ends at 500. At equal times sleepers go before tickers.
        if (!next || *next > target)
            break;
        m_now = *next;
        // One event at a time, since running it may add or cancel others.
        const auto sleeper = std::find_if(m_sleepers.begin(), m_sleepers.end(), [this](const Sleeper& s) { return s.due == m_now; });
        if (sleeper != m_sleepers.end()) {
            const std::coroutine_handle<> waiting = sleeper->waiting;
            // Erased before resuming, since the coroutine may sleep again and grow the vector,
            // which would invalidate the iterator.
            m_sleepers.erase(sleeper);
            waiting.resume();
            continue;
        }
        for (const auto& ticker : m_tickers) {
            if (ticker->due == m_now && *ticker->alive) {
                // tick() may register another ticker and reallocate the list, so this copy keeps
                // the entry alive, and the loop is left right after the call.
                const std::shared_ptr<Ticker> keep = ticker;
                keep->due += keep->period;
                keep->tick();
                break;
            }
        }
    }
    m_now = target;
}

int ManualClock::pendingCount() const
{
    return int(m_sleepers.size())
         + int(std::count_if(m_tickers.begin(), m_tickers.end(), [](const auto& ticker) { return *ticker->alive; }));
}
