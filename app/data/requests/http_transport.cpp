#include "app/data/requests/http_transport.h"

#include "app/config/app_settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace {

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

QUrl parseAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        throw TransportError("invalid address");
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

// Errors below 200 are the network's (connection, TLS, time-out, proxy); the others stand for an
// HTTP status, which is a reply.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && int(error) < 200;
}

} // namespace

namespace HttpTransport {

namespace {
QNetworkAccessManager* g_manager = nullptr;

// Closes the connections while the application still exists (its children go too late).
void deleteManager()
{
    delete g_manager;
    g_manager = nullptr;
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

QCoro::Task<HttpReply> send(HttpRequest request)
{
    const QNetworkRequest networkRequest = buildRequest(request);
    // A request without a body that still has a body in HTTP terms (POST, PUT...) says length 0.
    const bool bodyless = request.method == "GET" || request.method == "HEAD" || request.method == "DELETE";
    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        request.body || !bodyless
            ? manager().sendCustomRequest(networkRequest, request.method, request.body.value_or(QByteArray()))
            : manager().sendCustomRequest(networkRequest, request.method));
    if (request.timeout) {
        const bool finished = co_await qCoro(reply.get()).waitForFinished(*request.timeout);
        if (!finished) {
            reply->abort();
            throw TransportError("time-out after " + std::to_string(request.timeout->count()) + " ms");
        }
    } else {
        co_await reply.get();
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || isTransportFailure(reply->error()))
        throw TransportError(reply->errorString().toStdString());
    HttpReply out;
    out.status = status.toInt();
    out.contentType = reply->rawHeader("Content-Type");
    out.body = reply->readAll();
    out.method = request.method;
    out.address = request.address;
    co_return out;
}

} // namespace HttpTransport
