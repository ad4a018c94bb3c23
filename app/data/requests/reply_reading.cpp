#include "app/data/requests/reply_reading.h"

namespace ReplyReading {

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
