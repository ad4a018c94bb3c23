// Linux: the kernel names the program's file at /proc/self/exe.
#include "platform/executable_path.h"

#include <QFileInfo>

namespace platform {

QString executableDirectory()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

} // namespace platform
