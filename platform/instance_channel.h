#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// A channel from later starts of the program to the one running: the running copy listens
// under a name, a later start sends it one short request. Linux: a Unix socket (no Qt Network,
// which would otherwise load with the program and delay its first frame); Windows: a local
// socket of Qt Network.
namespace platform {

class InstanceChannelListener {
public:
    virtual ~InstanceChannelListener() = default;
};

// Listens under `name`, reachable by this user only; each request received goes to onRequest on
// the calling (UI) thread. Null with *error set when it cannot listen. A channel of that name left
// over by a crashed copy is taken over: the caller holds the instance lock.
std::unique_ptr<InstanceChannelListener> listenOnInstanceChannel(const QString& name,
                                                                 std::function<void(const QByteArray& request)> onRequest,
                                                                 QString* error);

// Sends request to the copy listening under `name` and waits, at most timeoutMs, for it to have
// read it. False when no copy listens or it does not read the request in time.
bool sendOnInstanceChannel(const QString& name, const QByteArray& request, int timeoutMs);

} // namespace platform
