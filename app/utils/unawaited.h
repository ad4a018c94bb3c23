#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

// Receives an exception that escaped a task nobody waits for; gives true when it has dealt with
// it, false to let the default reporting follow.
using AsyncErrorHandler = std::function<bool(std::exception_ptr)>;

// Installs the process-wide handler (start-up does it once).
void setAsyncErrorHandler(AsyncErrorHandler handler);

// Hands an escaped exception to the handler; when there is none or it declines, the exception
// is reported the default way (a critical log line). Never throws.
void reportAsyncError(std::exception_ptr error);

// Lets an already started task run on without waiting for it, and sends an exception that
// escapes it to reportAsyncError instead of dropping it silently.
template<typename T>
void unawaited(QCoro::Task<T> task)
{
    [](QCoro::Task<T> running) -> QCoro::Task<> {
        try {
            co_await std::move(running);
        } catch (...) {
            reportAsyncError(std::current_exception());
        }
    }(std::move(task));
}
