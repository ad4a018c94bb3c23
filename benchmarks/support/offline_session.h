#pragma once

#include "platform/host_lookup.h"
#include "platform/network_connections.h"

namespace bench {

// A computer without a network: no upload starts, the connectivity holder stays offline.
class NoNetwork : public platform::NetworkConnections, public platform::HostLookup {
public:
    QList<platform::ConnectionKind> current() const override { return {platform::ConnectionKind::none}; }
    QCoro::Task<bool> resolves(QString, std::chrono::milliseconds) override { co_return false; }
};

// The backend's host of this run answers nowhere: a loopback port nothing listens on, so that
// every request fails at once.
void backendOnAClosedPort();

// A seller of a register in automatic mode, without the print right, signed in.
void signInWithoutPrinting();
// The same seller with the print right: a receipt follows each sale (and, with no printer set up,
// the printer set-up is offered).
void signInWithPrinting();

} // namespace bench
