#pragma once

#include "app/utils/work_pool.h"
#include "platform/freed_memory.h"

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>

// Starts `job` on `pool` and gives its result as a future that a coroutine awaits (`co_await`,
// with <qcoro/qcorofuture.h>); a job's exception reaches the awaiting coroutine. `job` must be
// copyable; it runs on a pool thread and must touch nothing that another thread uses meanwhile.
// Not a coroutine itself: a job handed by value to a coroutine is destroyed twice by this
// compiler (g++ 12).
template <typename Job>
auto startOnPool(QThreadPool& pool, Job job) -> QFuture<std::invoke_result_t<Job&>>
{
    using Result = std::invoke_result_t<Job&>;
    auto promise = std::make_shared<QPromise<Result>>();
    const QFuture<Result> future = promise->future();
    promise->start();
    pool.start([promise, job]() mutable {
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

// Heavy work that must not hold the UI thread (decoding, sorting, encoding a large list), on
// the application's work pool.
template <typename Job>
auto inBackground(Job job) -> QFuture<std::invoke_result_t<Job&>>
{
    return startOnPool(workPool(), std::move(job));
}

// The same for a large result (a list of many thousand records): awaiting a future copies its
// result, so the result comes back in a shared holder to be moved out of:
//   const QFuture<std::shared_ptr<T>> read = inBackgroundHeld(job);
//   T result = std::move(*co_await read);
// What the job used and freed on its way (a whole reply's text and tree) goes back to the
// system once the result is made, so the result is all that stays.
template <typename Job>
auto inBackgroundHeld(Job job) -> QFuture<std::shared_ptr<std::invoke_result_t<Job&>>>
{
    using Result = std::invoke_result_t<Job&>;
    return inBackground([job]() mutable {
        std::shared_ptr<Result> result = std::make_shared<Result>(job());
        platform::returnFreedMemory();
        return result;
    });
}

// The same for a large result the user waits for (a screen's list): what the job freed is left to
// the allocator, as walking the whole heap to give it back may take longer than the job itself.
template <typename Job>
auto inBackgroundShared(Job job) -> QFuture<std::shared_ptr<std::invoke_result_t<Job&>>>
{
    using Result = std::invoke_result_t<Job&>;
    return inBackground([job]() mutable { return std::make_shared<Result>(job()); });
}
