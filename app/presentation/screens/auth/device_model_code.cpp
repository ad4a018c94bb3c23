#include "app/presentation/screens/auth/device_model_code.h"

namespace {

// An entry counts as present when it holds a non-empty text: the platform layer gives the empty
// text for what the OS does not tell.
std::optional<QString> presentEntry(const QVariantMap& info, const char* key)
{
    const QString value = info.value(QLatin1String(key)).toString();
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

} // namespace

QString deviceModelCode(const std::optional<QVariantMap>& deviceInfo)
{
    if (!deviceInfo)
        return QStringLiteral("windows");
    // "name" stands in for "deviceName" only when that is absent, which its place in the order gives.
    for (const char* key : {"model", "computerName", "deviceName", "name", "productName", "manufacturer"})
        if (const auto value = presentEntry(*deviceInfo, key))
            return *value;
    return QStringLiteral("windows");
}
