#pragma once

// For the benchmarks built with the test suite: the tests' HTTPS backend on loopback, on a thread
// of its own (as a separate server, its writing does not take the UI thread), answering a day of
// sales, and the settings that send the application there.

#include "app/config/app_settings.h"
#include "app/utils/globals.h"
#include "support/sale_history_samples.h"
#include "support/test_backend.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QThread>

#include <algorithm>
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

// The day's sales of a busy shop as the sales report gives them: every minute or so from 07:00,
// every 17th cancelled, totals of 300 to 9 299 paid in cash, two lines each.
inline QByteArray dayOfSales(int count, const QDate& day)
{
    rec::Json sales = rec::Json::array();
    for (int i = 0; i < count; ++i) {
        const QDateTime at(day, QTime(7, 0).addSecs(i * 13 * 60 * 60 / std::max(1, count)));
        const double total = 300 + (i * 37) % 9000;
        sales.push_back(SaleSamples::sale(QStringLiteral("S-%1").arg(i), QString::number(10000000 + i),
                                          at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), total,
                                          i % 17 ? QStringLiteral("01") : QStringLiteral("02"), total));
    }
    return SaleSamples::report(sales);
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
    currentCountryCode = QStringLiteral("tg");
}

} // namespace bench
