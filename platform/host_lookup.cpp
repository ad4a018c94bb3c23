#include "platform/host_lookup.h"

#include <QHostInfo>
#include <QObject>

#include <qcoro/qcorosignal.h>

namespace platform {

namespace {

class LookupWaiter : public QObject {
    Q_OBJECT
signals:
    void finished(bool resolved);
};

class SystemHostLookup : public HostLookup {
public:
    QCoro::Task<bool> resolves(QString host, std::chrono::milliseconds limit) override
    {
        auto* waiter = new LookupWaiter;
        const int id = QHostInfo::lookupHost(host, waiter, [waiter](const QHostInfo& info) {
            const QList<QHostAddress> addresses = info.addresses();
            emit waiter->finished(info.error() == QHostInfo::NoError && !addresses.isEmpty()
                                  && !addresses.first().toString().isEmpty());
        });
        const std::optional<bool> resolved = co_await qCoro(waiter, &LookupWaiter::finished, limit);
        if (!resolved)
            QHostInfo::abortHostLookup(id);
        waiter->deleteLater();
        co_return resolved.value_or(false);
    }
};

} // namespace

HostLookup& HostLookup::system()
{
    static SystemHostLookup lookup;
    return lookup;
}

} // namespace platform

#include "host_lookup.moc"
