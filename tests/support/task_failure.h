#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <string>

// QCoro::waitFor never returns when the awaited task throws, so tests of failing tasks go
// through failureOf: the message of the exception the task ends with, or none when it ends
// normally.
namespace task_failure_detail {

template <typename T>
QCoro::Task<std::optional<std::string>> capture(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        co_return std::string(error.what());
    } catch (...) {
        co_return std::string("<exception that is not a std::exception>");
    }
    co_return std::nullopt;
}

} // namespace task_failure_detail

template <typename T>
std::optional<std::string> failureOf(QCoro::Task<T> task)
{
    return QCoro::waitFor(task_failure_detail::capture(std::move(task)));
}

namespace task_failure_detail {

// (A task's own result cannot be an exception_ptr: QCoro keeps its failure as one beside it.)
struct Caught {
    std::exception_ptr failure;
};

template <typename T>
QCoro::Task<Caught> captureException(QCoro::Task<T> task)
{
    Caught caught;
    try {
        co_await std::move(task);
    } catch (...) {
        caught.failure = std::current_exception();
    }
    co_return caught;
}

} // namespace task_failure_detail

// The exception the task ends with itself (to look at its kind), or none.
template <typename T>
std::exception_ptr exceptionOf(QCoro::Task<T> task)
{
    return QCoro::waitFor(task_failure_detail::captureException(std::move(task))).failure;
}
