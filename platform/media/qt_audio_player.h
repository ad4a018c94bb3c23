#pragma once

#include "platform/audio_player.h"

#include <memory>

namespace platform::media {

// A player on QMediaPlayer and QAudioOutput, made at its first sound.
std::unique_ptr<AudioPlayer> createQtAudioPlayer();

} // namespace platform::media
