#pragma once

#include "app/utils/pool_job.h"

#include <QFuture>
#include <QThreadPool>

#include <type_traits>

// Runs jobs one after another, in the order they were given, on one background thread of its
// own. Each job's result comes back as a future that a coroutine awaits (`co_await
// worker.run(job)`, with <qcoro/qcorofuture.h>); a job's exception reaches the awaiting coroutine. The thread stays for the worker's whole life, and the worker
// waits for its last job when it goes.
class SerialWorker {
public:
    SerialWorker()
    {
        m_pool.setMaxThreadCount(1);
        m_pool.setExpiryTimeout(-1);
    }
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // `job` as for startOnPool(); it runs on the worker's thread.
    template <typename Job>
    auto run(Job job) -> QFuture<std::invoke_result_t<Job&>>
    {
        return startOnPool(m_pool, std::move(job));
    }

private:
    QThreadPool m_pool;
};
