#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The device model code sent when a terminal is enrolled: the first present entry of the device
// information among "model", "computerName", "deviceName" (or "name" without it), "productName"
// and "manufacturer"; "windows" when none is present or the information is not read yet. An
// empty text counts as absent (the platform layer's answer for what the OS does not tell).
QString deviceModelCode(const std::optional<QVariantMap>& deviceInfo);
