/*
 * Hands the pictures and state changes of one camera to the owner's callbacks. The constructor
 * builds the capture session, the sink and the first camera, or none of them; session and sink
 * then stay while use() swaps the camera. A null m_camera therefore means that there was no camera
 * at construction, and the methods test it before they touch the camera. Frames run from camera
 * through session and sink to frameArrived.
 */
#include "platform/media/qt_camera_device.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace platform::media {
namespace {

class QtCameraDevice final : public CameraDevice {
public:
    explicit QtCameraDevice(Callbacks callbacks) : m_callbacks(std::move(callbacks))
    {
        // Without a camera nothing of the media framework is made: its capture session builds a
        // pipeline whose parts a system without a camera may well lack.
        if (QMediaDevices::videoInputs().isEmpty())
            return;
        m_session = std::make_unique<QMediaCaptureSession>();
        m_sink = std::make_unique<QVideoSink>();
        m_session->setVideoSink(m_sink.get());
        use(QMediaDevices::defaultVideoInput());
        // The picture is made on the thread that delivers the frame, not on the UI thread.
        QObject::connect(
            m_sink.get(), &QVideoSink::videoFrameChanged, &m_context,
            [this](const QVideoFrame& frame) {
                const QImage image = frame.toImage();
                // The callback runs on the delivering thread too, so it must not touch the UI
                // directly. A frame that cannot be converted is dropped.
                if (!image.isNull() && m_callbacks.frameArrived)
                    m_callbacks.frameArrived(image);
            },
            Qt::DirectConnection);
    }

    bool isAvailable() const override { return m_camera != nullptr; }
    bool start() override
    {
        if (!m_camera)
            return false;
        m_camera->start();
        // Tells only of an error already known when start() returns; a later one arrives through
        // the failed callback.
        return m_camera->error() == QCamera::NoError;
    }
    void stop() override
    {
        if (m_camera)
            m_camera->stop();
    }
    bool isRunning() const override { return m_camera && m_camera->isActive(); }
    // Counts the cameras present now, so it can differ from isAvailable(), which keeps to what the
    // constructor found.
    int cameraCount() const override { return int(QMediaDevices::videoInputs().size()); }
    bool isFrontFacing() const override { return m_camera && m_camera->cameraDevice().position() == QCameraDevice::FrontFace; }
    void switchCamera() override
    {
        const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
        if (!m_camera || cameras.size() < 2)
            return;
        const qsizetype at = cameras.indexOf(m_camera->cameraDevice());
        // Read before use() destroys the old camera; the new one starts out inactive.
        const bool wasRunning = m_camera->isActive();
        // Wraps around: with two cameras, index 1 leads to (1 + 1) % 2 = 0. A current camera that
        // has been unplugged gives index -1 and so also leads to 0.
        use(cameras[(at + 1) % cameras.size()]);
        if (wasRunning)
            start();
        stateChanged();
    }
    Torch torch() const override
    {
        if (!m_camera || !m_camera->isTorchModeSupported(QCamera::TorchOn))
            return Torch::unavailable;
        switch (m_camera->torchMode()) {
        case QCamera::TorchAuto:
            return Torch::automatic;
        case QCamera::TorchOn:
            return Torch::on;
        default:
            return Torch::off;
        }
    }
    void toggleTorch() override
    {
        // Automatic counts as not on, so the first toggle from it switches the torch on.
        if (torch() != Torch::unavailable)
            m_camera->setTorchMode(m_camera->torchMode() == QCamera::TorchOn ? QCamera::TorchOff : QCamera::TorchOn);
    }

private:
    void use(const QCameraDevice& device)
    {
        // Destroys the previous camera and with it its signal connections, which is why the
        // connections below are made again for each camera.
        m_camera = std::make_unique<QCamera>(device);
        m_session->setCamera(m_camera.get());
        QObject::connect(m_camera.get(), &QCamera::activeChanged, &m_context, [this] { stateChanged(); });
        QObject::connect(m_camera.get(), &QCamera::torchModeChanged, &m_context, [this] { stateChanged(); });
        QObject::connect(m_camera.get(), &QCamera::errorOccurred, &m_context, [this](QCamera::Error, const QString& detail) {
            const QString lower = detail.toLower();
            // A refusal is recognised only by these words in the error text; with any other
            // wording the failure is reported as not refused.
            const bool refused = lower.contains(QStringLiteral("permission")) || lower.contains(QStringLiteral("denied"));
            if (m_callbacks.failed)
                m_callbacks.failed(refused, detail);
        });
    }

    void stateChanged() const
    {
        if (m_callbacks.stateChanged)
            m_callbacks.stateChanged();
    }

    Callbacks m_callbacks;
    QObject m_context; // receives the camera's signals; goes last
    std::unique_ptr<QMediaCaptureSession> m_session; // none without a camera
    std::unique_ptr<QVideoSink> m_sink;
    std::unique_ptr<QCamera> m_camera;
};

} // namespace

std::unique_ptr<CameraDevice> createQtCameraDevice(CameraDevice::Callbacks callbacks)
{
    return std::make_unique<QtCameraDevice>(std::move(callbacks));
}

} // namespace platform::media
