/*
 * Plays the merchant backend and other hosts on local ports, one listener for plain HTTP and one
 * for TLS. Adding a route also points its host at the right listener through the application's
 * host overrides, so the code under test keeps using its real addresses. A Connection parses one
 * request and passes it to handle, which records it, picks a route and answers now, later, on
 * release or not at all. This runs on signals and timers, so the event loop must turn for an
 * answer to come.
 */
#include "support/test_backend.h"

#include "app/config/app_settings.h"

#include <QHostAddress>
#include <QLocale>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <stdexcept>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    default: return "Status";
    }
}

QString routeKey(const QByteArray& method, const QString& address)
{
    return QString::fromLatin1(method) + QLatin1Char(' ') + address;
}

// The key of the routes that take any query after this address.
const QString kAnyQuery = QStringLiteral("?*");
// Added to an address when the route is stored. The star is cut off again when matching, which
// leaves the slash as the end of the prefix.
const QString kAnyBelow = QStringLiteral("/*");

} // namespace

// ---- recorded requests and routes ---------------------------------------------------------------

std::optional<QByteArray> RecordedRequest::header(const QByteArray& name) const
{
    // Names are compared without regard to case, as HTTP has it; of a repeated header the first
    // value is returned.
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

// Throws when the body is no JSON, an empty body included.
nlohmann::ordered_json RecordedRequest::json() const
{
    return nlohmann::ordered_json::parse(body.toStdString());
}

// Sets the three parts of the reply and leaves delay, hold and the other switches alone, so the
// calls can be chained in either order.
Route& Route::reply(int replyStatus, QByteArray replyBody, QByteArray replyContentType)
{
    status = replyStatus;
    body = std::move(replyBody);
    contentType = std::move(replyContentType);
    return *this;
}

Route& Route::after(std::chrono::milliseconds wait)
{
    delay = wait;
    return *this;
}

Route& Route::hang()
{
    hangs = true;
    return *this;
}

Route& Route::holdUntilReleased()
{
    held = true;
    return *this;
}

Route& Route::closeWithoutAnswer()
{
    closes = true;
    return *this;
}

// The function runs when a request arrives, and the route it returns is used in place of this one:
// a delay or hold set on this route does not carry over.
Route& Route::answerWith(Answer compute)
{
    answer = std::move(compute);
    return *this;
}

// ---- one client connection: reads one HTTP/1.1 request, answers it, closes ---------------------

class TestBackend::Connection : public QObject {
public:
    // The socket owns the connection and deletes itself once disconnected, so both go together.
    // Whoever keeps a connection for later must hold it in a QPointer.
    Connection(TestBackend* backend, QTcpSocket* socket, QByteArray scheme)
        : QObject(socket), m_backend(backend), m_socket(socket), m_scheme(std::move(scheme))
    {
        connect(socket, &QTcpSocket::readyRead, this, &Connection::readMore);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    void answer(const Route& route)
    {
        if (route.closes) {
            m_socket->disconnectFromHost();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + reasonPhrase(route.status) + "\r\n";
        // An empty content type leaves the header out.
        if (!route.contentType.isEmpty())
            head += "Content-Type: " + route.contentType + "\r\n";
        // The date comes from the backend's shifted clock, so a client that reads the server's
        // time sees the offset.
        head += "Date: " + m_backend->httpDate() + "\r\n";
        head += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\nConnection: close\r\n\r\n";
        m_socket->write(head + route.body);
        // Closes after the bytes still waiting are written, so the reply is not cut off.
        m_socket->disconnectFromHost();
    }

private:
    void readMore()
    {
        // A request may come in several pieces. The buffer is kept whole and the head parsed anew
        // on each piece until the body is complete.
        m_buffer += m_socket->readAll();
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        // Once m_done is set, further bytes are ignored: a connection serves one request.
        if (end < 0 || m_done)
            return;
        RecordedRequest request;
        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        // Stays 0 without a Content-Length header, and the request then counts as complete at the
        // blank line.
        qsizetype length = 0;
        QByteArray host;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon);
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append(qMakePair(name, value));
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
            if (name.compare("Host", Qt::CaseInsensitive) == 0)
                host = value;
        }
        // The 4 is the blank line's "\r\n\r\n". With the head ending at 100 and a length of 20,
        // the request is complete at 124 bytes.
        if (m_buffer.size() < end + 4 + length)
            return; // the body is still coming
        m_done = true;
        request.body = m_buffer.mid(end + 4, length);
        // The address is put together again from the listener's scheme, the Host header and the
        // requested path, which gives the address the client asked for and not the local port it
        // was led to.
        request.address = QString::fromLatin1(m_scheme + "://" + host + requestLine.value(1));
        m_backend->handle(this, std::move(request));
    }

    TestBackend* m_backend;
    QTcpSocket* m_socket;
    QByteArray m_scheme;
    QByteArray m_buffer;
    bool m_done = false;
};

// ---- listeners ----------------------------------------------------------------------------------

class TestBackend::Listener : public QTcpServer {
public:
    Listener(TestBackend* backend, std::optional<std::pair<QSslCertificate, QSslKey>> tls)
        : m_backend(backend), m_tls(std::move(tls))
    {
        // Port 0 lets the system choose a free port, so test programs running side by side do not
        // collide.
        if (!listen(QHostAddress::LocalHost, 0))
            throw std::runtime_error("the test backend cannot listen: " + errorString().toStdString());
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (!m_tls) {
            auto* socket = new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
            new Connection(m_backend, socket, "http");
            return;
        }
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(m_tls->first);
        configuration.setPrivateKey(m_tls->second);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // clients present no certificate
        // Offers HTTP/1.1 alone, since Connection cannot read HTTP/2 frames.
        configuration.setAllowedNextProtocols({QByteArray(QSslConfiguration::NextProtocolHttp1_1)});
        socket->setSslConfiguration(configuration);
        new Connection(m_backend, socket, "https");
        // Started after the certificate and key are set, which the handshake needs.
        socket->startServerEncryption();
    }

private:
    TestBackend* m_backend;
    std::optional<std::pair<QSslCertificate, QSslKey>> m_tls;
};

// ---- the backend --------------------------------------------------------------------------------

TestBackend::TestBackend(Certificate certificate)
{
    const TestCertificates& tls = TestCertificates::instance();
    // The certificate choice affects the TLS listener alone; a backend that is not Trusted
    // presents the rogue certificate.
    m_tls = std::make_unique<Listener>(this, certificate == Certificate::Trusted
                                                 ? std::make_pair(tls.serverCertificate, tls.serverKey)
                                                 : std::make_pair(tls.rogueCertificate, tls.rogueKey));
    m_plain = std::make_unique<Listener>(this, std::nullopt);
    // The test hosts that a test gives no route answer from a closed port at once: no request
    // of a test waits on a name server.
    for (const char* address : {TestHosts::paymentHub, TestHosts::countriesService, TestHosts::geolocation1,
                                TestHosts::geolocation2, TestHosts::geolocation3})
        refuse(QUrl(QString::fromLatin1(address)).host());
    refuse(QStringLiteral("tg.") + QString::fromLatin1(TestHosts::backendDomain));
}

// Defined here because destroying the listeners needs their complete type.
TestBackend::~TestBackend() = default;

Route& TestBackend::on(const QByteArray& method, const QString& address)
{
    return addRoute(method, address, {});
}

Route& TestBackend::onAnyQuery(const QByteArray& method, const QString& address)
{
    return addRoute(method, address, kAnyQuery);
}

Route& TestBackend::onAnyBelow(const QByteArray& method, const QString& address)
{
    return addRoute(method, address, kAnyBelow);
}

// Stores a route and leads its host to the listener of its scheme, replacing an earlier refuse for
// that host. An address without a host throws, so a mistyped route shows up at once.
Route& TestBackend::addRoute(const QByteArray& method, const QString& address, const QString& keySuffix)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        throw std::invalid_argument("not an address: " + address.toStdString());
    mapHost(url.host(), url.scheme() == QLatin1String("https") ? m_tls->serverPort() : m_plain->serverPort());
    // An address without a path is requested as "/".
    QString requested = address;
    if (url.path().isEmpty()) {
        const qsizetype query = requested.indexOf(QLatin1Char('?'));
        requested.insert(query < 0 ? requested.size() : query, QLatin1Char('/'));
    }
    m_routes.emplace_back(routeKey(method, requested) + keySuffix, Route{});
    return m_routes.back().second;
}

