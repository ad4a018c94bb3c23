#pragma once

// For the benchmarks built with the test suite: the tests' HTTPS backend on loopback, answering a
// day of sales, on a thread of its own (its writing does not take the UI thread) or in a process
// of its own (nor does its memory count as the application's), and the settings that send the
// application there.

#include "app/config/app_settings.h"
#include "app/data/requests/host_country.h"
#include "app/utils/globals.h"
#include "support/sale_history_samples.h"
#include "support/test_backend.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <functional>
#include <memory>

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

// The tests' backend answering the day's report of `sales` sales, in a process of its own: this
// program started again with the argument kServeArgument (its main hands such a start to
// serveDayOfSales). The report's host is sent to it, and its test authority trusted; call it
// after useTestHosts().
inline constexpr const char* kServeArgument = "--serve-day-of-sales";

class BackendProcess {
public:
    explicit BackendProcess(int sales)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kServeArgument), QString::number(sales)});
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

    // The length of the report it answers.
    qint64 bodyBytes() const { return m_bodyBytes; }

private:
    QProcess m_process;
    qint64 m_bodyBytes = 0;
};

// The backend process's own main: answers today's report of argv[2] sales until it is ended.
inline int serveDayOfSales(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int sales = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    TestBackend backend;
    const QByteArray body = dayOfSales(sales, QDate::currentDate());
    backend.on("POST", QString::fromLatin1(SaleSamples::kReportAddress)).reply(200, body);
    const auto mapped = AppSettings::current().hostOverrides.find(QStringLiteral("tg.") + QString::fromLatin1(TestHosts::backendDomain));
    if (mapped == AppSettings::current().hostOverrides.end())
        return 1;
    std::printf("ready %u %s %lld\n", unsigned(mapped->port), qPrintable(TestCertificates::instance().trustedAuthorityFile),
                (long long)body.size());
    std::fflush(stdout);
    return app.exec();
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
