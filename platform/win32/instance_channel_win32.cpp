// Windows: a local socket of Qt Network (a named pipe), for this user only.
#include "platform/instance_channel.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace platform {
namespace {

class LocalServerListener final : public InstanceChannelListener {
public:
    // The callback is declared before the server, so it outlives the server and the sockets that
    // the server owns.
    explicit LocalServerListener(std::function<void(const QByteArray&)> onRequest) : m_onRequest(std::move(onRequest))
    {
        QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this] {
            // One signal can stand for several waiting connections, so the queue is drained until
            // it gives null.
            while (QLocalSocket* socket = m_server.nextPendingConnection()) {
                // A pending socket is a child of the server; without this it would stay until the
                // server goes.
                QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                    m_onRequest(socket->readAll());
                    // Closing from this side is what ends waitForDisconnected in
                    // sendOnInstanceChannel.
                    socket->disconnectFromServer();
                });
            }
        });
    }

    bool listen(const QString& name, QString* error)
    {
        QLocalServer::removeServer(name);
        // The access option takes effect when listening starts, so it must be set before listen.
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        if (m_server.listen(name))
            return true;
        *error = m_server.errorString();
        return false;
    }

private:
    std::function<void(const QByteArray&)> m_onRequest;
    QLocalServer m_server;
};

} // namespace

std::unique_ptr<InstanceChannelListener> listenOnInstanceChannel(const QString& name,
                                                                 std::function<void(const QByteArray& request)> onRequest,
                                                                 QString* error)
{
    auto listener = std::make_unique<LocalServerListener>(std::move(onRequest));
    if (!listener->listen(name, error))
        return nullptr;
    return listener;
}

bool sendOnInstanceChannel(const QString& name, const QByteArray& request, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(request);
    // The result is fixed here: a timeout in the last wait does not change it. The three waits
    // each get the full time, so 500 ms can become 1500.
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.waitForDisconnected(timeoutMs);
    return sent;
}

} // namespace platform
