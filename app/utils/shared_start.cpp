#include "app/utils/shared_start.h"

#include <QPromise>

#include <exception>
#include <memory>

namespace {

// Not awaited by anyone: carries the start to its end and reports it through the promise.
QCoro::Task<> carryOut(SharedStart::Start start, std::shared_ptr<QPromise<void>> done, std::shared_ptr<bool> failed)
{
    try {
        co_await start();
    } catch (...) {
        *failed = true;
        done->setException(std::current_exception());
    }
    done->finish();
}

} // namespace

QFuture<void> SharedStart::run(const Start& start)
{
    if (!m_run || m_run->failed) {
        auto done = std::make_shared<QPromise<void>>();
        auto run = std::make_shared<Run>();
        run->done = done->future();
        m_run = run;
        done->start();
        // The run's own flag, so that a run begun again is not marked by an earlier one.
        auto failed = std::shared_ptr<bool>(run, &run->failed);
        carryOut(start, done, failed);
    }
    return m_run->done;
}
