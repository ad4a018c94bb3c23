#include "app/presentation/components/fill_on_this_thread.h"

#include <QBrush>
#include <QPainter>
#include <QPainterPath>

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
