// Linux: a Unix stream socket in the temporary folder, named as Qt names its local sockets. It is
// made in a private folder and moved into place, so that no other user can reach it even for a
// moment.
#include "platform/instance_channel.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr qsizetype kLongestRequest = 1024;

// Listener and sender both build the path here, so they meet only when both see the same temporary
// folder.
QByteArray socketPath(const QString& name)
{
    return QFile::encodeName(QDir(QDir::tempPath()).filePath(name));
}

bool toAddress(const QByteArray& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    // The path must leave room for its closing zero byte, already there from the clearing above:
    // sun_path has 108 bytes on Linux, so 107 is the longest path accepted.
    if (path.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

QString failure(const char* step, int error)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(error)));
}

// Owns the listening descriptor and the socket file. Requests arrive through socket notifiers, so
// the thread that creates the listener must run an event loop.
class UnixSocketListener final : public InstanceChannelListener {
public:
    UnixSocketListener(int fd, QByteArray path, std::function<void(const QByteArray&)> onRequest)
        : m_fd(fd), m_path(std::move(path)), m_onRequest(std::move(onRequest)), m_accepting(fd, QSocketNotifier::Read)
    {
        QObject::connect(&m_accepting, &QSocketNotifier::activated, [this] { acceptAll(); });
    }

    ~UnixSocketListener() override
    {
        m_accepting.setEnabled(false);
        // Requests still incomplete at this point are dropped without reaching m_onRequest.
        for (auto& [fd, connection] : m_connections)
            ::close(fd);
        m_connections.clear();
        ::close(m_fd);
        ::unlink(m_path.constData());
    }

private:
    struct Connection {
        std::unique_ptr<QSocketNotifier> notifier;
        // A stream may deliver one request in several pieces; they gather here between calls of
        // readFrom.
        QByteArray received;
    };

    void acceptAll()
    {
        // One activation may stand for several waiting connections, so it accepts until accept4
        // fails. This relies on m_fd being non-blocking: otherwise the call after the last
        // connection would block the thread.
        for (;;) {
            const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                return;
            Connection& connection = m_connections[fd];
            connection.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
            QObject::connect(connection.notifier.get(), &QSocketNotifier::activated, [this, fd] { readFrom(fd); });
        }
    }

    // Reads what came; a whole line, or the peer having closed, ends the connection.
    void readFrom(int fd)
    {
        Connection& connection = m_connections[fd];
        char buffer[256];
        bool ended = false;
        for (;;) {
            const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
            if (count > 0) {
                connection.received.append(buffer, qsizetype(count));
                continue;
            }
            // Zero means that the peer closed. With EAGAIN or EINTR the connection stays open and
            // the notifier calls again when more can be read; other errors end it, and what came
            // so far still counts as the request.
            ended = count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
            break;
        }
        ended = ended || connection.received.contains('\n') || connection.received.size() > kLongestRequest;
        if (!ended)
            return;
        // Copied before the entry is erased, and cut to the limit: of 1030 bytes without a
        // newline, the first 1024 are passed on. A newline is passed on too.
        const QByteArray request = connection.received.left(kLongestRequest);
        // The notifier is inside its own signal: it goes once that has returned.
        connection.notifier->setEnabled(false);
        // release() takes the notifier out of the entry; otherwise the erase below would delete it
        // at once.
        connection.notifier.release()->deleteLater();
        // The entry goes before the descriptor is closed, since the kernel may give the same
        // number to the next connection. Closing also ends the sender's wait, before the request
        // is handled.
        m_connections.erase(fd);
        ::close(fd);
        if (!request.isEmpty())
            m_onRequest(request);
    }

    int m_fd;
    QByteArray m_path;
    std::function<void(const QByteArray&)> m_onRequest;
    QSocketNotifier m_accepting;
    std::map<int, Connection> m_connections;
};

// A socket bound at path, reachable by this user only; -1 with *error set when it cannot be.
int bindPrivately(const QByteArray& path, QString* error)
{
    // mkdtemp replaces the six X in this buffer and makes the folder with access for its owner
    // only.
    QByteArray folder = QFile::encodeName(QDir(QDir::tempPath()).filePath(QStringLiteral("merchant-XXXXXX")));
    if (!::mkdtemp(folder.data())) {
        *error = failure("cannot make a private folder", errno);
        return -1;
    }
    const QByteArray privatePath = folder + "/socket";
    sockaddr_un privateAddress;
    sockaddr_un address;
    // The private path can be the longer one: it adds 23 bytes to the temporary folder's path, so
    // a folder of 90 bytes gives 113 and fails even for a short name.
    if (!toAddress(privatePath, privateAddress) || !toAddress(path, address)) {
        ::rmdir(folder.constData());
        *error = QStringLiteral("the socket's path is too long");
        return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // errno is saved at the failing step, because the clean-up calls below may overwrite it.
    int fault = 0;
    const char* step = nullptr;
    // Each step runs only if those before it worked. The rename comes last, so the public name
    // appears only once the socket is restricted and listening.
    if (fd < 0) {
        fault = errno, step = "cannot make a socket";
    } else if (::bind(fd, reinterpret_cast<const sockaddr*>(&privateAddress), sizeof privateAddress) != 0) {
        fault = errno, step = "cannot bind";
    } else if (::chmod(privatePath.constData(), S_IRUSR | S_IWUSR) != 0) {
        fault = errno, step = "cannot restrict the socket";
    } else if (::listen(fd, 8) != 0) {
        fault = errno, step = "cannot listen";
    } else if (::rename(privatePath.constData(), path.constData()) != 0) {
        fault = errno, step = "cannot put the socket in place";
    }
    ::unlink(privatePath.constData());
    ::rmdir(folder.constData());
    // No failed step: the rename has moved the socket away, so the unlink above found nothing and
    // the socket stays at its public path.
    if (!step)
        return fd;
    if (fd >= 0)
        ::close(fd);
    *error = failure(step, fault);
    return -1;
}

} // namespace

std::unique_ptr<InstanceChannelListener> listenOnInstanceChannel(const QString& name,
                                                                 std::function<void(const QByteArray& request)> onRequest,
                                                                 QString* error)
{
    const QByteArray path = socketPath(name);
    // Whoever calls holds the instance lock: a socket of that name was left by a crashed copy.
    ::unlink(path.constData());
    const int fd = bindPrivately(path, error);
    if (fd < 0)
        return nullptr;
    // From here the listener owns the descriptor and removes the socket file when destroyed.
    return std::make_unique<UnixSocketListener>(fd, path, std::move(onRequest));
}

// The request should end with a newline, as none is added here: without it, the listener goes on
// waiting for more of a short request and the poll below lasts its full timeoutMs.
bool sendOnInstanceChannel(const QString& name, const QByteArray& request, int timeoutMs)
{
    sockaddr_un address;
    if (!toAddress(socketPath(name), address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool sent = false;
    // Fails when there is no socket file, and also when the file is left from a copy that no
    // longer runs.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        // MSG_NOSIGNAL turns a connection closed by the peer into an error result; without it
        // SIGPIPE would by default end the process. A partial send counts as not sent.
        sent = ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == ssize_t(request.size());
        // The running copy closes the connection once it has read the request.
        pollfd closed{fd, POLLIN, 0};
        if (sent)
            (void)::poll(&closed, 1, timeoutMs);
    }
    ::close(fd);
    return sent;
}

} // namespace platform
