#include "app/data/requests/http_transport.h"

#include "app/data/writes/backend_clock.h"
#include "app/utils/now_source.h"

#include "app/config/app_settings.h"
#include "platform/large_pages.h"

#include <QCoreApplication>
#include <QFile>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace {

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

QUrl parseAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        throw TransportError("invalid address", true);
    return url;
}

QList<QSslCertificate> extraAuthorities(const QStringList& files)
{
    QList<QSslCertificate> out;
    for (const QString& path : files) {
        const auto certificates = QSslCertificate::fromPath(path, QSsl::Pem);
        if (certificates.isEmpty())
            throw TransportError("no certificate authority in " + path.toStdString());
        out << certificates;
    }
    return out;
}

QNetworkRequest buildRequest(const HttpRequest& request)
{
    const AppSettings& settings = AppSettings::current();
    const QUrl url = parseAddress(request.address);
    QUrl transportUrl = url;
    QNetworkRequest out;
    const auto target = settings.hostOverrides.constFind(url.host().toLower());
    if (target != settings.hostOverrides.constEnd()) {
        transportUrl.setHost(target->address.toString());
        transportUrl.setPort(target->port);
        const QString hostHeader = url.port() == -1 ? url.host() : url.host() + QLatin1Char(':') + QString::number(url.port());
        out.setRawHeader("Host", hostHeader.toUtf8());
        out.setPeerVerifyName(url.host());
    }
    out.setUrl(transportUrl);
    out.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : request.headers)
        out.setRawHeader(name, value);
    if (!settings.extraCertificateAuthorities.isEmpty() && url.scheme() == QLatin1String("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(extraAuthorities(settings.extraCertificateAuthorities));
        out.setSslConfiguration(tls);
    }
    return out;
}

// The body of one request, readable once. The network layer sends a request again by itself when
// the connection closes before the answer; it has to rewind the body for that, and this one cannot
// be rewound, so the reply fails with ContentReSendError instead: a sale is never sent twice
// behind the caller's back. Every request carries one, an empty one for a GET too, so that no
// request is ever repeated.
class OneShotBody : public QIODevice {
public:
    explicit OneShotBody(QByteArray data) : m_data(std::move(data)) { open(QIODevice::ReadOnly); }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_data.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* out, qint64 maxSize) override
    {
        if (m_read == m_data.size())
            return -1;
        const qint64 count = std::min<qint64>(maxSize, m_data.size() - m_read);
        std::memcpy(out, m_data.constData() + m_read, size_t(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_read = 0;
};

// Errors below 200 are the network's (connection, TLS, time-out, proxy); the others stand for an
// HTTP status, which is a reply.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && int(error) < 200;
}

// The failures that end a request before any of it reached the server.
bool failedBeforeSending(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProtocolUnknownError:
        return true;
    default:
        return false;
    }
}

// Appends what the reply holds to `received`, which is first given the room of the declared
// length (up to a bound: a length a server declares is no reason to take memory it never sends).
void takeArrived(QNetworkReply& reply, QByteArray& received)
{
    constexpr qint64 kRoomAtMost = qint64(256) << 20;
    const qint64 available = reply.bytesAvailable();
    if (available <= 0)
        return;
    if (received.isEmpty()) {
        const qint64 declared = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong();
        const qint64 room = std::min(std::max(declared, available), kRoomAtMost);
        if (room > received.capacity()) {
            received.reserve(room);
            platform::preferLargePages(received.data(), size_t(received.capacity()));
        }
    }
    const qsizetype at = received.size();
    received.resize(at + available);
    const qint64 read = reply.read(received.data() + at, available);
    received.resize(at + std::max<qint64>(0, read));
}

// What a streamed reply keeps in its own buffer while its stream is full: beyond it, the download
// waits. Each time the buffer has been read, the network thread is told and reads the connection
// again: a few megabytes keep a fast link from waiting for that exchange (at 512 kB the download
// took 1.9 times a plain one on the shared machine, at 4 MB 1.2 to 1.6 times).
constexpr qint64 kStreamedReplyBuffer = qint64(4) << 20;
// The most handed to a stream in one piece.
constexpr qint64 kStreamedPiece = qint64(256) << 10;

// The body of one reply as it arrives: gathered in one buffer, or handed to the request's stream
// when it takes it. Shared with what a stream's wake-up queues, which may come after the reply ended.
class Arrival {
public:
    Arrival(QNetworkReply& reply, std::shared_ptr<ReplyBodyStream> stream) : m_reply(reply), m_stream(std::move(stream)) {}

    // Takes what the reply holds: all of it when gathering or once `whole`, else what the stream has
    // room for.
    void take(bool whole)
    {
        if (m_done)
            return;
        if (!m_decided) {
            const QVariant status = m_reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (!status.isValid() && !whole)
                return;
            m_decided = true;
            m_streamed = m_stream && status.isValid() && m_stream->takes(status.toInt(), m_reply.rawHeader("Content-Type"));
            // Bounded once the request is under way: the network layer learns it from then on.
            if (m_streamed)
                m_reply.setReadBufferSize(kStreamedReplyBuffer);
        }
        if (!m_streamed) {
            takeArrived(m_reply, m_received);
            return;
        }
        QByteArray piece;
        for (;;) {
            const qint64 available = m_reply.bytesAvailable();
            const qint64 room = whole ? available : std::min(available, m_stream->room());
            if (room <= 0)
                return;
            piece.resize(std::min(room, kStreamedPiece));
            const qint64 read = m_reply.read(piece.data(), piece.size());
            if (read <= 0)
                return;
            m_stream->take(std::string_view(piece.constData(), size_t(read)));
        }
    }
    // The reply ended: nothing more is taken, a queued wake-up included.
    void end() { m_done = true; }

