// No cloud-messaging SDK is linked into this build, on any system: initialisation fails at once
// with a reason that tells a missing configuration from a missing SDK.
#include "platform/cloud_messaging.h"

namespace platform {

QCoro::Task<std::optional<QString>> initializeCloudMessaging(CloudMessagingOptions options)
{
    if (options.isEmpty())
        co_return QStringLiteral("[core/no-options] no cloud-messaging options are configured");
    if (options.apiKey.isEmpty() || options.appId.isEmpty() || options.projectId.isEmpty())
        co_return QStringLiteral("[core/invalid-options] the cloud-messaging options need an API key, an app id and a project id");
    co_return QStringLiteral("[core/not-available] this build carries no cloud-messaging SDK");
}

} // namespace platform
