/*
 * Locates the application library in the data folder beside the program and makes its entry
 * function callable. preload() and load() build the same path from the folder and fileName(), so
 * the file mapped on the worker is the one QLibrary then opens. entry() is usable only after
 * load() has returned true.
 */
#include "host/app_library.h"

#include "platform/executable_path.h"
#include "platform/library_preload.h"

#include <QDir>
#include <QFileInfo>

QString AppLibrary::defaultDirectory()
{
    return QDir(platform::executableDirectory()).filePath(QStringLiteral("data"));
}

QString AppLibrary::fileName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("app.dll");
#else
    return QStringLiteral("app.so");
#endif
}

// The path is built on the calling thread and captured by value, so the worker does not depend on
// the caller's string.
std::thread AppLibrary::preload(const QString& directory)
{
    // No QLibrary here: it is a QObject, and the first thread that makes one before the Qt
    // application exists becomes Qt's main thread.
    return std::thread([path = QDir(directory).filePath(fileName())] { platform::preloadLibrary(path); });
}

bool AppLibrary::load(const QString& directory)
{
    const QString path = QDir(directory).filePath(fileName());
    // Checked first so that a missing file gets its own message instead of the loader's general
    // one.
    if (!QFileInfo::exists(path)) {
        m_error = QStringLiteral("the application library %1 is missing").arg(QDir::toNativeSeparators(path));
        return false;
    }
    m_library.setFileName(path);
    if (!m_library.load()) {
        m_error = QStringLiteral("the application library %1 cannot be loaded: %2")
                      .arg(QDir::toNativeSeparators(path), m_library.errorString());
        return false;
    }
    m_entry = reinterpret_cast<MerchantAppMainFunction>(m_library.resolve(kMerchantAppMainSymbol));
    if (!m_entry) {
        m_error = QStringLiteral("the application library %1 has no entry %2")
                      .arg(QDir::toNativeSeparators(path), QString::fromLatin1(kMerchantAppMainSymbol));
        return false;
    }
    platform::releaseLoadTables();
    return true;
}
