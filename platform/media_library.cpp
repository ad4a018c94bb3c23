// Loads the media library beside the library (or program) this code is part of, once.
#include "platform/media_library.h"

#include "platform/executable_path.h"

#include <QLibrary>
#include <QtDebug>

namespace platform {

// Opens the library at path and asks its entry function for the facilities. Each failure ends in a
// logged warning and nullptr.
const MediaFacilities* loadMediaLibrary(const QString& path)
{
    QLibrary library(path); // stays loaded: the library is never unloaded
    if (!library.load()) {
        qWarning().noquote() << QStringLiteral("[MEDIA] the media library cannot be loaded, so there is no sound and no camera: %1")
                                    .arg(library.errorString());
        return nullptr;
    }
    // resolve() gives null when the symbol is absent, so a foreign library and a refused interface
    // version both reach the second warning.
    const auto entry = reinterpret_cast<MediaEntryFunction>(library.resolve(mediaEntryName));
    const MediaFacilities* facilities = entry ? entry(mediaInterfaceVersion) : nullptr;
    if (!facilities)
        qWarning().noquote() << QStringLiteral("[MEDIA] %1 is not a media library of this version, so there is no sound and no camera")
                                    .arg(path);
    return facilities;
}

QString mediaLibraryPath()
{
#if defined(Q_OS_WIN)
    const QString fileName = QStringLiteral("media.dll");
#else
    const QString fileName = QStringLiteral("media.so");
#endif
    // Only its address matters: it lies in the module this code is linked into, which may not be
    // the program's.
    static const char inThisFile = 0;
    return moduleDirectory(&inThisFile) + QLatin1Char('/') + fileName;
}

const MediaFacilities* mediaFacilities()
{
    // Initialised once, so a failed load is remembered too and not tried again.
    static const MediaFacilities* const loaded = loadMediaLibrary(mediaLibraryPath());
    return loaded;
}

} // namespace platform
