#pragma once

#include "app/main/app_entry.h"

#include <QLibrary>
#include <QString>

// The application library, loaded at run time from the host's data folder. The host links
// nothing of it: it finds the entry function by name.
class AppLibrary {
public:
    // "data" beside the program file, whatever the working folder.
    static QString defaultDirectory();
    // The library's file name in that folder.
    static QString fileName();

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
