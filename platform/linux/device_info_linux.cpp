/*
 * Describes the device from two sources: maker and model come from the DMI files in sysfs, host
 * name and system from QSysInfo.
 */
#include "platform/device_info.h"

#include <QFile>
#include <QSysInfo>

namespace platform {

namespace {

QString dmiValue(const char* name)
{
    QFile file(QStringLiteral("/sys/class/dmi/id/") + QLatin1String(name));
    // Machines without DMI have no such file; the entry is then empty.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The kernel ends each value with a newline, which trimmed() removes.
    return QString::fromUtf8(file.readAll()).trimmed();
}

} // namespace

QVariantMap readDeviceInfo()
{
    return {{QStringLiteral("brand"), dmiValue("sys_vendor")},
            {QStringLiteral("model"), dmiValue("product_name")},
            {QStringLiteral("name"), QSysInfo::machineHostName()},
            {QStringLiteral("os"), QSysInfo::prettyProductName()},
            {QStringLiteral("osVersion"), QSysInfo::productVersion()}};
}

} // namespace platform
