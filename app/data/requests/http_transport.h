#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>

class QNetworkAccessManager;

// Takes the body of a reply as it arrives, in place of HttpReply::body, for a reply too large to be
// held whole (a day of sales is tens of megabytes). Its calls come on the UI thread, in the body's
// order; wake() may come from any thread.
class ReplyBodyStream {
public:
    virtual ~ReplyBodyStream() = default;

    // Once the status and headers are in, before any of the body: whether it takes this reply's
    // body. A body it does not take is gathered in HttpReply::body.
    virtual bool takes(int status, const QByteArray& contentType) = 0;
    // How many more bytes it takes now; none while it is full: the transport then leaves the body
    // in the reply, whose buffer is bounded, so that the download slows down until wake().
    virtual qint64 room() const = 0;
    // The body's next bytes: at most room() of them, except once the whole body is in (all the
    // rest at once). Never throws: a body it cannot read is its own failure to tell afterwards.
    virtual void take(std::string_view bytes) = 0;

    // Tells the transport that room() may have grown. Any thread, any time: nothing once the
    // reply is done.
    void wake();
    // The transport's own: what wake() does, none once the reply is done.
    void setWaker(std::function<void()> waker);

private:
    std::mutex m_wakerLock;
    std::function<void()> m_waker;
};

// One HTTP request as the backend client builds it.
struct HttpRequest {
    QByteArray method;  // "GET", "POST", ...
    QString address;    // the complete address, exactly as built
    QList<QPair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> body; // none: the request carries no body
    std::optional<std::chrono::milliseconds> timeout; // none: HttpTransport::defaultTimeLimit
    std::shared_ptr<ReplyBodyStream> bodyStream;      // none: the body is gathered in HttpReply::body
};

// The reply to it: any HTTP status counts as a reply.
struct HttpReply {
    int status = 0;
    QByteArray contentType; // the "Content-Type" header, empty when there is none
    QByteArray body;
    bool bodyStreamed = false; // the request's body stream took the body (then `body` is empty)
    QByteArray method;  // of the request, for trace lines
    QString address;    // of the request, as built
};

// No reply at all: an address that does not parse, no connection, name resolution, a server
// certificate that does not verify, a time-out. The message never holds a header or a body.
// neverSent() tells the failures where nothing of the request can have reached the server (the
// address did not parse, the name did not resolve, the connection was refused, the server's
// certificate did not verify): a write that failed so is known not done. Any other failure (a
// time-out, a connection closed on the way) may have reached it.
class TransportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    TransportError(const std::string& message, bool neverSent) : std::runtime_error(message), m_neverSent(neverSent) {}

    // No answer within the request's time limit: the backend is slow (or gone), the connection
    // itself did not fail.
    static TransportError timeOut(const std::string& message)
    {
        TransportError error(message);
        error.m_timedOut = true;
        return error;
    }

    bool neverSent() const { return m_neverSent; }
    bool timedOut() const { return m_timedOut; }

private:
    bool m_neverSent = false;
    bool m_timedOut = false;
};

// Sends requests through the network access manager of the session (the platform pools the
// connections). Server certificates are verified against the system authorities plus the extra
// authorities of the settings; nothing turns verification off. A host listed in the settings'
// host overrides is reached at its loopback target while the "Host" header and the certificate
// check keep the real host name. Redirects are not followed: a 3xx is a reply like any other.
// A request is sent once: when the connection closes before the answer, the call fails (the
// server may have acted on it) and nothing sends it again.
namespace HttpTransport {

// How long a request that names no limit of its own waits for its reply: no request waits for
// ever, so no screen, poll or upload can hang on a silent backend.
inline constexpr std::chrono::milliseconds kDefaultTimeLimit{30000};
// The limit in force for such requests (kDefaultTimeLimit; tests lower it).
extern std::chrono::milliseconds defaultTimeLimit;

// Throws TransportError when no reply came. The reply is aborted when its time limit (its own, else
// defaultTimeLimit) runs out, so a late answer is never read.
QCoro::Task<HttpReply> send(HttpRequest request);

QNetworkAccessManager& manager();

// Lets the connections opened so far go, at a sign-out: the next requests open connections of
// their own, and the current ones are closed once their last reply is in (a request under way
// ends on its connection as before). A connection kept open keeps every TLS session its server
// hands out, a few kilobytes each, for as long as it is used: a day of sign-ins would keep them
// all.
void closeConnections();

} // namespace HttpTransport
