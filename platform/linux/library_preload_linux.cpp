// Linux: the dynamic loader, called directly (QLibrary is a QObject).
#include "platform/library_preload.h"

#include <dlfcn.h>

namespace platform {

void preloadLibrary(const QString& path)
{
    // The handle is never closed: the library stays for the program's whole life.
    (void)dlopen(path.toLocal8Bit().constData(), RTLD_LAZY);
}

} // namespace platform
