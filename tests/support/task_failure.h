#pragma once

#include <qcoro/qcorotask.h>

#include <exception>

// QCoro::waitFor (QCoro 0.8) never returns when the awaited task fails: the failure stays inside
// its helper coroutine and the event loop is never left. failureOf() waits for a task that may
// fail and gives its exception, or null when it succeeded:
//
//   EXPECT_THROW(std::rethrow_exception(failureOf(store.add(x))), std::invalid_argument);
namespace detail {
struct Outcome {
    std::exception_ptr failure;
};

template <typename T>
QCoro::Task<Outcome> catchFailure(QCoro::Task<T>& task)
{
    Outcome outcome;
    try {
        co_await task;
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}
} // namespace detail

template <typename T>
std::exception_ptr failureOf(QCoro::Task<T>&& task)
{
    QCoro::Task<T> awaited = std::move(task);
    return QCoro::waitFor(detail::catchFailure(awaited)).failure;
}
