// Windows: the module loader, called directly (QLibrary is a QObject).
#include "platform/library_preload.h"

#include <windows.h>

namespace platform {

void preloadLibrary(const QString& path)
{
    // The module is never freed: it stays for the program's whole life.
    const std::wstring nativePath = QString(path).replace(QLatin1Char('/'), QLatin1Char('\\')).toStdWString();
    (void)LoadLibraryExW(nativePath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void releaseLoadTables()
{
}

} // namespace platform
