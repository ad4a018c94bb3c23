/*
 * Pairs a lock, which decides who is the first copy, with a local channel, which carries the
 * request to come to the front. Both are tied to the same folder: claim() takes the lock and then
 * listens, while askToShow() derives the same channel name and sends to it.
 */
#include "host/running_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

namespace {

const QByteArray kShowRequest = "show\n";
constexpr int kAskTimeoutMs = 3000;

// The local socket of the instance of `folder`: one per settings folder, so per user.
QString serverName(const QString& folder)
{
    // The path is made absolute and cleaned first, so different spellings such as "a/../b" and "b"
    // give one name. Keeping 24 of the 64 hex digits makes a name of 33 characters with the
    // prefix.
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
    QString error;
    m_channel = platform::listenOnInstanceChannel(
        name,
        [this](const QByteArray& request) {
            // Matches "show" without its newline, anywhere in the request.
            if (request.contains(kShowRequest.trimmed()))
                emit showRequested();
        },
        &error);
    // Only a warning: the lock is still held, so this copy runs on as the single instance.
    if (!m_channel)
        qWarning("A later start cannot bring this window to the front: %s", qUtf8Printable(error));
}

bool RunningInstance::askToShow(const QString& folder)
{
    return platform::sendOnInstanceChannel(serverName(folder), kShowRequest, kAskTimeoutMs);
}
