#pragma once

#include "app/services/scanner/camera_frame_source.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

class CameraScanner;

// The controls of the scanner pages' bottom bar, each redrawn from its camera scanner's state;
// white icons, 32 in size.
class ScannerControlButton : public QToolButton {
    Q_OBJECT
public:
    ScannerControlButton(CameraScanner& scanner, const QString& objectName, QWidget* parent = nullptr);

protected:
    virtual void refresh() = 0;
    void changeEvent(QEvent* event) override;
    bool isActive() const; // initialised and running
    QPointer<CameraScanner> m_scanner;
};

// Stop glyph while the camera runs (stops it), start glyph otherwise (starts it unless the
// scanner reports an error).
class StartStopMobileScannerButton : public ScannerControlButton {
    Q_OBJECT
public:
    explicit StartStopMobileScannerButton(CameraScanner& scanner, QWidget* parent = nullptr);

protected:
    void refresh() override;
};

// Shown while the camera runs and there are several cameras (or their number is unknown): the
// rear or front camera icon; switches the camera.
class SwitchCameraButton : public ScannerControlButton {
    Q_OBJECT
public:
    explicit SwitchCameraButton(CameraScanner& scanner, QWidget* parent = nullptr);

protected:
    void refresh() override;
};

// Shown while the camera runs: the torch's state (automatic, off, on) and a toggle; a grey
// no-flash icon that cannot be pressed when the camera has no torch.
class ToggleFlashlightButton : public ScannerControlButton {
    Q_OBJECT
public:
    explicit ToggleFlashlightButton(CameraScanner& scanner, QWidget* parent = nullptr);

protected:
    void refresh() override;
};

// The latest capture's first code (its display value, or "No display value."), white on at
// most two lines; "Scannez quelque chose !" before any capture.
class ScannedBarcodeLabel : public QLabel {
    Q_OBJECT
public:
    explicit ScannedBarcodeLabel(CameraScanner* scanner, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    QPointer<CameraScanner> m_scanner;
};

// Shown in place of the camera picture when the camera cannot run: an error symbol, the kind
// of failure (bold) and its detail under it, white on black.
class ScannerErrorWidget : public QWidget {
    Q_OBJECT
public:
    ScannerErrorWidget(CameraFrameSource::Failure failure, const QString& detail, QWidget* parent = nullptr);
    static QString title(CameraFrameSource::Failure failure);

protected:
    void changeEvent(QEvent* event) override;

private:
    CameraFrameSource::Failure m_failure;
    QLabel* m_title;
};
