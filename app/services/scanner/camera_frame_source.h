#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// Where the scanner pages' pictures come from: the device camera (Qt Multimedia in the media
// library: QCamera into a QVideoSink), or, in tests, pictures handed in one by one. The source
// also carries the camera's own controls (torch, front/back switch). A source that cannot run
// tells why through failed().
class CameraFrameSource : public QObject {
    Q_OBJECT
public:
    enum class Failure { notReady, permissionDenied, unsupported, generic };
    enum class Torch { automatic, off, on, unavailable };
    using Factory = std::function<std::unique_ptr<CameraFrameSource>()>;

    using QObject::QObject;
    // Whether a camera is there at all (none on many PCs and on CI).
    virtual bool isAvailable() const = 0;
    // Asks the camera to run; false when it refused at once (failed() tells why).
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // The number of cameras; -1 when unknown.
    virtual int cameraCount() const { return -1; }
    virtual bool isFrontFacing() const { return false; }
    virtual void switchCamera() {}
    virtual Torch torch() const { return Torch::unavailable; }
    virtual void toggleTorch() {}

    // The device camera, unless factory() is set (tests hand in pictures).
    static std::unique_ptr<CameraFrameSource> create();
    static Factory& factory();

signals:
    void frameArrived(const QImage& frame);
    void failed(CameraFrameSource::Failure failure, const QString& detail);
    // Running, torch or camera changed.
    void stateChanged();
};
