#pragma once

#include <QRectF>
#include <QSizeF>

class QPainter;

// The frame of the scan window over the camera picture of the scanner pages: everything outside
// the window (rounded at borderRadius) keeps half its opacity (destination-out with black at
// 50 %), so that the picture shows darker against the page's black; the window stays untouched
// and is outlined 2 wide in the brand colour. Paint it over the picture already drawn.
class ScannerOverlay {
public:
    static constexpr qreal kWindowSide = 270;
    static constexpr qreal kWindowLift = 70;

    ScannerOverlay(const QRectF& scanWindow, qreal borderRadius);

    // The scan window of a screen of this size: a 270 × 270 square whose centre is 70 above the
    // screen's centre.
    static QRectF scanWindowFor(const QSizeF& screen);

    const QRectF& scanWindow() const { return m_scanWindow; }
    // The size is not used: the window is given in the painter's coordinates.
    void paint(QPainter& painter, const QSizeF& size) const;

private:
    QRectF m_scanWindow;
    qreal m_borderRadius;
};
