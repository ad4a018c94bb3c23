#pragma once

#include <QVariantMap>

namespace platform {

// What the OS tells about this device: "brand" (the maker), "model", "name" (host name), "os"
// and "osVersion". An entry the OS does not give is the empty text.
QVariantMap readDeviceInfo();

} // namespace platform