// Connections to this host fail at once instead of waiting for an answer, until a route for the
// host maps it again.
void TestBackend::refuse(const QString& host)
{
    QTcpServer probe; // a port that was free a moment ago and that nothing listens on
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 closedPort = probe.serverPort();
    probe.close();
    mapHost(host, closedPort);
}

const RecordedRequest& TestBackend::lastRequest() const
{
    if (m_requests.empty())
        throw std::runtime_error("the test backend received no request");
    return m_requests.back();
}

void TestBackend::mapHost(const QString& host, quint16 port)
{
    // Settings are copied, changed and set again, so overrides made earlier stay. The host is
    // stored in lower case.
    AppSettings settings = AppSettings::current();
    settings.hostOverrides.insert(host.toLower(), {QHostAddress(QHostAddress::LocalHost), port});
    AppSettings::setCurrent(std::move(settings));
}

// Looks a route up as a request would, without recording one, and returns a copy. A computed
// answer is not run.
std::optional<Route> TestBackend::routeOf(const QByteArray& method, const QString& address) const
{
    RecordedRequest request;
    request.method = method;
    request.address = address;
    const Route* route = routeFor(request);
    return route ? std::optional<Route>(*route) : std::nullopt;
}

// Null when nothing matches. A query in the request counts for an exact route, while the other two
// kinds ignore it.
const Route* TestBackend::routeFor(const RecordedRequest& request) const
{
    const QString key = routeKey(request.method, request.address);
    const QString withoutQuery = routeKey(request.method, request.address.section(QLatin1Char('?'), 0, 0));
    const QString anyQueryKey = withoutQuery + kAnyQuery;
    const auto below = [&withoutQuery](const QString& routeKey) {
        return routeKey.endsWith(kAnyBelow) && withoutQuery.startsWith(routeKey.chopped(1));
    };
    // Goes from the newest route to the oldest, so a test can override a route its fixture set by
    // adding another one.
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it)
        if (it->first == key || it->first == anyQueryKey || below(it->first))
            return &it->second;
    return nullptr;
}

