/*
 * Puts off creating the real player until a sound is played with an output present, then forwards
 * to it.
 */
#include "platform/audio_player.h"

#include "platform/audio_output.h"
#include "platform/media_library.h"

namespace platform {
namespace {

// The media library's player, made at the first sound.
class MediaAudioPlayer final : public AudioPlayer {
public:
    void play(const QString& resourcePath) override
    {
        if (!detail::audioOutputAvailable("audio player"))
            return;
        // The check above returned true, which requires mediaFacilities() to be non-null.
        if (!m_player)
            m_player = mediaFacilities()->createAudioPlayer();
        m_player->play(resourcePath);
    }

    void stop() override
    {
        // Before the first sound there is no player, and stopping must not create one.
        if (m_player)
            m_player->stop();
    }

private:
    std::unique_ptr<AudioPlayer> m_player;
};

} // namespace

std::unique_ptr<AudioPlayer> createAudioPlayer()
{
    return std::make_unique<MediaAudioPlayer>();
}

} // namespace platform
