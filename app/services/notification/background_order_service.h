#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include <chrono>
#include <exception>
#include <memory>

class Clock;
class PeriodicTimer;
namespace platform {
class WakeChannel;
} // namespace platform

// Logs a failed call on the wake channel. A PC has no native side to answer it: that is said
// once per process, at info level; any other failure is a warning, prefixed with `what`.
void logWakeChannelFailure(const QString& what, const std::exception& error);

// Asks the backend for the new orders every 120 s while the main screen of a restaurant or
// shopping merchant lives, apart from the orders screen, and asks the native side to run its
// background service. On a PC its only effects are the requests and the log lines: the poll
// does not feed the new-order alert.
class BackgroundOrderService {
public:
    static constexpr std::chrono::milliseconds kPollInterval{120000};

    static BackgroundOrderService& instance();

    // Stops a running service and uses this channel and clock from now on (tests).
    void reset(std::shared_ptr<platform::WakeChannel> wake, Clock& clock);

    // Polls once at once, then every 120 s; a second start only logs.
    QCoro::Task<> start();
    // Ends the polls; nothing when not running.
    QCoro::Task<> stop();

    bool isRunning() const { return m_running; }
    // A poll is waiting for its answer.
    bool isChecking() const { return *m_checking; }
    int lastOrderCount() const { return m_lastOrderCount; }

private:
    BackgroundOrderService();
    QCoro::Task<> _checkForNewOrders();

    std::shared_ptr<platform::WakeChannel> m_wake;
    Clock* m_clock;
    std::unique_ptr<PeriodicTimer> m_pollTimer;
    bool m_running = false;
    // A poll is open: the next tick sends nothing until it has answered (or reached its time
    // limit). Shared with the poll, which a reset leaves behind.
    std::shared_ptr<bool> m_checking = std::make_shared<bool>(false);
    int m_lastOrderCount = 0;
};
