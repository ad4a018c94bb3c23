#pragma once

// The common course of an operation that only reads its success reply:
//
//   co_return co_await ReplyReading::onSuccess(kFinances, &financesOf);
//   co_return co_await ReplyReading::onSuccess(kLines, &linesOf, std::nullopt, PathSuffix::identifier(id));
//
// sends the row's request (the frame applies its 401 rule), reads a success reply with `read` and
// gives nothing for any other status. Any error on the way (no reply, a reply `read` refuses) is
// the exception path: the row's "Error in <name>: " line (or the operation's own `errorLine`),
// then nothing.

#include "app/data/requests/read_result.h"
#include "app/data/requests/request_frame.h"
#include "app/utils/pool_job.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace ReplyReading {

// What follows the row's path: nothing, a text as it stands (a query), or an identifier, which
// becomes "/" + one percent-encoded path segment (RequestFrame::segment). The identifier is
// checked when the request is built, so a refused one takes the operation's exception path.
class PathSuffix {
public:
    PathSuffix() = default;
    static PathSuffix text(QString text) { return PathSuffix(std::move(text), false); }
    static PathSuffix identifier(QString id) { return PathSuffix(std::move(id), true); }
    QString build() const { return m_isIdentifier ? RequestFrame::segment(m_value) : m_value; }

private:
    PathSuffix(QString value, bool isIdentifier) : m_value(std::move(value)), m_isIdentifier(isIdentifier) {}
    QString m_value;
    bool m_isIdentifier = false;
};

// The exception line of an operation: "Error in <name>: <error>", or, for the few operations
// whose line is spelled otherwise, `line` followed by the error.
void logError(const Endpoint& endpoint, const char* line, const std::exception& error);

// Why a read that threw gave nothing: no reply for a failure of the transport (a time-out, a
// connection closed or refused), a reply that is no answer otherwise.
inline ReadFailure failureOf(const std::exception& error)
{
    return dynamic_cast<const TransportError*>(&error) ? ReadFailure::noReply : ReadFailure::refused;
}

template <typename Read>
using ResultOf = std::decay_t<std::invoke_result_t<Read&, const HttpReply&>>;

// The same, telling why nothing came: no reply (a time-out, a connection closed or refused), or a
// reply that is no answer (another status, a body `read` refuses).
template <typename Read>
QCoro::Task<ReadResult<ResultOf<Read>>> readReply(const Endpoint& endpoint, Read read,
                                                  std::optional<QByteArray> body = std::nullopt,
                                                  PathSuffix suffix = PathSuffix(), const char* errorLine = nullptr)
{
    ReadResult<ResultOf<Read>> result;
    result.failure = ReadFailure::refused;
    try {
        const FrameReply r = co_await RequestFrame::call(endpoint, suffix.build(), std::move(body));
        if (r.ok) {
            result.value.emplace(read(r.reply));
            result.failure = ReadFailure::none;
        }
    } catch (const TransportError& error) {
        logError(endpoint, errorLine, error);
        result.failure = ReadFailure::noReply;
    } catch (const std::exception& error) {
        logError(endpoint, errorLine, error);
    }
    co_return result;
}

template <typename Read>
QCoro::Task<std::optional<ResultOf<Read>>> onSuccess(const Endpoint& endpoint, Read read,
                                                     std::optional<QByteArray> body = std::nullopt,
                                                     PathSuffix suffix = PathSuffix(),
                                                     const char* errorLine = nullptr)
{
    ReadResult<ResultOf<Read>> got = co_await readReply(endpoint, std::move(read), std::move(body), std::move(suffix), errorLine);
    std::optional<ResultOf<Read>> value = std::move(got.value);
    co_return value;
}

// What a read in the background does once its records are made: gives back to the system what it
// freed (a catalogue's text and tree, read once a session), or leaves it to the allocator (a list
// a screen waits for: walking the whole heap may take longer than the reading).
enum class FreedMemory { giveBack, keep };

// The same for a reply too large to read within a frame (a whole catalogue, a day of sales):
// `read` runs off the UI thread, on the work pool, and must touch nothing else. Tells why
// nothing came.
template <typename Read>
QCoro::Task<ReadResult<ResultOf<Read>>> readInBackground(const Endpoint& endpoint, Read read,
                                                         std::optional<QByteArray> body = std::nullopt,
                                                         FreedMemory freed = FreedMemory::giveBack)
{
    ReadResult<ResultOf<Read>> result;
    result.failure = ReadFailure::refused;
    try {
        const FrameReply r = co_await RequestFrame::call(endpoint, QString(), std::move(body));
        if (r.ok) {
            const HttpReply reply = r.reply;
            const auto job = [read, reply] { return read(reply); };
            // The records are many: moved out of the job's holder, never copied here.
            const QFuture<std::shared_ptr<ResultOf<Read>>> done =
                freed == FreedMemory::giveBack ? inBackgroundHeld(job) : inBackgroundShared(job);
            result.value.emplace(std::move(*co_await done));
            result.failure = ReadFailure::none;
        }
    } catch (const TransportError& error) {
        logError(endpoint, nullptr, error);
        result.failure = ReadFailure::noReply;
    } catch (const std::exception& error) {
        logError(endpoint, nullptr, error);
    }
    co_return result;
}

// The same, giving nothing whatever the reason.
template <typename Read>
QCoro::Task<std::optional<ResultOf<Read>>> onSuccessInBackground(const Endpoint& endpoint, Read read,
                                                                 std::optional<QByteArray> body = std::nullopt,
                                                                 FreedMemory freed = FreedMemory::giveBack)
{
    ReadResult<ResultOf<Read>> result = co_await readInBackground(endpoint, std::move(read), std::move(body), freed);
    std::optional<ResultOf<Read>> value = std::move(result.value);
    co_return value;
}

// Sends the row's request: true for a success status, false for any other status or no reply
// (after the row's exception line). The reply body is not read.
QCoro::Task<bool> succeeds(const Endpoint& endpoint, std::optional<QByteArray> body = std::nullopt,
                           PathSuffix suffix = PathSuffix());

} // namespace ReplyReading
