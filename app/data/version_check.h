#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

// Refreshes the server settings, the Windows version among them (none when the request fails).
using SettingsRefresh = std::function<QCoro::Task<>()>;

// Whether the server's version is newer than the installed one, comparing the dot-separated
// parts from the left as whole numbers (a part that is not one counts as 0); when every shared
// part is equal, the longer version is the newer.
bool isNewerVersion(const QString& serverVersion, const QString& installed);

// Refreshes the settings, fills installedVersion from the application's version when it is
// empty, and sets updateAvailable when the server settings name a newer Windows version. Never fails.
QCoro::Task<> checkVersion(SettingsRefresh refreshSettings = {});
