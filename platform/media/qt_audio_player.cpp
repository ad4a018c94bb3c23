/*
 * Plays one sound at a time through a media player and audio output that the first play() makes
 * and later calls reuse. A new sound cuts off the one still running.
 */
#include "platform/media/qt_audio_player.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

namespace platform::media {
namespace {

class QtAudioPlayer final : public AudioPlayer {
public:
    void play(const QString& resourcePath) override
    {
        if (!m_player) {
            m_player = std::make_unique<QMediaPlayer>();
            m_output = std::make_unique<QAudioOutput>();
            m_player->setAudioOutput(m_output.get());
        }
        // A resource path needs the qrc scheme to become a URL: ":/a.wav" turns into "qrc:/a.wav".
        // Other paths count as local files.
        const QUrl source = resourcePath.startsWith(QLatin1Char(':'))
                              ? QUrl(QStringLiteral("qrc") + resourcePath)
                              : QUrl::fromLocalFile(resourcePath);
        m_player->stop();
        m_player->setSource(source);
        m_player->play();
    }

    void stop() override
    {
        // Before the first play() there is nothing to stop.
        if (m_player)
            m_player->stop();
    }

private:
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player; // goes first: it uses the output
};

} // namespace

std::unique_ptr<AudioPlayer> createQtAudioPlayer()
{
    return std::make_unique<QtAudioPlayer>();
}

} // namespace platform::media
