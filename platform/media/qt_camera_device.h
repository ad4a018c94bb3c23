#pragma once

#include "platform/media_library.h"

#include <memory>

namespace platform::media {

// The default camera through QCamera into a QVideoSink. Qt 6.4 has no permission request: the
// permission counts as granted, and a camera the system refuses reports `refused`.
std::unique_ptr<CameraDevice> createQtCameraDevice(CameraDevice::Callbacks callbacks);

} // namespace platform::media
