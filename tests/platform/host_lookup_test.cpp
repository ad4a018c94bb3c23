// The host look-up of the connectivity check, against the system's resolver, while the thread
// that waits for it stalls past its time limit (a slot that blocks the event loop, as a reply of
// several megabytes being read does): both the answer and the time limit are then due at once,
// in whichever order the event loop takes them.
#include "platform/host_lookup.h"

#include "support/wait_until.h"

#include <QTimer>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Starts a look-up of `host` with `limit`, then blocks the event loop for `stall` from a slot;
// gives what the look-up answered once it has.
std::optional<bool> lookUpThroughAStall(const QString& host, std::chrono::milliseconds limit, std::chrono::milliseconds stall)
{
    std::optional<bool> answer;
    auto lookUp = [&answer, host, limit]() -> QCoro::Task<> {
        const bool resolved = co_await platform::HostLookup::system().resolves(host, limit);
        answer = resolved;
    };
    lookUp();
    QTimer::singleShot(0, [stall] { std::this_thread::sleep_for(stall); });
    EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
    return answer;
}

} // namespace

TEST(HostLookupTest, AThreadStalledPastTheLimitEndsEachLookUpOnceAndCarriesOn)
{
    // The stalls are of several lengths, so that the answer comes within the stall, at its end or
    // after it, and the time limit ends before the answer is taken as well as after.
    for (int attempt = 0; attempt < 60; ++attempt) {
        SCOPED_TRACE(attempt);
        const std::chrono::milliseconds stall(20 + (attempt % 6) * 25);
        lookUpThroughAStall(QStringLiteral("localhost"), 10ms, stall);
    }
    // The check still works after them: a name resolves within a limit it is given time for.
    EXPECT_EQ(lookUpThroughAStall(QStringLiteral("localhost"), 5s, 0ms), std::optional<bool>(true));
}

TEST(HostLookupTest, ANameThatDoesNotResolveIsFalse)
{
    EXPECT_EQ(lookUpThroughAStall(QStringLiteral("no-such-host.invalid"), 5s, 0ms), std::optional<bool>(false));
}
