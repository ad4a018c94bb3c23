#pragma once

#include "platform/installer.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>

// Downloads the Windows installer of a newer version, checks its code signature and starts it.
// The file is written into a private folder made for this download, under the link's own file
// name only when that is a plain name ending in .exe or .msi (else a fixed name), so that no
// link can write anywhere else. A file whose signature is not the publisher's is deleted and
// never started.
class WindowsUpdateInstaller {
public:
    // The OS facilities the installer goes through (tests give their own).
    struct Platform {
        std::function<platform::SignatureVerdict(const QString& path, const QString& publisher)> verify;
        std::function<bool(const QString& path)> start;
    };
    static Platform system();

    static inline const QString kFallbackName = QStringLiteral("merchant_update.exe");
    static inline const QString kFallbackMsiName = QStringLiteral("merchant_update.msi");

    explicit WindowsUpdateInstaller(Platform platform = system());

    // The name the installer is saved under: the link's last path segment when it is a plain
    // file name (letters, digits, '.', '_', '-', ' '; no "..") ending in .exe or .msi, in any
    // letter case; otherwise "merchant_update.exe" ("merchant_update.msi" for a segment that
    // ends in .msi).
    static QString installerFileName(const QUrl& link);

    // Downloads link (https only), writes the file, verifies it against the configured
    // publisher and starts it. True once the installer has been started; false on any failure
    // (bad link, network error, status other than 200, empty body, file error, failed
    // verification, start error), each logged with its reason.
    QCoro::Task<bool> downloadAndStart(QString link);

    // The file written by the last download (empty before one was written).
    QString lastFilePath() const { return m_lastFilePath; }

private:
    Platform m_platform;
    QString m_lastFilePath;
};
