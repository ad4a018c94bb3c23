#include "app/utils/parallel_parts.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

TEST(ParallelParts, EveryPartRunsOnceAlsoFromEveryThreadOfABusyPool)
{
    for (const size_t parts : {size_t(0), size_t(1), size_t(3), size_t(64)}) {
        std::vector<std::atomic<int>> runs(parts);
        runInParts(parts, [&runs](size_t part) { ++runs[part]; });
        for (size_t part = 0; part < parts; ++part)
            EXPECT_EQ(runs[part].load(), 1) << parts << " parts, part " << part;
    }

    // Every pool thread splits its own job at once: the calling threads take the parts the pool
    // cannot start, so none waits for ever.
    QThreadPool* pool = QThreadPool::globalInstance();
    const int jobs = pool->maxThreadCount() + 2;
    std::atomic<int> partsRun{0};
    for (int job = 0; job < jobs; ++job)
        pool->start([&partsRun] { runInParts(16, [&partsRun](size_t) { ++partsRun; }); });
    pool->waitForDone();
    EXPECT_EQ(partsRun.load(), jobs * 16);
}
