#include "platform/cloud_messaging.h"

namespace platform {
namespace {

// No cloud-messaging SDK is linked into this build, on any system. Initialisation fails at once
// with a reason that tells a missing configuration from a missing SDK.
class AbsentCloudMessaging final : public CloudMessaging {
public:
    bool isPresent() const override { return false; }

    QCoro::Task<std::optional<QString>> initialize(CloudMessagingOptions options) override
    {
        if (options.isEmpty())
            co_return QStringLiteral("[core/no-options] no cloud-messaging options are configured");
        if (options.apiKey.isEmpty() || options.appId.isEmpty() || options.projectId.isEmpty())
            co_return QStringLiteral("[core/invalid-options] the cloud-messaging options need an API key, an app id and a project id");
        co_return QStringLiteral("[core/not-available] this build carries no cloud-messaging SDK");
    }

    QCoro::Task<std::optional<QString>> registrationToken() override { co_return std::nullopt; }
};

std::unique_ptr<CloudMessaging>& client()
{
    static std::unique_ptr<CloudMessaging> instance = std::make_unique<AbsentCloudMessaging>();
    return instance;
}

} // namespace

CloudMessaging& cloudMessaging()
{
    return *client();
}

void setCloudMessaging(std::unique_ptr<CloudMessaging> replacement)
{
    client() = replacement ? std::move(replacement) : std::make_unique<AbsentCloudMessaging>();
}

} // namespace platform
