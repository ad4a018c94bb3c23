#pragma once

#include "app/services/scanner/barcode_decoder.h"
#include "app/services/scanner/camera_frame_source.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QThreadPool>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class Clock;

// The camera scanner of the scanner pages: pictures from a frame source, the part under the
// scan window read off the UI thread (one picture at a time; pictures that come meanwhile are
// only shown), and a capture reported for each new set of codes (the same codes held in front of
// the camera are reported once, until a picture without them). Its state (initialised,
// running, torch, cameras, last error) drives the page's controls.
class CameraScanner : public QObject {
    Q_OBJECT
public:
    struct Error {
        CameraFrameSource::Failure kind;
        QString detail;
    };

    // Without a camera the scanner is never initialised and its error says scanning is
    // unsupported.
    CameraScanner(std::unique_ptr<CameraFrameSource> source, Clock& clock, QObject* parent = nullptr);
    ~CameraScanner() override;

    // Starts the camera: up to 3 attempts 350 ms apart, each failure logged; after the third the
    // error stays for the error panel.
    QCoro::Task<> start();
    void stop();

    bool isInitialized() const { return m_initialized; }
    bool isRunning() const { return m_source->isRunning(); }
    const std::optional<Error>& error() const { return m_error; }
    CameraFrameSource& source() const { return *m_source; }
    const QImage& lastFrame() const { return m_lastFrame; }
    // The codes of the latest capture (empty before any).
    const QList<ScannedCode>& lastCapture() const { return m_lastCapture; }

    // Where codes are read: window in the coordinates of a view of viewSize in which the picture
    // is drawn scaled to fit, at the top centre. An empty window reads the whole picture.
    void setScanWindow(const QRectF& window, const QSizeF& viewSize);
    // Where a picture of frameSize shows in a view of viewSize: scaled to fit, top centre.
    static QRectF shownRect(const QSizeF& frameSize, const QSizeF& viewSize);
    // The part of a picture of frameSize under window (view coordinates, as above).
    static QRect cropFor(const QSize& frameSize, const QRectF& window, const QSizeF& viewSize);

signals:
    void stateChanged();
    void frameChanged();
    void captured(const QList<ScannedCode>& codes);

private:
    void onFrame(const QImage& frame);
    void onDecoded(const QList<ScannedCode>& codes);
    void onFailure(CameraFrameSource::Failure failure, const QString& detail);

    std::unique_ptr<CameraFrameSource> m_source;
    Clock& m_clock;
    bool m_initialized = false;
    std::optional<Error> m_error;
    QImage m_lastFrame;
    QList<ScannedCode> m_lastCapture;
    QList<ScannedCode> m_reported;
    QRectF m_window;
    QSizeF m_viewSize;
    bool m_decoding = false;
    // Last member: its destruction waits for a reading still running.
    QThreadPool m_readers;
};
