#pragma once

#include <QString>

#include <memory>

namespace platform {

// A player for the application's own short sounds (Qt resources such as
// ":/assets/sounds/request_sound.wav"). play() starts the sound from its beginning, replacing
// one still playing; stop() silences it. Where there is no audio output, the first call logs it
// once and every call does nothing.
class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;
    virtual void play(const QString& resourcePath) = 0;
    virtual void stop() = 0;
};

// The player on QMediaPlayer and QAudioOutput in the media library, loaded at the first sound.
std::unique_ptr<AudioPlayer> createAudioPlayer();

} // namespace platform
