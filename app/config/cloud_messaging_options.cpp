/*
 * Reads the deployment's messaging options from one JSON file, with the environment variable
 * taking priority over the data folder.
 */
#include "app/config/cloud_messaging_options.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

platform::CloudMessagingOptions loadCloudMessagingOptions(const QString& dataDirectory)
{
    QString path = qEnvironmentVariable("MERCHANT_SETTINGS");
    if (path.isEmpty() && !dataDirectory.isEmpty())
        path = QDir(dataDirectory).filePath(QStringLiteral("settings.json"));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    // Malformed JSON, or a "cloudMessaging" value that is no object, gives an empty object, so
    // each lookup below returns an empty string.
    const QJsonObject options = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("cloudMessaging")).toObject();
    auto text = [&options](const char* key) { return options.value(QLatin1String(key)).toString(); };
    // Filled by position, so the order must follow CloudMessagingOptions.
    return {text("apiKey"), text("appId"), text("messagingSenderId"), text("projectId"),
            text("authDomain"), text("storageBucket"), text("measurementId")};
}