void TestBackend::handle(Connection* connection, RecordedRequest request)
{
    // Recorded before the route is chosen, so requests without a route or an answer are listed
    // too.
    m_requests.push_back(std::move(request));
    const Route* route = routeFor(m_requests.back());
    static const Route notFound = Route{}.reply(404, "no route", "text/plain");
    const Route chosen = !route ? notFound : route->answer ? route->answer(m_requests.back()) : *route;
    // The body is noted even if the route hangs, is held or closes the connection, so it may be
    // one the client never received.
    m_replyBodies.push_back(chosen.body);
    if (chosen.hangs)
        return;
    if (chosen.held) {
        m_held.emplace_back(connection, chosen);
        return;
    }
    answerLater(connection, chosen);
}

void TestBackend::answerLater(Connection* connection, const Route& route)
{
    // The client may hang up during the delay, which deletes the connection; the pointer is then
    // null and the answer is skipped. The route still counts as finished, so a test waiting for it
    // goes on.
    QPointer<Connection> target(connection);
    QTimer::singleShot(route.delay, this, [this, target, route] {
        if (target)
            target->answer(route);
        ++m_finished;
        emit routeFinished();
    });
}

void TestBackend::releaseHeld()
{
    std::vector<std::pair<QPointer<Connection>, Route>> held;
    // The list is emptied first, so a second call does not answer the same requests again. A held
    // route's own delay starts here, not when its request came.
    held.swap(m_held);
    for (const auto& [connection, route] : held)
        answerLater(connection, route);
}

QDateTime TestBackend::now() const
{
    return QDateTime::currentDateTimeUtc().addMSecs(m_clockOffset.count()).toLocalTime();
}

QByteArray TestBackend::httpDate() const
{
    // HTTP wants English day and month names and GMT whatever the machine's language, hence the C
    // locale and the change to UTC.
    return QLocale::c().toString(now().toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1();
}
