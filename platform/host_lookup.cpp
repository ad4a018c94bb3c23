#include "platform/host_lookup.h"

#include <QHostInfo>
#include <QObject>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace platform {

namespace {

// One look-up and its time limit, whichever ends first. When the thread stalls past the limit,
// both are due at once and the event loop delivers them one after the other: the first settles
// the look-up and resumes its waiter, the second finds it settled. Both reach only this state,
// which they share with the waiter, and `receiver` (the look-up's answer and the limit are
// delivered to it) is deleted once settled, which drops whatever of them is still to come. So
// nothing is touched after the waiter has gone, however late the thread wakes.
struct PendingLookup {
    std::optional<bool> resolved;
    std::coroutine_handle<> waiter;
    int id = -1;
    QObject* receiver = nullptr;

    static void settle(const std::shared_ptr<PendingLookup>& lookup, bool resolved, bool timedOut)
    {
        if (lookup->resolved)
            return;
        lookup->resolved = resolved;
        if (timedOut && lookup->id >= 0)
            QHostInfo::abortHostLookup(lookup->id);
        lookup->receiver->deleteLater();
        if (const std::coroutine_handle<> waiting = std::exchange(lookup->waiter, nullptr))
            waiting.resume();
    }
};

// Suspends until the look-up is settled (at once when it already is).
struct LookupSettled {
    std::shared_ptr<PendingLookup> lookup;

    bool await_ready() const noexcept { return lookup->resolved.has_value(); }
    void await_suspend(std::coroutine_handle<> waiting) noexcept { lookup->waiter = waiting; }
    bool await_resume() const noexcept { return *lookup->resolved; }
};

class SystemHostLookup : public HostLookup {
public:
    QCoro::Task<bool> resolves(QString host, std::chrono::milliseconds limit) override
    {
        auto lookup = std::make_shared<PendingLookup>();
        lookup->receiver = new QObject;
        QTimer::singleShot(limit, Qt::PreciseTimer, lookup->receiver,
                           [lookup] { PendingLookup::settle(lookup, false, true); });
        lookup->id = QHostInfo::lookupHost(host, lookup->receiver, [lookup](const QHostInfo& info) {
            const QList<QHostAddress> addresses = info.addresses();
            PendingLookup::settle(lookup,
                                  info.error() == QHostInfo::NoError && !addresses.isEmpty()
                                      && !addresses.first().toString().isEmpty(),
                                  false);
        });
        LookupSettled settled{lookup};
        const bool resolved = co_await settled;
        co_return resolved;
    }
};

} // namespace

HostLookup& HostLookup::system()
{
    static SystemHostLookup lookup;
    return lookup;
}

} // namespace platform
