#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace platform {

// The cloud-messaging client of this installation. Only its registration token is used (sent
// with a sign-in so that the backend can notify this device). The token is a secret: never log it.
class CloudMessaging {
public:
    virtual ~CloudMessaging() = default;
    // This installation's registration token; none when the service has none to give.
    // May throw std::exception when the service fails.
    virtual QCoro::Task<std::optional<QString>> registrationToken() = 0;
};

// The process-wide client. Desktop systems have no messaging service: by default the client
// answers as an absent service does, with no token.
CloudMessaging& cloudMessaging();
// Replaces the process-wide client (a real service where one exists, tests).
void setCloudMessaging(std::unique_ptr<CloudMessaging> client);

} // namespace platform
