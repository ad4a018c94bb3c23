#pragma once

// For the benchmarks built with the test suite: the tests' HTTPS backend on loopback, answering a
// day of sales or a catalogue, on a thread of its own (its writing does not take the UI thread) or in a process
// of its own (nor does its memory count as the application's), and the settings that send the
// application there.

#include "app/config/app_settings.h"
#include "app/data/requests/host_country.h"
#include "app/utils/globals.h"
#include "benchmarks/support/grocery_catalogue.h"
#include "support/sale_history_samples.h"
#include "support/test_backend.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QNetworkRequest>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <functional>
#include <memory>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace bench {

// The tests' backend on a thread of its own; every call to it runs there.
class BackendThread {
public:
    BackendThread()
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        run([this] { m_backend = std::make_unique<TestBackend>(); });
    }
    ~BackendThread()
    {
        run([this] {
            m_backend.reset();
            m_context.moveToThread(QCoreApplication::instance()->thread());
        });
        m_thread.quit();
        m_thread.wait();
    }
    BackendThread(const BackendThread&) = delete;
    BackendThread& operator=(const BackendThread&) = delete;

    void run(const std::function<void()>& job) { QMetaObject::invokeMethod(&m_context, job, Qt::BlockingQueuedConnection); }
    // Only within run().
    TestBackend& backend() { return *m_backend; }

private:
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<TestBackend> m_backend;
};

// The day's sales of a busy shop as the sales report gives them, each the backend's whole record
// (about 2.4 kB of text): every minute or so from 07:00, every 17th cancelled, totals of 300 to
// 9 299 paid in cash, two lines each, every fourth with its customer; ids of the form of a GUID.
inline QByteArray dayOfSales(int count, const QDate& day)
{
    rec::Json sales = rec::Json::array();
    for (int i = 0; i < count; ++i) {
        const QDateTime at(day, QTime(7, 0).addSecs(i * 13 * 60 * 60 / std::max(1, count)));
        const double total = 300 + (i * 37) % 9000;
        const QString id = QStringLiteral("5e0c%1-8d2a-4b7f-9c31-%2").arg(i, 4, 16, QLatin1Char('0')).arg(day.toJulianDay(), 12, 16, QLatin1Char('0'));
        rec::Json sale = SaleSamples::sale(id, QString::number(10000000 + i), at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), total,
                                           i % 17 ? QStringLiteral("01") : QStringLiteral("02"), total);
        if (i % 4 == 0)
            sale["customer"] = SaleSamples::customer(QStringLiteral("customer-%1").arg(i % 300));
        sales.push_back(std::move(sale));
    }
    return SaleSamples::report(sales);
}

// The tests' backend in a process of its own: this program started again with one of the
// arguments below (its main hands such a start to serveInAProcess), answering until it is ended.
// The backend's host is sent to it, and its test authority trusted; make it after useTestHosts().
//   kServeArgument            today's report of [sales] sales (dayOfSales)
//   kServeCatalogueArgument   the catalogue of [products] products (catalogueReply), empty lists of
//                             supplements and orders
inline constexpr const char* kServeArgument = "--serve-day-of-sales";
inline constexpr const char* kServeCatalogueArgument = "--serve-catalogue";

class BackendProcess {
public:
    // The day's report of `sales` sales.
    explicit BackendProcess(int sales) : BackendProcess(kServeArgument, sales) {}
    BackendProcess(const char* serveArgument, int count)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(serveArgument), QString::number(count)});
        while (m_process.state() != QProcess::NotRunning && !m_process.canReadLine())
            m_process.waitForReadyRead(60000);
        const QStringList ready = QString::fromUtf8(m_process.readLine()).trimmed().split(QLatin1Char(' '));
        if (ready.size() != 4 || ready[0] != QLatin1String("ready"))
            throw std::runtime_error("the backend process did not start");
        AppSettings settings = AppSettings::current();
        settings.extraCertificateAuthorities = {ready[2]};
        settings.hostOverrides.insert(QStringLiteral("tg.") + QString::fromLatin1(TestHosts::backendDomain),
                                      {QHostAddress(QHostAddress::LocalHost), quint16(ready[1].toUInt())});
        AppSettings::setCurrent(settings);
        m_bodyBytes = ready[3].toLongLong();
    }
    ~BackendProcess()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    BackendProcess(const BackendProcess&) = delete;
    BackendProcess& operator=(const BackendProcess&) = delete;

    // The length of the main body it answers (the report, the catalogue).
    qint64 bodyBytes() const { return m_bodyBytes; }

