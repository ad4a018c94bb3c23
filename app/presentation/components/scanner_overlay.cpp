/*
 * Dims a camera picture around a rounded scan window and outlines that window. The window is fixed
 * at construction, and scanWindowFor() works out a suitable one from the screen size.
 */
#include "app/presentation/components/scanner_overlay.h"

#include <QPainter>
#include <QPainterPath>

ScannerOverlay::ScannerOverlay(const QRectF& scanWindow, qreal borderRadius)
    : m_scanWindow(scanWindow), m_borderRadius(borderRadius)
{
}

QRectF ScannerOverlay::scanWindowFor(const QSizeF& screen)
{
    // Subtracting raises the window, since y grows downwards: a 400 × 800 screen gives the centre
    // (200, 330) and a window from (65, 195) to (335, 465).
    const QPointF centre(screen.width() / 2, screen.height() / 2 - kWindowLift);
    return QRectF(centre.x() - kWindowSide / 2, centre.y() - kWindowSide / 2, kWindowSide, kWindowSide);
}

void ScannerOverlay::paint(QPainter& painter, const QSizeF&) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath everything;
    everything.addRect(QRectF(-1e9, -1e9, 2e9, 2e9));
    QPainterPath window;
    window.addRoundedRect(m_scanWindow, m_borderRadius, m_borderRadius);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.fillPath(everything.subtracted(window), QColor(0, 0, 0, 128));
    // Normal composition has to come back before the outline, or the pen would erase the picture
    // and not colour it.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(QPen(QColor(0xDC, 0x5D, 0x2A), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(window);
    painter.restore();
}
