/*
 * Polls the new orders at a fixed interval while started, and logs when their number changes.
 * start asks the native side to start its service, then sets the timer and polls at once; stop
 * drops the timer before it tells the native side. A failing native call is only logged, so
 * polling goes on without it. m_running is tested again after the await in start, because a stop
 * may come in between.
 */
#include "app/services/notification/background_order_service.h"

#include "app/data/requests/order_requests.h"
#include "app/utils/app_log.h"
#include "app/utils/clock.h"
#include "app/utils/unawaited.h"
#include "platform/wake_channel.h"

BackgroundOrderService& BackgroundOrderService::instance()
{
    static BackgroundOrderService service;
    return service;
}

void logWakeChannelFailure(const QString& what, const std::exception& error)
{
    // A missing native side is told once per process, whether start or stop meets it first; every
    // other error is a warning each time, with what in front.
    if (dynamic_cast<const platform::WakeChannelError*>(&error)) {
        static bool told = false;
        if (!told)
            qCInfo(appLog).noquote() << QStringLiteral("No native side answers the wake channel on this system (")
                                            + QString::fromUtf8(error.what())
                                            + QStringLiteral("): new orders do not bring the window to the front and no "
                                                             "background service runs");
        told = true;
        return;
    }
    qCWarning(appLog).noquote() << what + QString::fromUtf8(error.what());
}

BackgroundOrderService::BackgroundOrderService() : m_wake(platform::createWakeChannel()), m_clock(&Clock::system()) {}

void BackgroundOrderService::reset(std::shared_ptr<platform::WakeChannel> wake, Clock& clock)
{
    m_running = false;
    m_pollTimer.reset();
    m_wake = std::move(wake);
    m_clock = &clock;
    m_lastOrderCount = 0;
    // A new flag rather than a cleared one: a poll still under way holds the old flag, and its end
    // must not release a poll begun after the reset.
    m_checking = std::make_shared<bool>(false);
}

QCoro::Task<> BackgroundOrderService::start()
{
    if (m_running) {
        qCInfo(appLog).noquote() << QStringLiteral("Background order service already running");
        co_return;
    }
    // Set before the first await, so a second start during the native call returns at once.
    m_running = true;
    qCInfo(appLog).noquote() << QStringLiteral("Starting background order service");
    // The local copy keeps the channel alive during the call even if reset replaces the member.
    const std::shared_ptr<platform::WakeChannel> wake = m_wake;
    try {
        co_await wake->invokeMethod(QStringLiteral("startService"));
    } catch (const std::exception& error) {
        logWakeChannelFailure(QStringLiteral("Error starting service: "), error);
    }
    // Stopped while the native side was asked: nothing more.
    if (!m_running || m_pollTimer)
        co_return;
    // After a stop and a new start during the native call, two starts may resume here: the first
    // makes the timer, the other finds it and leaves.
    m_pollTimer = m_clock->every(kPollInterval, [this] { unawaited(_checkForNewOrders()); });
    co_await _checkForNewOrders();
}

QCoro::Task<> BackgroundOrderService::stop()
{
    if (!m_running)
        co_return;
    m_running = false;
    m_pollTimer.reset();
    const std::shared_ptr<platform::WakeChannel> wake = m_wake;
    try {
        co_await wake->invokeMethod(QStringLiteral("stopService"));
    } catch (const std::exception& error) {
        logWakeChannelFailure(QStringLiteral("Error stopping service: "), error);
    }
    qCInfo(appLog).noquote() << QStringLiteral("Background order service stopped");
}

QCoro::Task<> BackgroundOrderService::_checkForNewOrders()
{
    // A tick that comes while a poll is still reading is skipped, not queued.
    if (!m_running || *m_checking)
        co_return;
    const std::shared_ptr<bool> checking = m_checking;
    *checking = true;
    // Clears the flag on every way out: no result, an exception or the normal end. Left set, it
    // would block all later polls.
    struct EndOfPoll {
        std::shared_ptr<bool> checking;
        ~EndOfPoll() { *checking = false; }
    } endOfPoll{checking};
    try {
        // Joins a read of the new orders on its way (the order desk's as it opens): no second one.
        const std::optional<std::vector<OrderModel>> orders = co_await OrderRequests::pollNewOrders();
        if (!orders)
            co_return;
        const int count = int(orders->size());
        // From 2 to 5 orders both messages are logged, from 5 to 1 only the first. A read that
        // gave nothing returned above, so the last known count stays.
        const int previous = m_lastOrderCount;
        // Said when it changes, not at every poll.
        if (count != previous)
            qCInfo(appLog).noquote() << QStringLiteral("Current order count: %1 (previous: %2)").arg(count).arg(previous);
        if (count > previous && count > 0)
            qCInfo(appLog).noquote() << QStringLiteral("New orders in background: %1 -> %2").arg(previous).arg(count);
        m_lastOrderCount = count;
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << QStringLiteral("Error checking orders in background: ") + QString::fromUtf8(error.what());
    }
}
