#include "platform/cloud_messaging.h"

namespace platform {
namespace {

class AbsentCloudMessaging final : public CloudMessaging {
public:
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
