/*
 * Draws small symbols from strokes and filled shapes and turns them into icons. paintIcon lays a
 * 24-unit grid over the caller's box and places its points through it, so one set of coordinates
 * serves any size. iconFromPainter prepares a transparent pixmap and lends a painter on it to a
 * callback; paintedIcon joins the two by giving paintIcon as that callback.
 */
#include "app/presentation/components/painted_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Leaves the painter with no pen and with color as its brush, so code that strokes a line
// afterwards has to set its pen again.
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
    // The unit comes from the width alone, so a box that is not square does not distort the
    // symbol. In a box 48 wide u is 2, and at(12, 12) lies 24 right of and 24 below its top-left
    // corner.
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
        // Qt takes arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
        // arc starts at 70° and sweeps 290° to end at 360°, which leaves the upper right open; the
        // arrow head covers the end at 70°.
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
    case PaintedIcon::lock: {
        pen.setWidthF(2 * u);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The upper half of an ellipse 9 units high from y 3.5: its ends come down at y 8, where
        // the two legs start.
        painter.drawArc(QRectF(at(8, 3.5), QSizeF(8 * u, 9 * u)), 0, 180 * 16); // the shackle
        painter.drawLine(at(8, 8), at(8, 10.5));
        painter.drawLine(at(16, 8), at(16, 10.5));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(at(5, 10.5), QSizeF(14 * u, 10.5 * u)), 2 * u, 2 * u);
        break;
    }
    case PaintedIcon::visibility:
    case PaintedIcon::visibilityOff: {
        pen.setWidthF(2 * u);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        QPainterPath eye(at(2, 12));
        // A quadratic curve goes only half way towards its control point, so the lids reach y 7
        // and y 17, not 2 and 22.
        eye.quadTo(at(12, 2), at(22, 12));
        eye.quadTo(at(12, 22), at(2, 12));
        painter.drawPath(eye);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(at(12, 12), 3.5 * u, 3.5 * u);
        if (icon == PaintedIcon::visibilityOff) {
            // The pupil was filled without a pen, so the stroke pen has to come back before the
            // slash is drawn.
            painter.setPen(pen);
            painter.drawLine(at(4, 3.5), at(20, 20.5));
        }
        break;
    }
    case PaintedIcon::search:
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(at(4, 4), QSizeF(12 * u, 12 * u)));
        painter.drawLine(at(14.5, 14.5), at(20, 20));
        break;
    case PaintedIcon::sort: // three lines, each shorter than the one above
        painter.setPen(pen);
        painter.drawLine(at(4, 7), at(20, 7));
        painter.drawLine(at(4, 12), at(15, 12));
        painter.drawLine(at(4, 17), at(10, 17));
        break;
    case PaintedIcon::cheque: { // a cheque: the slip, the amount box, the line to write on, a signature
        QPen thin = pen;
        thin.setWidthF(1.6 * u);
        painter.setPen(thin);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(at(1.5, 5.5), QSizeF(21 * u, 13 * u)), 1.5 * u, 1.5 * u);
        painter.drawRect(QRectF(at(14.5, 8), QSizeF(5.5 * u, 3 * u)));
        painter.drawLine(at(4, 9.5), at(11.5, 9.5));
        painter.drawLine(at(4, 13), at(20, 13));
        QPainterPath signature(at(12.5, 16.5));
        signature.cubicTo(at(14, 14.5), at(15, 17.5), at(16.5, 15.5));
        signature.cubicTo(at(17.5, 14.5), at(18.5, 16.5), at(20, 15.8));
        painter.drawPath(signature);
        break;
    }
    }
    painter.restore();
}

QIcon iconFromPainter(int side, const std::function<void(QPainter&, const QRectF&)>& draw)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The pixmap is sized in physical pixels, while the ratio set on it lets draw work in logical
    // units: side 24 at ratio 2 makes 48 pixels that the painter still addresses as 24.
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    draw(painter, QRectF(0, 0, side, side));
    // Painting has to end before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

QIcon paintedIcon(PaintedIcon icon, const QColor& color, int side)
{
    return iconFromPainter(side, [&](QPainter& painter, const QRectF& box) { paintIcon(painter, icon, box, color); });
}
