#include "app/presentation/components/camera_preview.h"

#include "app/presentation/components/scanner_overlay.h"
#include "app/services/scanner/camera_scanner.h"

#include <QPainter>

CameraPreview::CameraPreview(CameraScanner& scanner, bool withOverlay, QWidget* parent)
    : QWidget(parent), m_scanner(&scanner), m_withOverlay(withOverlay)
{
    setObjectName(QStringLiteral("cameraPreview"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&scanner, &CameraScanner::frameChanged, this, qOverload<>(&QWidget::update));
    connect(&scanner, &CameraScanner::stateChanged, this, qOverload<>(&QWidget::update));
}

void CameraPreview::setScanWindow(const QRectF& window)
{
    m_window = window;
    if (m_scanner)
        m_scanner->setScanWindow(m_window, size());
    update();
}

bool CameraPreview::showsOverlay() const
{
    return m_withOverlay && m_scanner && m_scanner->isInitialized() && m_scanner->isRunning() && !m_scanner->error()
           && !m_scanner->lastFrame().isNull() && !m_window.isEmpty();
}

void CameraPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_scanner || m_scanner->lastFrame().isNull())
        return;
    const QImage& frame = m_scanner->lastFrame();
    const QRectF shown = CameraScanner::shownRect(frame.size(), size());
    if (!showsOverlay()) {
        painter.drawImage(shown, frame);
        return;
    }
    // The overlay takes away half the opacity outside the window: drawn on a layer of its own,
    // the picture then shows darker against the black.
    // One layer kept for the widget's size: the camera repaints many times a second.
    if (m_layer.size() != size())
        m_layer = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    m_layer.fill(Qt::transparent);
    {
        QPainter onLayer(&m_layer);
        onLayer.drawImage(shown, frame);
        ScannerOverlay(m_window, 15).paint(onLayer, size());
    }
    painter.drawImage(0, 0, m_layer);
}

void CameraPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_scanner)
        m_scanner->setScanWindow(m_window, size());
}
