#pragma once

// The process-wide values that many parts of the application share. Created at first use,
// they live as long as the process.

#include "app/utils/enums.h"
#include "app/utils/value_notifier.h"

#include <QString>
#include <QVariantMap>

#include <chrono>
#include <optional>
#include <vector>

// Session, set at start-up from the stored preferences (the signed-in record itself is
// SignedInSession's: signedInRecord(); the backend host's country is HostCountry's).
extern bool isFirstLaunch;
extern bool isAuth;

// Raised by any HTTP 401 and by the start router; lowered by sign-in and by the main screen.
BoolNotifier& unauthorized();

// Device.
extern DeviceType currentDeviceType;
extern std::optional<QVariantMap> currentDeviceInfo;

// Application version (the server's settings are ServerSettings').
extern QString installedVersion;
extern bool updateAvailable;

// Account and country, kept by the backend client.
extern bool isCountryDeployed;                    // the detected country has its own backend host

// ---- sales (backend client) ----------------------------------------------------------------
// How long sale creation, cash-in, pending-sale cancellation and edit and the cashier-desk list
// wait for their reply before they give up with their failure value (15 s).
extern std::chrono::milliseconds saleReplyTimeLimit;
