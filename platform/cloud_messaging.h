#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace platform {

// The options that identify the operator's cloud-messaging project. They are deployment
// settings (never in source); the API key among them is a secret.
struct CloudMessagingOptions {
    QString apiKey;
    QString appId;
    QString messagingSenderId;
    QString projectId;
    QString authDomain;
    QString storageBucket;
    QString measurementId;

    bool isEmpty() const { return apiKey.isEmpty() && appId.isEmpty() && projectId.isEmpty(); }
};

// Initialises the cloud-messaging core for the application. Gives nothing on success, the
// error text otherwise; never throws and never waits on the network. The error never quotes
// the options.
QCoro::Task<std::optional<QString>> initializeCloudMessaging(CloudMessagingOptions options);

} // namespace platform
