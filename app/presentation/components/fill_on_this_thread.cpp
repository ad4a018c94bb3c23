#include "app/presentation/components/fill_on_this_thread.h"

#include <QBrush>
#include <QPainter>
#include <QPaintDevice>
#include <QPainterPath>
#include <QRect>

#include <cmath>

namespace {

// Eight lines of a rounded shape stay well under the spans from which the raster engine shares
// a fill out.
constexpr int kBandDeviceLines = 8;

} // namespace

void fillPathOnThisThread(QPainter& painter, const QPainterPath& path, const QBrush& brush)
{
    const QTransform transform = painter.transform();
    const QRectF bounds = transform.mapRect(path.boundingRect());
    // Bands only make sense where lines stay lines: no rotation or shear.
    if (transform.type() > QTransform::TxScale || bounds.height() <= kBandDeviceLines) {
        painter.fillPath(path, brush);
        return;
    }
    // Filled in device coordinates, so that each band's clip falls on whole lines and two bands
    // never share one.
    const QPainterPath devicePath = transform.map(path);
    QBrush deviceBrush = brush;
    if (brush.style() != Qt::SolidPattern && brush.style() != Qt::NoBrush)
        deviceBrush.setTransform(brush.transform() * transform);
    const int left = int(std::floor(bounds.left())) - 1;
    const int width = int(std::ceil(bounds.right())) + 1 - left;
    const int bottom = int(std::ceil(bounds.bottom()));
    for (int top = int(std::floor(bounds.top())); top < bottom; top += kBandDeviceLines) {
        painter.save();
        painter.resetTransform();
        painter.setClipRect(QRect(left, top, width, kBandDeviceLines), painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        painter.fillPath(devicePath, deviceBrush);
        painter.restore();
    }
}

void paintInBandsOnThisThread(QPainter& painter, const QRect& area, int deviceLines, const std::function<void()>& paint)
{
    const QTransform transform = painter.transform();
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    const int lines = int(deviceLines / dpr);
    const QRectF bounds = transform.mapRect(QRectF(area));
    const bool wholeLines = transform.type() <= QTransform::TxTranslate && dpr == std::floor(dpr)
                            && transform.dx() == std::floor(transform.dx()) && transform.dy() == std::floor(transform.dy());
    if (!wholeLines || lines < 1 || bounds.height() <= lines) {
        paint();
        return;
    }
    // The first and the last band reach out without end, and every band sideways, so that what
    // the painting puts a little outside the area (a pen's half width) is kept as well.
    constexpr int kFar = 1 << 20;
    const int first = int(std::floor(bounds.top()));
    const int bottom = int(std::ceil(bounds.bottom()));
    for (int top = first; top < bottom; top += lines) {
        const int from = top == first ? -kFar : top;
        const int to = top + lines >= bottom ? kFar : top + lines;
        painter.save();
        painter.resetTransform();
        painter.setClipRect(QRect(-kFar, from, 2 * kFar, to - from), painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        painter.setTransform(transform);
        paint();
        painter.restore();
    }
}
