#pragma once

#include "app/utils/clock.h"

#include <QObject>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace detail {

// Tells the waiting side that a race between a task and its time limit is decided.
class RaceSignal : public QObject {
    Q_OBJECT
signals:
    void settled();
};

template<typename T>
struct Race {
    bool settled = false;
    std::optional<T> value;
    std::exception_ptr error;
    RaceSignal signal;

    void settle()
    {
        if (settled)
            return;
        settled = true;
        emit signal.settled();
    }
};

} // namespace detail

// Waits for task for at most limit on clock. Gives the task's value, or nothing when the limit
// came first; an exception of the task is thrown again here. Reaching the limit does not stop
// the task: it runs on and its late result is dropped.
template<typename T>
QCoro::Task<std::optional<T>> withTimeLimit(QCoro::Task<T> task, std::chrono::milliseconds limit, Clock& clock)
{
    auto race = std::make_shared<detail::Race<T>>();
    [](QCoro::Task<T> work, std::shared_ptr<detail::Race<T>> state) -> QCoro::Task<> {
        try {
            T value = co_await std::move(work);
            if (!state->settled)
                state->value = std::move(value);
        } catch (...) {
            if (!state->settled)
                state->error = std::current_exception();
        }
        state->settle();
    }(std::move(task), race);
    if (!race->settled) {
        [](Clock& timer, std::chrono::milliseconds wait, std::shared_ptr<detail::Race<T>> state) -> QCoro::Task<> {
            co_await timer.sleep(wait);
            state->settle();
        }(clock, limit, race);
    }
    if (!race->settled)
        co_await qCoro(&race->signal, &detail::RaceSignal::settled);
    if (race->error)
        std::rethrow_exception(race->error);
    co_return std::move(race->value);
}
