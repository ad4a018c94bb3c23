/*
 * Sends requests whose success status alone matters and logs failed operations; a std::exception
 * raised on the way ends as a log line and false.
 */
#include "app/data/requests/reply_reading.h"

#include "app/utils/log_channels.h"

namespace ReplyReading {

void logError(const Endpoint& endpoint, const char* line, const std::exception& error)
{
    if (!line) {
        RequestFrame::logException(endpoint.name, error);
        return;
    }
    // Nothing is put between the two texts, so the line must end with its own separator.
    developerLog(QString::fromUtf8(line) + QString::fromUtf8(error.what()));
}

QCoro::Task<bool> succeeds(const Endpoint& endpoint, std::optional<QByteArray> body, PathSuffix suffix)
{
    try {
        const FrameReply r = co_await RequestFrame::call(endpoint, suffix.build(), std::move(body));
        co_return r.ok;
    } catch (const std::exception& error) {
        RequestFrame::logException(endpoint.name, error);
    }
    co_return false;
}

} // namespace ReplyReading
