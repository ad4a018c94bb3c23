/*
 * Puts the media library's camera behind the CameraFrameSource interface, so that callers need
 * none of the library's own types. create() asks the factory first and otherwise builds the
 * adapter, which forwards the controls to one platform camera and turns that camera's callbacks
 * into Qt signals. With no camera object, commands do nothing and queries give their empty
 * answers.
 */
#include "app/services/scanner/camera_frame_source.h"

#include "platform/media_library.h"

namespace {

// The default camera, from the media library (no camera when the library is missing).
class MediaCameraFrameSource final : public CameraFrameSource {
public:
    MediaCameraFrameSource()
    {
        const platform::MediaFacilities* media = platform::mediaFacilities();
        if (!media)
            return;
        platform::CameraDevice::Callbacks callbacks;
        // A bare this is enough: m_camera, which is given these callbacks, is destroyed before the
        // QObject part they emit through.
        callbacks.frameArrived = [this](const QImage& frame) { emit frameArrived(frame); };
        callbacks.failed = [this](bool refused, const QString& detail) {
            emit failed(refused ? Failure::permissionDenied : Failure::generic, detail);
        };
        callbacks.stateChanged = [this] { emit stateChanged(); };
        m_camera = media->createCamera(std::move(callbacks));
    }

    bool isAvailable() const override { return m_camera && m_camera->isAvailable(); }
    // Without a camera this gives false and emits no failed(), so CameraScanner asks isAvailable()
    // first.
    bool start() override { return isAvailable() && m_camera->start(); }
    void stop() override
    {
        if (m_camera)
            m_camera->stop();
    }
    bool isRunning() const override { return m_camera && m_camera->isRunning(); }
    int cameraCount() const override { return m_camera ? m_camera->cameraCount() : 0; }
    bool isFrontFacing() const override { return m_camera && m_camera->isFrontFacing(); }
    void switchCamera() override
    {
        if (m_camera)
            m_camera->switchCamera();
    }
    Torch torch() const override
    {
        if (!m_camera)
            return Torch::unavailable;
        // No default case: a value not listed here reaches the last return and counts as
        // unavailable.
        switch (m_camera->torch()) {
        case platform::CameraDevice::Torch::automatic:
            return Torch::automatic;
        case platform::CameraDevice::Torch::on:
            return Torch::on;
        case platform::CameraDevice::Torch::off:
            return Torch::off;
        case platform::CameraDevice::Torch::unavailable:
            break;
        }
        return Torch::unavailable;
    }
    void toggleTorch() override
    {
        if (m_camera)
            m_camera->toggleTorch();
    }

private:
    std::unique_ptr<platform::CameraDevice> m_camera;
};

} // namespace

CameraFrameSource::Factory& CameraFrameSource::factory()
{
    // Empty until a caller assigns it; a change affects only sources created afterwards.
    static Factory made;
    return made;
}

std::unique_ptr<CameraFrameSource> CameraFrameSource::create()
{
    if (factory())
        return factory()();
    return std::make_unique<MediaCameraFrameSource>();
}
