#pragma once

#include <QString>

#include <memory>

namespace platform {
class AudioPlayer;
} // namespace platform

// The application's player of its own short sounds, one for the process: the cashier desk plays
// the request sound when new sales to cash in arrive, the selling scanner its scan sounds; the
// main screen silences it when it is taken out of view. A sound is named by its file under
// assets/sounds without the extension ("request_sound").
class CustomAudioHandler {
public:
    static inline const QString kRequestSound = QStringLiteral("request_sound");

    static CustomAudioHandler& instance();
    // The resource of a named sound (":/assets/sounds/request_sound.wav").
    static QString soundPath(const QString& sound);

    // Uses this player from now on (tests); the one in use is stopped first.
    void setPlayer(std::unique_ptr<platform::AudioPlayer> player);
    // Start-up's registration with the background audio service: makes the player.
    void initialize();

    // Plays the sound from its beginning, cutting one still playing.
    void play(const QString& sound = kRequestSound);
    void stop();

private:
    CustomAudioHandler() = default;
    platform::AudioPlayer& player();

    std::unique_ptr<platform::AudioPlayer> m_player;
};
