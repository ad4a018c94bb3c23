#pragma once

#include "app/main/app_entry.h"

#include <QLibrary>
#include <QString>

#include <thread>

// The application library, loaded at run time from the host's data folder. The host links
// nothing of it: it finds the entry function by name.
class AppLibrary {
public:
    // "data" beside the program file, whatever the working folder (known before the Qt
    // application exists).
    static QString defaultDirectory();
    // The library's file name in that folder.
    static QString fileName();

    // Maps the library (and the libraries it needs) on a worker thread while the main thread
    // creates the Qt application; load() then finds it ready. The worker touches no Qt object,
    // so the main thread stays Qt's main thread whichever gets there first; the library's static
    // initialisers, which run on the worker, must touch none either (the host tests check it).
    // Failures are left for load() to report. The returned thread must be joined before load().
    static std::thread preload(const QString& directory);

    // Loads the library from directory and looks up its entry. False with errorString() set
    // when the file is missing, cannot be loaded or has no entry.
    bool load(const QString& directory);
    MerchantAppMainFunction entry() const { return m_entry; }
    QString errorString() const { return m_error; }

private:
    QLibrary m_library;
    MerchantAppMainFunction m_entry = nullptr;
    QString m_error;
};
