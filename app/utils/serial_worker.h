#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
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

    // `job` must be copyable; it runs on the worker's thread and must touch nothing that the
    // calling thread uses meanwhile.
    // Not a coroutine itself: a job handed by value to a coroutine is destroyed twice by this
    // compiler (g++ 12).
    template <typename Job>
    auto run(Job job) -> QFuture<std::invoke_result_t<Job&>>
    {
        using Result = std::invoke_result_t<Job&>;
        auto promise = std::make_shared<QPromise<Result>>();
        const QFuture<Result> future = promise->future();
        promise->start();
        m_pool.start([promise, job]() mutable {
            try {
                if constexpr (std::is_void_v<Result>)
                    job();
                else
                    promise->addResult(job());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

private:
    QThreadPool m_pool;
};
