#pragma once

#include "app/services/scanner/camera_frame_source.h"

#include <QLabel>
#include <QWidget>

// The scanner pages' panel shown in place of the camera when it cannot run: an error symbol, the
// kind of failure (bold) and the detail under it, white on black.
class ScannerErrorWidget : public QWidget {
    Q_OBJECT
public:
    ScannerErrorWidget(CameraFrameSource::Failure failure, const QString& detail, QWidget* parent = nullptr);
    static QString title(CameraFrameSource::Failure failure);
};

// The text of the latest code read, white on at most two lines; "Scannez quelque chose !" before
// any.
class ScannedBarcodeLabel : public QLabel {
    Q_OBJECT
public:
    explicit ScannedBarcodeLabel(QWidget* parent = nullptr);
    void showCode(const QString& code);
};
