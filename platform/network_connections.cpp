#include "platform/network_connections.h"

#include <QNetworkInformation>
#include <QNetworkInterface>

namespace platform {

namespace {

ConnectionKind kindOf(QNetworkInterface::InterfaceType type)
{
    switch (type) {
    case QNetworkInterface::Wifi: return ConnectionKind::wifi;
    case QNetworkInterface::Ethernet: return ConnectionKind::ethernet;
    case QNetworkInterface::Ppp:
    case QNetworkInterface::Phonet:
    case QNetworkInterface::Ieee80216: return ConnectionKind::mobile;
    default: return ConnectionKind::other;
    }
}

// Interfaces that are up, running, not the loopback and hold an address count as connections.
// Changes are announced through the OS network-information backend when one loads; without it
// the holders' own periodic probes still notice them.
class InterfaceConnections : public NetworkConnections {
public:
    InterfaceConnections()
    {
        if (QNetworkInformation::loadDefaultBackend()) {
            QNetworkInformation* info = QNetworkInformation::instance();
            connect(info, &QNetworkInformation::reachabilityChanged, this, [this] { emit changed(current()); });
        }
    }

    QList<ConnectionKind> current() const override
    {
        QList<ConnectionKind> kinds;
        for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
            const auto flags = iface.flags();
            if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
                || flags.testFlag(QNetworkInterface::IsLoopBack) || iface.addressEntries().isEmpty())
                continue;
            const ConnectionKind kind = kindOf(iface.type());
            if (!kinds.contains(kind))
                kinds << kind;
        }
        if (kinds.isEmpty())
            kinds << ConnectionKind::none;
        return kinds;
    }
};

} // namespace

NetworkConnections& NetworkConnections::system()
{
    static auto* connections = new InterfaceConnections; // never freed: shared for the whole run
    return *connections;
}

} // namespace platform
