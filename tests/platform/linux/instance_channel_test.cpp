// The channel from a later start to the running copy: a Unix socket that only this user can
// reach, taken over when a crashed copy left it behind.
#include "platform/instance_channel.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString uniqueName()
{
    return QStringLiteral("merchant-test-") + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

QString socketFile(const QString& name)
{
    return QDir(QDir::tempPath()).filePath(name);
}

// A socket file bound and closed, as a killed copy leaves it.
void leaveStaleSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

} // namespace

TEST(InstanceChannelTest, ARequestReachesTheListenerThroughASocketOfThisUserOnly)
{
    const QString name = uniqueName();
    leaveStaleSocket(socketFile(name));
    QList<QByteArray> received;
    QString error;
    auto listener = platform::listenOnInstanceChannel(name, [&](const QByteArray& request) { received.append(request); }, &error);
    ASSERT_NE(listener, nullptr) << error.toStdString();

    struct stat status{};
    ASSERT_EQ(::stat(QFile::encodeName(socketFile(name)).constData(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // The sender waits for the listener to have read, so it runs beside the event loop here.
    bool sent = false;
    std::thread sender([&] { sent = platform::sendOnInstanceChannel(name, "show\n", 3000); });
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
    sender.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(received, QList<QByteArray>{"show\n"});

    listener.reset();
    EXPECT_FALSE(QFileInfo::exists(socketFile(name)));
    EXPECT_FALSE(platform::sendOnInstanceChannel(name, "show\n", 3000));
}
