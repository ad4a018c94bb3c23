#pragma once

#include "app/utils/enums.h"
#include "platform/device_identifier.h"

#include <QString>

#include <qcoro/qcorotask.h>

// The device family of a brand text: handheld terminal makers by the parts of text they are
// known by, anything else a generic PC.
DeviceType detectDeviceType(const QString& brand);

// Reads the OS device information once per process into currentDeviceInfo and sets
// currentDeviceType from its "brand"; later calls keep what the first one found.
DeviceType refreshCurrentDeviceType();

bool isPosDevice();
bool isLandiDevice();

// The identifier sent as the device's serial number at sign-in and sign-up. Failures of the
// identifier reach the caller.
QCoro::Task<QString> getBuildNo(platform::DeviceIdentifier& identifier = platform::DeviceIdentifier::system());
