#include "app/utils/unawaited.h"

#include "app/utils/error_text.h"

#include <QDebug>

namespace {

AsyncErrorHandler& handler()
{
    static AsyncErrorHandler installed;
    return installed;
}

} // namespace

void setAsyncErrorHandler(AsyncErrorHandler newHandler)
{
    handler() = std::move(newHandler);
}

void reportAsyncError(std::exception_ptr error)
{
    try {
        if (handler() && handler()(error))
            return;
    } catch (...) {
        // A failing handler must not take the process down; the default line follows.
    }
    qCritical().noquote() << "Unhandled asynchronous error: " + errorText(error);
}
