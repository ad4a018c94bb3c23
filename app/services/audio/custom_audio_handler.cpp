/*
 * Plays bundled sounds by name through one platform player, which player() makes on first use,
 * even when that use is stop().
 */
#include "app/services/audio/custom_audio_handler.h"

#include "platform/audio_player.h"

CustomAudioHandler& CustomAudioHandler::instance()
{
    static CustomAudioHandler handler;
    return handler;
}

QString CustomAudioHandler::soundPath(const QString& sound)
{
    return QStringLiteral(":/assets/sounds/") + sound + QStringLiteral(".wav");
}

// The old player is stopped before the move destroys it; after a null one, the next use makes the
// platform's own.
void CustomAudioHandler::setPlayer(std::unique_ptr<platform::AudioPlayer> player)
{
    if (m_player)
        m_player->stop();
    m_player = std::move(player);
}

void CustomAudioHandler::initialize()
{
    player();
}

platform::AudioPlayer& CustomAudioHandler::player()
{
    if (!m_player)
        m_player = platform::createAudioPlayer();
    return *m_player;
}

void CustomAudioHandler::play(const QString& sound)
{
    player().play(soundPath(sound));
}

void CustomAudioHandler::stop()
{
    player().stop();
}
