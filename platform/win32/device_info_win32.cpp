/*
 * Describes the computer as a map of strings, with maker and model from the registry's BIOS key
 * and the rest from Qt.
 */
#include "platform/device_info.h"

#include <QSettings>
#include <QSysInfo>

namespace platform {

QVariantMap readDeviceInfo()
{
    const QSettings bios(QStringLiteral("HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\BIOS"),
                         QSettings::NativeFormat);
    // A registry value that is missing becomes an empty string, so all five keys are present.
    return {{QStringLiteral("brand"), bios.value(QStringLiteral("SystemManufacturer")).toString().trimmed()},
            {QStringLiteral("model"), bios.value(QStringLiteral("SystemProductName")).toString().trimmed()},
            {QStringLiteral("name"), QSysInfo::machineHostName()},
            {QStringLiteral("os"), QSysInfo::prettyProductName()},
            {QStringLiteral("osVersion"), QSysInfo::productVersion()}};
}

} // namespace platform
