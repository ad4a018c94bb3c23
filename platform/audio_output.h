#pragma once

// Inside the platform layer: whether the device has an audio output (false as well without the
// media library). The first time it has none, `facility` ("alert sound", "audio player") is
// logged as silent; later calls log nothing more.
namespace platform::detail {

bool audioOutputAvailable(const char* facility);

} // namespace platform::detail
