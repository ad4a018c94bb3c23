/*
 * Decides whether the server offers a newer version than the installed one and leaves the result
 * in the global updateAvailable. Settings are refreshed first, because the comparison reads the
 * version they hold.
 */
#include "app/data/version_check.h"

#include "app/data/server_settings.h"
#include "app/utils/app_log.h"
#include "app/utils/globals.h"

#include <QCoreApplication>
#include <QStringList>

#include <exception>

namespace {

// A part that is no number counts as 0.
qint64 versionPart(const QString& part)
{
    bool ok = false;
    const qint64 value = part.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

} // namespace

// Compares part by part as numbers, so 1.0.10 is newer than 1.0.9. When the shared parts are equal
// the longer version wins: 1.0.0 is newer than 1.0.
bool isNewerVersion(const QString& serverVersion, const QString& installed)
{
    const QStringList server = serverVersion.split(QLatin1Char('.'));
    const QStringList local = installed.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < server.size() || i < local.size(); ++i) {
        if (i >= local.size())
            return true;
        if (i >= server.size())
            return false;
        const qint64 s = versionPart(server[i]);
        const qint64 l = versionPart(local[i]);
        if (l != s)
            return l < s;
    }
    return false;
}

QCoro::Task<> checkVersion(SettingsRefresh refreshSettings)
{
    if (refreshSettings) {
        try {
            co_await refreshSettings();
        } catch (const std::exception& error) {
            // The settings request reports its own failures; a throw still means "no version".
            qCWarning(appLog) << "Error while checking app version:" << error.what();
            // Otherwise a version from an earlier refresh would be compared below.
            ServerSettings::instance().forgetWindowsVersion();
        }
    }
    if (installedVersion.isEmpty()) {
        // The version name: the application's version without its build number ("1.0.5+18").
        const QString version = QCoreApplication::applicationVersion();
        // Without a "+", indexOf gives -1 and left(-1) returns the whole string.
        installedVersion = version.left(version.indexOf(QLatin1Char('+')));
    }
    updateAvailable = false;
    const std::optional<QString>& serverVersion = ServerSettings::instance().windowsVersion();
    if (serverVersion && !serverVersion->isEmpty())
        updateAvailable = isNewerVersion(*serverVersion, installedVersion);
}
