#include "app/utils/parallel_parts.h"
#include "app/utils/work_pool.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <stdexcept>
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
    QThreadPool* pool = &workPool();
    const int jobs = pool->maxThreadCount() + 2;
    std::atomic<int> partsRun{0};
    for (int job = 0; job < jobs; ++job)
        pool->start([&partsRun] { runInParts(16, [&partsRun](size_t) { ++partsRun; }); });
    pool->waitForDone();
    EXPECT_EQ(partsRun.load(), jobs * 16);
}

TEST(ParallelParts, RecordsReadInPartsComeInTheirOrderOrNotAtAll)
{
    // Every third number left out, at sizes of one part and of many.
    const auto read = [](size_t i) -> std::optional<size_t> {
        if (i % 3 == 0)
            return std::nullopt;
        return i;
    };
    for (const size_t count : {size_t(0), size_t(7), size_t(10000)}) {
        const std::optional<std::vector<size_t>> records = readInParts<size_t>(count, 100, read);
        ASSERT_TRUE(records) << count;
        std::vector<size_t> expected;
        for (size_t i = 0; i < count; ++i)
            if (i % 3 != 0)
                expected.push_back(i);
        EXPECT_EQ(*records, expected) << count;
    }

    // One record that fails, in the last part: nothing.
    const auto failsNearTheEnd = [](size_t i) -> std::optional<size_t> {
        if (i == 9990)
            throw std::runtime_error("unreadable");
        return i;
    };
    EXPECT_FALSE(readInParts<size_t>(10000, 100, failsNearTheEnd));
}
