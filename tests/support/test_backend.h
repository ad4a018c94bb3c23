#pragma once

// The local test backend: a real HTTPS server (and a plain HTTP one for http:// addresses) on
// loopback, answering the exact addresses the application builds.
//
//   TestBackend backend;                                  // installs nothing by itself
//   backend.on("POST", "https://tg.merchant-backend.test/api/authentication/Login")
//       .reply(200, R"({"isSuccess": true, "token": "t"})");
//   backend.on("GET", "https://hub.merchant-services.test/api/x").reply(500, "<html>").after(50ms);
//   auto result = QCoro::waitFor(AccountRequests::loginRequest(...));
//   const RecordedRequest& sent = backend.lastRequest();  // method, address, headers, body
//
// Adding a route maps its host to this server through the settings' host overrides, so the
// application sends its address unchanged: the "Host" header and the certificate check keep the
// real host name, and the certificate is verified against the test authority (the settings in
// force must trust TestCertificates::trustedAuthorityFile; BackendTest does that). A request
// without a route is answered 404 and recorded. refuse(host) maps a host to a closed port.
// A route matches method and complete address (query included); the last route added wins.
// onAnyQuery(method, address) matches that address whatever query follows it, onAnyBelow(method,
// address) every address below it (an id appended), and a route may
// compute its reply from the request (answerWith), for a backend that keeps state between calls.

#include "support/test_certificates.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <deque>
#include <vector>

// The test hosts: every test configures the application with these.
namespace TestHosts {
inline constexpr const char* backendDomain = "merchant-backend.test";
inline constexpr const char* paymentHub = "https://hub.merchant-services.test/api";
inline constexpr const char* countriesService = "https://countries.merchant-services.test/api/v1/countries";
inline constexpr const char* geolocation1 = "http://geo1.merchant-services.test/json";
inline constexpr const char* geolocation2 = "https://geo2.merchant-services.test";
inline constexpr const char* geolocation3 = "https://geo3.merchant-services.test/json";
} // namespace TestHosts

struct RecordedRequest {
    QByteArray method;
    QString address; // scheme://<Host header><path and query>
    QList<QPair<QByteArray, QByteArray>> headers; // in the order received
    QByteArray body;

    // The value of a header (any letter case), none when it was not sent.
    std::optional<QByteArray> header(const QByteArray& name) const;
    // The body as ordered JSON (throws when it is not JSON).
    nlohmann::ordered_json json() const;
};

struct Route {
    using Answer = std::function<Route(const RecordedRequest&)>;

    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    std::chrono::milliseconds delay{0};
    bool hangs = false;
    bool held = false;
    bool closes = false;
    Answer answer;

    Route& reply(int replyStatus, QByteArray replyBody = {}, QByteArray replyContentType = "application/json");
    // Answers only after this time (the client may have given up by then).
    Route& after(std::chrono::milliseconds wait);
    // Never answers.
    Route& hang();
    // Answers only once the test calls TestBackend::releaseHeld(), so that it can look at what
    // the application does while the request is under way.
    Route& holdUntilReleased();
    // Reads and records the request, then closes the connection without a word (after the delay).
    Route& closeWithoutAnswer();
    // The reply is the route this gives for the request received (its own answer is not asked).
    Route& answerWith(Answer compute);
};

class TestBackend : public QObject {
    Q_OBJECT
public:
    enum class Certificate { Trusted, Rogue };
    explicit TestBackend(Certificate certificate = Certificate::Trusted);
    ~TestBackend() override;

    Route& on(const QByteArray& method, const QString& address);
    // A route for this address followed by any query, or none.
    Route& onAnyQuery(const QByteArray& method, const QString& address);
    // A route for every address below this one ("/" and one or more segments, any query), such as
    // an operation's path followed by a record's id.
    Route& onAnyBelow(const QByteArray& method, const QString& address);
    void refuse(const QString& host);

    const std::vector<RecordedRequest>& requests() const { return m_requests; }
    // The body of every reply given, in the order the requests came (what the application may
    // show as the backend's data).
    const std::vector<QByteArray>& replyBodies() const { return m_replyBodies; }
    // Whether a route answers this request (without one it is answered 404 "no route").
    bool hasRoute(const RecordedRequest& request) const { return routeFor(request) != nullptr; }
    // A copy of the route that answers that method and address now (none: it would be answered
    // 404), so that a test can put another in front of it and still answer through it later.
    std::optional<Route> routeOf(const QByteArray& method, const QString& address) const;
    // The last request received; throws when there was none.
    const RecordedRequest& lastRequest() const;
    // How many replies were written or dropped after their delay, so a test can wait for a late one.
    int finishedRoutes() const { return m_finished; }
    // Answers every request held so far (see Route::holdUntilReleased), in the order received.
    void releaseHeld();

    // The backend's own clock: the system's plus this offset (a backend behind the till has a
    // negative one). Every reply carries it in its "Date" header, and now() gives it to routes
    // that date what they store.
    void setClockOffset(std::chrono::milliseconds offset) { m_clockOffset = offset; }
    QDateTime now() const;
    QByteArray httpDate() const;

signals:
    void routeFinished();

private:
    class Listener;
    class Connection;
    friend class Connection;

    void mapHost(const QString& host, quint16 port);
    const Route* routeFor(const RecordedRequest& request) const;
    Route& addRoute(const QByteArray& method, const QString& address, const QString& keySuffix);
    void handle(Connection* connection, RecordedRequest request);
    void answerLater(Connection* connection, const Route& route);

    std::unique_ptr<Listener> m_tls;
    std::unique_ptr<Listener> m_plain;
    std::deque<std::pair<QString, Route>> m_routes; // "METHOD address" -> reply (references stay valid)
    std::vector<RecordedRequest> m_requests;
    std::vector<QByteArray> m_replyBodies;
    std::vector<std::pair<QPointer<Connection>, Route>> m_held;
    int m_finished = 0;
    std::chrono::milliseconds m_clockOffset{0};
};
