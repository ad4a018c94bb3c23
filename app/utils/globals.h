#pragma once

// The process-wide values that many parts of the application share. Created at first use,
// they live as long as the process.

#include "app/data/models/auth/result_model.h"
#include "app/utils/enums.h"
#include "app/utils/value_notifier.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// Session, set at start-up and on sign-in.
extern bool isFirstLaunch;
extern bool isAuth;
extern std::optional<ResultModel> currentAuth; // the signed-in session, none when signed out
extern QString currentAccountId;
extern QString currentCountryCode; // lower-case code that selects the backend host

// Raised by any HTTP 401 and by the start router; lowered by sign-in and by the main screen.
BoolNotifier& unauthorized();

// Device.
extern DeviceType currentDeviceType;
extern std::optional<QVariantMap> currentDeviceInfo;

// Application version and server settings.
extern QString installedVersion;
extern bool updateAvailable;
extern std::optional<QString> windowsVersion;
extern std::optional<QString> windowsVersionLink;
extern std::optional<QString> showDeliveryDriverNumberOnOrder;
