#include "app/utils/globals.h"

bool isFirstLaunch = true;
bool isAuth = false;

BoolNotifier& unauthorized()
{
    static BoolNotifier* notifier = new BoolNotifier(false); // never freed: lives as long as the process
    return *notifier;
}

DeviceType currentDeviceType = DeviceType::generic;
std::optional<QVariantMap> currentDeviceInfo;

QString installedVersion;
bool updateAvailable = false;

bool isCountryDeployed = false;

// ---- sales (backend client) ----------------------------------------------------------------
std::chrono::milliseconds saleReplyTimeLimit{15000};
