#pragma once

#include "platform/cloud_messaging.h"

#include <QString>

// The cloud-messaging options of this deployment, from the "cloudMessaging" object of the
// deployment settings file: the file named by the environment variable MERCHANT_SETTINGS, else
// "settings.json" in the application's data folder. No options live in source; a missing or
// unreadable file gives empty options (and initialisation then fails at once).
platform::CloudMessagingOptions loadCloudMessagingOptions(const QString& dataDirectory);
