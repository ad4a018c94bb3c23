#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace platform {

// The options that identify the operator's cloud-messaging project. They are deployment
// settings (never in source); the API key among them is a secret: never logged.
struct CloudMessagingOptions {
    QString apiKey;
    QString appId;
    QString messagingSenderId;
    QString projectId;
    QString authDomain;
    QString storageBucket;
    QString measurementId;

    bool isEmpty() const { return apiKey.isEmpty() && appId.isEmpty() && projectId.isEmpty(); }
    bool operator==(const CloudMessagingOptions&) const = default;
};

// The cloud-messaging client of this installation: its core is initialised at start-up, and its
// registration token is sent with a sign-in so that the backend can notify this device. The
// token is a secret: never log it.
class CloudMessaging {
public:
    virtual ~CloudMessaging() = default;
    // False where this system has no messaging service at all: there is no token to ask for.
    virtual bool isPresent() const { return true; }
    // Initialises the messaging core with the project's options. Gives nothing on success, the
    // error text otherwise (never quoting the options); never waits on the network.
    virtual QCoro::Task<std::optional<QString>> initialize(CloudMessagingOptions options) = 0;
    // This installation's registration token; none when the service has none to give.
    // May throw std::exception when the service fails.
    virtual QCoro::Task<std::optional<QString>> registrationToken() = 0;
};

// The process-wide client. Desktop systems have no messaging service: by default the client
// answers as an absent service does: initialisation fails at once, with no token.
CloudMessaging& cloudMessaging();
// Replaces the process-wide client (a real service where one exists, tests).
void setCloudMessaging(std::unique_ptr<CloudMessaging> client);

} // namespace platform
