#include "app/services/scanner/camera_frame_source.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

std::function<std::unique_ptr<CameraFrameSource>()>& factory()
{
    static std::function<std::unique_ptr<CameraFrameSource>()> made;
    return made;
}

// The default camera through Qt Multimedia. Qt 6.4 has no permission request: the permission
// counts as granted, and a camera the system refuses reports permissionDenied.
class QtCameraFrameSource final : public CameraFrameSource {
public:
    QtCameraFrameSource()
    {
        if (QMediaDevices::videoInputs().isEmpty())
            return;
        m_camera = std::make_unique<QCamera>(QMediaDevices::defaultVideoInput());
        m_session.setCamera(m_camera.get());
        m_session.setVideoSink(&m_sink);
        connect(&m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            const QImage image = frame.toImage();
            if (!image.isNull())
                emit frameArrived(image);
        });
        connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error, const QString& detail) {
            const bool refused = detail.contains(QStringLiteral("ermission")) || detail.contains(QStringLiteral("denied"));
            emit failed(refused ? Failure::permissionDenied : Failure::generic, detail);
        });
    }

    bool isAvailable() const override { return m_camera != nullptr; }
    void start() override
    {
        if (m_camera)
            m_camera->start();
    }
    void stop() override
    {
        if (m_camera)
            m_camera->stop();
    }
    bool isRunning() const override { return m_camera && m_camera->isActive(); }

private:
    QMediaCaptureSession m_session;
    QVideoSink m_sink;
    std::unique_ptr<QCamera> m_camera;
};

} // namespace

std::unique_ptr<CameraFrameSource> CameraFrameSource::create()
{
    if (factory())
        return factory()();
    return std::make_unique<QtCameraFrameSource>();
}

void CameraFrameSource::setFactory(std::function<std::unique_ptr<CameraFrameSource>()> made)
{
    factory() = std::move(made);
}
