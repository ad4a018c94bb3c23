#pragma once

#include <QFuture>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// A start that runs once however many callers ask for it at the same time: the first call
// begins it, and every call, the first included, waits for that same run. A failed start stays
// failed: every later call gets its error again and nothing retries.
class SharedStart {
public:
    using Start = std::function<QCoro::Task<>()>;

    // The run to await (`co_await shared.run(start)`): the one begun by the first call.
    QFuture<void> run(const Start& start);

private:
    std::optional<QFuture<void>> m_done;
};
