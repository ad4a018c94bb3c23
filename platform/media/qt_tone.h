#pragma once

#include <chrono>

namespace platform::media {

// Plays a sine tone on the default audio output and returns at once; nothing without an output.
void playQtTone(int frequencyHz, std::chrono::milliseconds length);

} // namespace platform::media
