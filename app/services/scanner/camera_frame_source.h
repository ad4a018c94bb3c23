#pragma once

#include <QImage>
#include <QObject>

#include <functional>
#include <memory>

// Where the scanner page's pictures come from: the device camera (Qt Multimedia: QCamera into a
// QVideoSink), or, in tests, pictures handed in one by one. A source that cannot run reports why.
class CameraFrameSource : public QObject {
    Q_OBJECT
public:
    enum class Failure { none, notReady, permissionDenied, unsupported, generic };

    using QObject::QObject;
    // Whether a camera is there at all (none on many PCs and on CI).
    virtual bool isAvailable() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    // The camera source, unless setFactory gave another (tests).
    static std::unique_ptr<CameraFrameSource> create();
    static void setFactory(std::function<std::unique_ptr<CameraFrameSource>()> factory);

signals:
    void frameArrived(const QImage& frame);
    void failed(CameraFrameSource::Failure failure, const QString& detail);
};
