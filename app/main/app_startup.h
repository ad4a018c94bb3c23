#pragma once

#include "app/main/app_services.h"
#include "app/main/memory_settings.h"
#include "app/utils/clock.h"

#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class AppHost;
class RootView;

// What the start-up sequence works with. standard() gives the program's own; tests replace
// parts (a clock they drive, a slow preference store).
struct StartupEnvironment {
    Clock* clock = &Clock::system();
    // Reads one preference (the preference store).
    std::function<QCoro::Task<QVariant>(const QString& key)> readPreference;
    // Initialises the cloud-messaging core; gives the error text on failure.
    std::function<QCoro::Task<std::optional<QString>>()> initializeCloudMessaging;
    // Whether this system has a cloud-messaging service at all (unset: assumed so). Where it has
    // none, that is said once at info level and nothing is initialised.
    std::function<bool()> cloudMessagingPresent;
    // Switches the console to UTF-8; gives the error text on failure.
    std::function<std::optional<QString>()> setConsoleUtf8;
    AppServices services;
    AppHost* host = nullptr;

    static StartupEnvironment standard(AppHost* host);
};

inline constexpr std::chrono::milliseconds kCloudMessagingTimeLimit{12000};
inline constexpr std::chrono::milliseconds kStartupPreferencesTimeLimit{8000};

// The application's start-up: prepares the process, restores the session and the start-up
// flags from the preference store (at most 8 s), registers the application-wide holders and
// gives the root view, ready to be shown. Nothing is shown before it ends.
QCoro::Task<RootView*> runStartup(StartupEnvironment environment);
