// Windows: a named mutex in the user's session namespace; Windows closes it with the process.
#include "platform/instance_lock.h"

#include <QCryptographicHash>
#include <QLoggingCategory>

#include <windows.h>

namespace platform {
namespace {

class MutexInstanceLock final : public InstanceLock {
public:
    explicit MutexInstanceLock(HANDLE mutex) : m_mutex(mutex) {}
    ~MutexInstanceLock() override
    {
        if (m_mutex)
            CloseHandle(m_mutex);
    }

private:
    HANDLE m_mutex;
};

} // namespace

std::unique_ptr<InstanceLock> acquireInstanceLock(const QString& folder, const QString& name)
{
    // Mutex names cannot hold backslashes: the folder goes in as a digest.
    const QByteArray digest = QCryptographicHash::hash(QString(folder).replace(QLatin1Char('/'), QLatin1Char('\\')).toLower().toUtf8(),
                                                       QCryptographicHash::Sha256)
                                  .toHex()
                                  .left(32);
    const QString mutexName = QStringLiteral("Local\\") + name + QLatin1Char('-') + QString::fromLatin1(digest);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, reinterpret_cast<LPCWSTR>(mutexName.utf16()));
    if (!mutex) {
        qWarning("The instance lock cannot be made (error %lu); a second copy of the program is not prevented",
                 GetLastError());
        return std::make_unique<MutexInstanceLock>(nullptr);
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return nullptr;
    }
    return std::make_unique<MutexInstanceLock>(mutex);
}

} // namespace platform
