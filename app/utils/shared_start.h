#pragma once

#include <QFuture>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

// A start that runs once however many callers ask for it at the same time: the first call
// begins it, and every call made while it runs, the first included, waits for that same run. A
// start that succeeded is done for good. One that failed gives its error to the calls that
// waited for it, and the next call begins it again: a file that could not be opened (a full disk,
// a folder not there yet) is opened once the cause is gone, without a restart.
class SharedStart {
public:
    using Start = std::function<QCoro::Task<>()>;

    // The run to await (`co_await shared.run(start)`): the one under way or done, else a new one.
    QFuture<void> run(const Start& start);

private:
    struct Run {
        QFuture<void> done;
        bool failed = false;
    };
    std::shared_ptr<Run> m_run;
};
