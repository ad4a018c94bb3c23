#include "host/running_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

const QByteArray kShowRequest = "show\n";
constexpr int kAskTimeoutMs = 3000;

// The local socket of the instance of `folder`: one per settings folder, so per user.
QString serverName(const QString& folder)
{
    const QByteArray digest =
        QCryptographicHash::hash(QDir::cleanPath(QDir(folder).absolutePath()).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("merchant-") + QString::fromLatin1(digest.toHex().left(24));
}

} // namespace

QString RunningInstance::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

std::unique_ptr<RunningInstance> RunningInstance::claim(const QString& folder)
{
    std::unique_ptr<platform::InstanceLock> lock = platform::acquireInstanceLock(folder, QStringLiteral("instance"));
    if (!lock)
        return nullptr;
    return std::unique_ptr<RunningInstance>(new RunningInstance(std::move(lock), serverName(folder)));
}

RunningInstance::RunningInstance(std::unique_ptr<platform::InstanceLock> lock, const QString& name)
    : m_lock(std::move(lock))
{
    // Holding the lock, a socket of that name can only be left over from a crashed instance.
    QLocalServer::removeServer(name);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(name))
        qWarning("A later start cannot bring this window to the front: %s", qUtf8Printable(m_server.errorString()));
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(kShowRequest.trimmed()))
                    emit showRequested();
                socket->disconnectFromServer();
            });
        }
    });
}

bool RunningInstance::askToShow(const QString& folder)
{
    QLocalSocket socket;
    socket.connectToServer(serverName(folder));
    if (!socket.waitForConnected(kAskTimeoutMs))
        return false;
    socket.write(kShowRequest);
    const bool sent = socket.waitForBytesWritten(kAskTimeoutMs);
    socket.waitForDisconnected(kAskTimeoutMs);
    return sent;
}
