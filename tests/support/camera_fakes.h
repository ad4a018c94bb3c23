#pragma once

// A camera as the scanner pages see it, with pictures the test hands in, and pictures of codes
// to hand in: QR codes from libqrencode, the other formats drawn by zxing-cpp's writer.

#include "app/services/scanner/camera_frame_source.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <ZXing/BarcodeFormat.h>

#include <functional>
#include <string>

class ScriptedFrameSource final : public CameraFrameSource {
public:
    // The source made last, until it goes.
    static inline ScriptedFrameSource* last = nullptr;

    ScriptedFrameSource() { last = this; }
    ~ScriptedFrameSource() override
    {
        if (last == this)
            last = nullptr;
    }

    bool available = true;
    bool refuses = false;  // start() fails, telling the failure below
    Failure refusal = Failure::permissionDenied;
    bool running = false;
    int starts = 0;
    int count = 1;
    Torch torchState = Torch::unavailable;

    bool isAvailable() const override { return available; }
    bool start() override
    {
        ++starts;
        if (refuses) {
            emit failed(refusal, QStringLiteral("refused by the system"));
            return false;
        }
        running = true;
        emit stateChanged();
        return true;
    }
    void stop() override
    {
        running = false;
        emit stateChanged();
    }
    bool isRunning() const override { return running; }
    int cameraCount() const override { return count; }
    Torch torch() const override { return torchState; }
    void toggleTorch() override
    {
        torchState = torchState == Torch::on ? Torch::off : Torch::on;
        emit stateChanged();
    }
    void feed(const QImage& frame) { emit frameArrived(frame); }
    // Hands frame to the source made last, again and again, until condition holds (a picture
    // that comes while another is read is only shown); false after 10 s.
    static bool feedUntil(const QImage& frame, const std::function<bool()>& condition);
};

namespace camera_pictures {

// A QR code of text, black on white with its quiet zone.
QImage qr(const QString& text);
// A one-dimensional code (EAN-13, Code 128...) of text, black on white.
QImage linear(ZXing::BarcodeFormat format, const std::string& text);
// A grey picture of size with code drawn in the middle of window, on white.
QImage frameWith(const QSize& size, const QRectF& window, const QImage& code);

} // namespace camera_pictures
