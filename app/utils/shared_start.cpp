#include "app/utils/shared_start.h"

#include <QPromise>

#include <exception>
#include <memory>

namespace {

// Not awaited by anyone: carries the start to its end and reports it through the promise.
QCoro::Task<> carryOut(SharedStart::Start start, std::shared_ptr<QPromise<void>> done)
{
    try {
        co_await start();
    } catch (...) {
        done->setException(std::current_exception());
    }
    done->finish();
}

} // namespace

QFuture<void> SharedStart::run(const Start& start)
{
    if (!m_done) {
        auto done = std::make_shared<QPromise<void>>();
        m_done = done->future();
        done->start();
        carryOut(start, done);
    }
    return *m_done;
}

