#include "app/presentation/components/painted_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

void fillTriangle(QPainter& painter, const QPointF& a, const QPointF& b, const QPointF& c, const QColor& color)
{
    QPainterPath triangle(a);
    triangle.lineTo(b);
    triangle.lineTo(c);
    triangle.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(triangle);
}

} // namespace

void paintIcon(QPainter& painter, PaintedIcon icon, const QRectF& box, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal u = box.width() / 24.0; // drawn on a 24-unit grid
    auto at = [&](qreal x, qreal y) { return box.topLeft() + QPointF(x * u, y * u); };
    QPen pen(color, 2.2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (icon) {
    case PaintedIcon::back:
        painter.setPen(pen);
        painter.drawLine(at(19, 12), at(5.5, 12));
        painter.drawPolyline(QPolygonF{at(11.5, 6), at(5.5, 12), at(11.5, 18)});
        break;
    case PaintedIcon::refresh:
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(QRectF(at(4.5, 4.5), QSizeF(15 * u, 15 * u)), 70 * 16, 290 * 16);
        fillTriangle(painter, at(12.5, 1.8), at(17.2, 4.9), at(12.5, 8.2), color); // the arrow head
        break;
    case PaintedIcon::check:
        painter.setPen(pen);
        painter.drawPolyline(QPolygonF{at(5, 12.5), at(10, 17.5), at(19.5, 7)});
        break;
    case PaintedIcon::arrowDropDown:
        fillTriangle(painter, at(7, 10), at(17, 10), at(12, 15), color);
        break;
    }
    painter.restore();
}

QIcon paintedIcon(PaintedIcon icon, const QColor& color, int side)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintIcon(painter, icon, QRectF(0, 0, side, side), color);
    painter.end();
    return QIcon(pixmap);
}
