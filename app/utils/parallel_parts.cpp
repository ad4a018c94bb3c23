/*
 * Shares numbered parts between pool threads and the caller through an atomic counter, and works
 * out how many parts a job is worth. runInParts() starts helpers, takes parts itself, then waits
 * until the finished parts reach the total. Helpers and caller own the shared state together, so a
 * helper that starts late still finds it alive.
 */
#include "app/utils/parallel_parts.h"

#include "app/utils/work_pool.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Shared by the calling thread and the helpers; a helper that starts after the last part was
// taken finds nothing to do and never touches `work`.
struct PartsInProgress {
    std::function<void(size_t)> work;
    size_t parts = 0;
    std::atomic<size_t> next{0};
    size_t done = 0;
    std::mutex lock;
    std::condition_variable allDone;

    bool runNextPart()
    {
        const size_t part = next.fetch_add(1);
        if (part >= parts)
            return false;
        work(part);
        // Counting under the lock keeps the last part's signal from falling between the waiting
        // thread's test and its sleep.
        const std::lock_guard<std::mutex> guard(lock);
        if (++done == parts)
            allDone.notify_all();
        return true;
    }
};

} // namespace

void runInParts(size_t parts, const std::function<void(size_t)>& work)
{
    if (parts <= 1) {
        if (parts == 1)
            work(0);
        return;
    }
    auto progress = std::make_shared<PartsInProgress>();
    progress->work = work;
    progress->parts = parts;
    // One helper fewer than parts, as the caller works too. Once the pool has no free thread, the
    // remaining parts fall to the threads already running.
    for (size_t helper = 1; helper < parts; ++helper)
        if (!workPool().tryStart([progress] {
                while (progress->runNextPart()) {
                }
            }))
            break;
    while (progress->runNextPart()) {
    }
    std::unique_lock<std::mutex> guard(progress->lock);
    progress->allDone.wait(guard, [&progress] { return progress->done == progress->parts; });
}

size_t partsForBytes(size_t bytes)
{
    constexpr size_t kBytesPerPart = 1 << 20;
    const size_t cores = size_t(std::max(1, QThread::idealThreadCount()));
    // Rounded down: 5.5 MB on eight cores gives 5 parts, 300 kB gives 1.
    return std::clamp<size_t>(bytes / kBytesPerPart, 1, cores);
}

size_t partsForCount(size_t count, size_t perPart)
{
    const size_t cores = size_t(std::max(1, QThread::idealThreadCount()));
    return std::clamp<size_t>(count / std::max<size_t>(1, perPart), 1, cores);
}

size_t partsToShare(size_t count, size_t perPart)
{
    constexpr size_t kPartsPerCore = 4;
    const size_t cores = size_t(std::max(1, QThread::idealThreadCount()));
    return std::clamp<size_t>(count / std::max<size_t>(1, perPart), 1, kPartsPerCore * cores);
}
