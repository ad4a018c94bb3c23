// Linux: an advisory flock on a file of the settings folder; the kernel drops it with the
// process's last descriptor, so a killed process leaves no lock behind.
#include "platform/instance_lock.h"

#include "platform/private_folder.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {
namespace {

class FlockInstanceLock final : public InstanceLock {
public:
    explicit FlockInstanceLock(int fd) : m_fd(fd) {}
    ~FlockInstanceLock() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    int m_fd;
};

} // namespace

std::unique_ptr<InstanceLock> acquireInstanceLock(const QString& folder, const QString& name)
{
    makePrivateFolder(folder);
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(name + QStringLiteral(".lock")));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        qWarning("The instance lock %s cannot be made (%s); a second copy of the program is not prevented",
                 path.constData(), std::strerror(errno));
        return std::make_unique<FlockInstanceLock>(-1);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return nullptr;
        qWarning("The instance lock %s cannot be taken (%s); a second copy of the program is not prevented",
                 path.constData(), std::strerror(error));
        return std::make_unique<FlockInstanceLock>(-1);
    }
    return std::make_unique<FlockInstanceLock>(fd);
}

} // namespace platform
