/*
 * Works out the terminal family from the brand in the device information and keeps it in the
 * process-wide globals. isPosDevice and isLandiDevice only read that global, which starts as
 * generic, so refreshCurrentDeviceType has to run before their answers mean anything.
 */
#include "app/utils/device_helpers.h"

#include "app/utils/app_log.h"
#include "app/utils/globals.h"
#include "platform/device_info.h"

#include <initializer_list>

namespace {

// The parts must be in lower case, because the brand is lowered before the search: "WizarPOS"
// matches "wizarpos" and gives wiseeasy.
struct BrandMarkers {
    std::initializer_list<const char*> parts;
    DeviceType type;
};

// Tested in this order; the first family with a part of text found anywhere in the brand wins.
const BrandMarkers kFamilies[] = {
    {{"landi"}, DeviceType::landi},
    {{"wiseasy", "wiseeasy", "wangpos", "wizarpos", "wpos"}, DeviceType::wiseeasy},
    {{"zcs", "ciontek", "smartpos", "z92"}, DeviceType::zcs},
};

} // namespace

DeviceType detectDeviceType(const QString& brand)
{
    const QString lower = brand.toLower();
    for (const BrandMarkers& family : kFamilies)
        for (const char* part : family.parts)
            if (lower.contains(QLatin1String(part)))
                return family.type;
    return DeviceType::generic;
}

DeviceType refreshCurrentDeviceType()
{
    // The filled optional marks the read as done, even when the map is empty. A missing brand
    // reads as an empty text and gives generic.
    if (!currentDeviceInfo) {
        currentDeviceInfo = platform::readDeviceInfo();
        currentDeviceType = detectDeviceType(currentDeviceInfo->value(QStringLiteral("brand")).toString());
    }
    return currentDeviceType;
}

bool isPosDevice()
{
    return currentDeviceType != DeviceType::generic;
}

bool isLandiDevice()
{
    return currentDeviceType == DeviceType::landi;
}

// Nothing is awaited here; an exception from uniqueId() is held in the task and rethrown when the
// caller awaits it.
QCoro::Task<QString> getBuildNo(platform::DeviceIdentifier& identifier)
{
    printLine(QStringLiteral("getBuildNo: isPosDevice=%1, currentDeviceType=%2")
                  .arg(isPosDevice() ? QStringLiteral("true") : QStringLiteral("false"), enumText(currentDeviceType)));
    printLine(QStringLiteral("getBuildNo: canGetFromLandi=false"));
    const QString id = identifier.uniqueId();
    printLine(QStringLiteral("getBuildNo: unique device id=") + id);
    co_return id;
}
