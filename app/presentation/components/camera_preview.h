#pragma once

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class CameraScanner;

// The camera picture of a camera scanner, scaled to fit and aligned at the top centre on black.
// With an overlay it lays ScannerOverlay over the picture while the scanner is initialised,
// running, without error and with a picture; otherwise nothing is drawn over it. The scan window
// given here is handed to the scanner, so that only codes inside it are read.
class CameraPreview : public QWidget {
    Q_OBJECT
public:
    CameraPreview(CameraScanner& scanner, bool withOverlay, QWidget* parent = nullptr);

    // window in this view's coordinates.
    void setScanWindow(const QRectF& window);
    const QRectF& scanWindow() const { return m_window; }
    bool showsOverlay() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<CameraScanner> m_scanner;
    bool m_withOverlay;
    QRectF m_window;
    QImage m_layer;
};
