// The system bell through the window system and the tone through the media library; both return
// at once.
#include "platform/alert_sound.h"

#include "platform/media_library.h"

#include <QApplication>

namespace platform {
namespace {

class LinuxAlertSound final : public AlertSound {
public:
    void systemAlert() override { QApplication::beep(); }

    void tone(int frequencyHz, std::chrono::milliseconds length) override
    {
        if (const MediaFacilities* media = mediaFacilities())
            media->playTone(frequencyHz, length);
    }
};

} // namespace

std::shared_ptr<AlertSound> createNativeAlertSound()
{
    return std::make_shared<LinuxAlertSound>();
}

} // namespace platform