private:
    QProcess m_process;
    qint64 m_bodyBytes = 0;
};

// The catalogue of `count` products as GetAllProducts gives it, each about the backend's whole
// record (about 925 bytes of text).
inline QByteArray catalogueReply(int count)
{
    rec::Json products = rec::Json::array();
    const QString description = QStringLiteral("Produit de consommation courante, conditionné et vendu à l'unité. "
                                               "Conserver au sec, à l'abri de la lumière. ");
    for (ProductModel& product : groceryCatalogue(count)) {
        product.description = description + description + description;
        products.push_back(product.toMap());
    }
    return rec::dumpUtf8(products);
}

// The backend process's own main: answers what the start's argument says until it is ended.
inline int serveInAProcess(int argc, char** argv)
{
#if defined(__linux__)
    prctl(PR_SET_PDEATHSIG, SIGTERM); // ends with the benchmark, however that ends
#endif
    QCoreApplication app(argc, argv);
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    TestBackend backend;
    QByteArray body;
    if (std::strcmp(argv[1], kServeCatalogueArgument) == 0) {
        const QString api = QStringLiteral("https://tg.") + QString::fromLatin1(TestHosts::backendDomain) + QStringLiteral("/api/");
        body = catalogueReply(count);
        backend.on("GET", api + QStringLiteral("Products/GetAllProducts")).reply(200, body);
        backend.on("GET", api + QStringLiteral("Products/GetAllSupplements")).reply(200, "[]");
        for (const char* orders : {"GetAllSalesStatusOrderByDescDate", "GetAllLaterSalesStatusByDescDate",
                                   "GetAllSalesStatusOrderBeingProcessesByDescDate", "GetAllSalesStatusOrderReadyByDescDate",
                                   "GetAllOtherSalesStatusByDescDate"})
            backend.on("GET", api + QStringLiteral("BeneficiarySales/") + QString::fromLatin1(orders)).reply(200, "[]");
    } else {
        body = dayOfSales(count, QDate::currentDate());
        backend.on("POST", QString::fromLatin1(SaleSamples::kReportAddress)).reply(200, body);
    }
    const auto mapped = AppSettings::current().hostOverrides.find(QStringLiteral("tg.") + QString::fromLatin1(TestHosts::backendDomain));
    if (mapped == AppSettings::current().hostOverrides.end())
        return 1;
    std::printf("ready %u %s %lld\n", unsigned(mapped->port), qPrintable(TestCertificates::instance().trustedAuthorityFile),
                (long long)body.size());
    std::fflush(stdout);
    return app.exec();
}

// Whether this start is one of the backend process's (see serveInAProcess).
inline bool isBackendStart(int argc, char** argv)
{
    return argc > 1 && (std::strcmp(argv[1], kServeArgument) == 0 || std::strcmp(argv[1], kServeCatalogueArgument) == 0);
}

// A plain request of `address` to the backend process, sent as the application's transport sends
// it: to the host the settings send it to, with its name checked against the test authority.
inline QNetworkRequest plainRequest(const QString& address)
{
    const AppSettings& settings = AppSettings::current();
    const QUrl url(address);
    QUrl transportUrl = url;
    QNetworkRequest request;
    const auto target = settings.hostOverrides.constFind(url.host().toLower());
    if (target != settings.hostOverrides.constEnd()) {
        transportUrl.setHost(target->address.toString());
        transportUrl.setPort(target->port);
        request.setRawHeader("Host", url.host().toUtf8());
        request.setPeerVerifyName(url.host());
    }
    request.setUrl(transportUrl);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    for (const QString& file : settings.extraCertificateAuthorities)
        tls.addCaCertificates(QSslCertificate::fromPath(file));
    request.setSslConfiguration(tls);
    return request;
}

// The application's settings sending every backend address to the tests' hosts, and Togo as the
// country.
inline void useTestHosts()
{
    AppSettings settings = AppSettings::current();
    settings.backendDomain = QString::fromLatin1(TestHosts::backendDomain);
    settings.paymentHubBaseAddress = QString::fromLatin1(TestHosts::paymentHub);
    settings.countriesServiceAddress = QString::fromLatin1(TestHosts::countriesService);
    settings.geolocationServiceAddresses = {QString::fromLatin1(TestHosts::geolocation1), QString::fromLatin1(TestHosts::geolocation2),
                                            QString::fromLatin1(TestHosts::geolocation3)};
    settings.extraCertificateAuthorities = {TestCertificates::instance().trustedAuthorityFile};
    AppSettings::setCurrent(settings);
    HostCountry::use(QStringLiteral("tg"));
}

} // namespace bench