    bool streamed() const { return m_streamed; }
    QByteArray received() { return std::move(m_received); }

private:
    QNetworkReply& m_reply;
    const std::shared_ptr<ReplyBodyStream> m_stream;
    QByteArray m_received;
    bool m_decided = false;
    bool m_streamed = false;
    bool m_done = false;
};

} // namespace

void ReplyBodyStream::wake()
{
    const std::lock_guard<std::mutex> lock(m_wakerLock);
    if (m_waker)
        m_waker();
}

void ReplyBodyStream::setWaker(std::function<void()> waker)
{
    const std::lock_guard<std::mutex> lock(m_wakerLock);
    m_waker = std::move(waker);
}

namespace HttpTransport {

std::chrono::milliseconds defaultTimeLimit = kDefaultTimeLimit;

namespace {
QNetworkAccessManager* g_manager = nullptr;
// Managers whose connections were let go, until their last reply is in.
QList<QPointer<QNetworkAccessManager>> g_letGo;

// Closes the connections while the application still exists (its children go too late).
void deleteManager()
{
    delete g_manager;
    g_manager = nullptr;
    for (const QPointer<QNetworkAccessManager>& letGo : std::as_const(g_letGo))
        delete letGo.data();
    g_letGo.clear();
}

// Deletes `letGo`, with its connections, once none of its replies is left.
void deleteOnceIdle(QNetworkAccessManager* letGo)
{
    const QList<QNetworkReply*> underWay = letGo->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly);
    if (underWay.isEmpty()) {
        letGo->deleteLater();
        return;
    }
    auto left = std::make_shared<qsizetype>(underWay.size());
    for (QNetworkReply* reply : underWay)
        QObject::connect(reply, &QObject::destroyed, letGo, [letGo, left] {
            if (--*left == 0)
                letGo->deleteLater();
        });
}
} // namespace

QNetworkAccessManager& manager()
{
    if (!g_manager) {
        g_manager = new QNetworkAccessManager();
        qAddPostRoutine(deleteManager);
    }
    return *g_manager;
}

void closeConnections()
{
    if (!g_manager)
        return;
    QNetworkAccessManager* letGo = std::exchange(g_manager, nullptr);
    g_letGo.removeAll(nullptr);
    g_letGo.append(letGo);
    deleteOnceIdle(letGo);
}

QCoro::Task<HttpReply> send(HttpRequest request)
{
    QNetworkRequest networkRequest = buildRequest(request);
    const QByteArray body = request.body.value_or(QByteArray());
    // The length is given, so the body goes straight from the device and is never buffered (a
    // buffered body could be sent again).
    networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    networkRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto* device = new OneShotBody(body);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(manager().sendCustomRequest(networkRequest, request.method, device));
    device->setParent(reply.get());
    // A precise timer: a coarse one may end a 15 s limit most of a second early or late.
    const std::chrono::milliseconds timeLimit = request.timeout.value_or(defaultTimeLimit);
    auto* limit = new QTimer(reply.get());
    limit->setTimerType(Qt::PreciseTimer);
    limit->setSingleShot(true);
    bool timedOut = false;
    QNetworkReply* pending = reply.get();
    QObject::connect(limit, &QTimer::timeout, pending, [&timedOut, pending] {
        timedOut = true;
        pending->abort();
    });
    limit->start(timeLimit);
    // The body is taken as it arrives, into one buffer sized from the declared length: a reply of
    // tens of megabytes is never gathered twice (the reply's own buffer, then one copy of it all
    // on the UI thread when it ends, with its page faults). A body the request's stream takes is
    // handed to it as it comes, and never held whole.
    const std::shared_ptr<ReplyBodyStream> stream = request.bodyStream;
    const auto arrival = std::make_shared<Arrival>(*pending, stream);
    QObject::connect(pending, &QIODevice::readyRead, pending, [arrival] { arrival->take(false); });
    if (stream) {
        stream->setWaker([arrival, pending] {
            QMetaObject::invokeMethod(pending, [arrival] { arrival->take(false); }, Qt::QueuedConnection);
        });
    }
    // The stream's wake-ups end with the reply, however it ends.
    const auto endArrival = qScopeGuard([&arrival, &stream] {
        if (stream)
            stream->setWaker({});
        arrival->end();
    });
    co_await pending;
    limit->stop();
    if (timedOut)
        throw TransportError::timeOut("time-out after " + std::to_string(timeLimit.count()) + " ms");
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || isTransportFailure(reply->error()))
        throw TransportError(reply->errorString().toStdString(), failedBeforeSending(reply->error()));
    HttpReply out;
    out.status = status.toInt();
    out.contentType = reply->rawHeader("Content-Type");
    arrival->take(true);
    out.bodyStreamed = arrival->streamed();
    out.body = arrival->received();
    if (const std::optional<QDateTime> date = BackendClock::parseHttpDate(reply->rawHeader("Date")))
        BackendClock::observe(*date, currentLocalDateTime());
    out.method = request.method;
    out.address = request.address;
    co_return out;
}

} // namespace HttpTransport
