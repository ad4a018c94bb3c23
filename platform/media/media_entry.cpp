// The media library's entry: the facilities on Qt Multimedia.
#include "platform/media/qt_audio_player.h"
#include "platform/media/qt_camera_device.h"
#include "platform/media/qt_tone.h"
#include "platform/media_library.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace platform::media {
namespace {

class QtMediaFacilities final : public MediaFacilities {
public:
    // Asked anew at each call, so an output plugged in later counts.
    bool hasAudioOutput() const override { return !QMediaDevices::audioOutputs().isEmpty(); }
    std::unique_ptr<AudioPlayer> createAudioPlayer() const override { return createQtAudioPlayer(); }
    void playTone(int frequencyHz, std::chrono::milliseconds length) const override { playQtTone(frequencyHz, length); }
    std::unique_ptr<CameraDevice> createCamera(CameraDevice::Callbacks callbacks) const override
    {
        return createQtCameraDevice(std::move(callbacks));
    }
};

} // namespace
} // namespace platform::media

// C linkage keeps the exported name unmangled, so that it can be looked up as written. A caller
// built for another interface version gets nullptr, not an object whose virtual functions it might
// lay out differently.
extern "C" Q_DECL_EXPORT const platform::MediaFacilities* merchant_media_facilities(int interfaceVersion)
{
    // Owned by the library: callers must not delete it.
    static const platform::media::QtMediaFacilities facilities;
    return interfaceVersion == platform::mediaInterfaceVersion ? &facilities : nullptr;
}
