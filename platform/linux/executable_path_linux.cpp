// Linux: the kernel names the program's file at /proc/self/exe; the dynamic loader knows which
// file holds an address.
#include "platform/executable_path.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace platform {

QString executableDirectory()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

QString moduleDirectory(const void* address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath()).absolutePath();
}

} // namespace platform
