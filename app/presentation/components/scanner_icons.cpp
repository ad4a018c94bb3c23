/*
 * Draws the scanner symbols as vector shapes, so one description serves every size. scannerIcon()
 * hands iconFromPainter() a drawing function that sets pen and brush, insets the box by a tenth on
 * each side and then draws the chosen glyph. Nearly all positions are fractions of that inset box.
 * The helpers draw with whatever pen and brush they find, so a glyph is filled only if its case
 * sets the brush first.
 */
#include "app/presentation/components/scanner_icons.h"

#include "app/presentation/components/painted_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A lightning bolt inside box.
void bolt(QPainter& p, const QRectF& b)
{
    // The two middle edges sit at 55 % and 42 % of the height, and that offset makes the zigzag.
    // The path must be closed so that the last edge runs back up to the tip.
    QPainterPath path;
    path.moveTo(b.left() + b.width() * 0.6, b.top());
    path.lineTo(b.left() + b.width() * 0.2, b.top() + b.height() * 0.55);
    path.lineTo(b.left() + b.width() * 0.5, b.top() + b.height() * 0.55);
    path.lineTo(b.left() + b.width() * 0.4, b.bottom());
    path.lineTo(b.left() + b.width() * 0.8, b.top() + b.height() * 0.42);
    path.lineTo(b.left() + b.width() * 0.5, b.top() + b.height() * 0.42);
    path.closeSubpath();
    p.drawPath(path);
}

void camera(QPainter& p, const QRectF& b, bool front)
{
    // The body runs from 25 % to 90 % of the height, and the small hump above it from 12 % to 25
    // %, so the two touch.
    const QRectF body(b.left(), b.top() + b.height() * 0.25, b.width(), b.height() * 0.65);
    p.drawRoundedRect(body, 3, 3);
    p.drawRect(QRectF(b.left() + b.width() * 0.35, b.top() + b.height() * 0.12, b.width() * 0.3, b.height() * 0.13));
    // The lens is sized from the width in both directions, which keeps it a circle when the box is
    // not square.
    const QRectF lens(body.center() - QPointF(b.width() * 0.18, b.width() * 0.18), QSizeF(b.width() * 0.36, b.width() * 0.36));
    // The front camera differs from the rear one only by its smaller lens, 3 units less on each
    // side.
    if (front)
        p.drawEllipse(lens.adjusted(3, 3, -3, -3));
    else
        p.drawEllipse(lens);
}

} // namespace

QIcon scannerIcon(ScannerGlyph glyph, const QColor& color, int side)
{
    // Glyph and colour are captured by value, so the function does not depend on this call's
    // arguments staying alive.
    return iconFromPainter(side, [glyph, color](QPainter& p, const QRectF& box) {
        p.setRenderHint(QPainter::Antialiasing);
        // Strokes grow with the icon but never get thinner than 1.5: a box 32 wide gives about
        // 2.3, and one 14 wide gives 1.5 and not 1.
        const qreal width = std::max(1.5, box.width() / 14);
        p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        const QRectF b = box.adjusted(box.width() * 0.1, box.height() * 0.1, -box.width() * 0.1, -box.height() * 0.1);
        switch (glyph) {
        case ScannerGlyph::scan: {
            const qreal c = b.width() * 0.25;
            for (const QPointF& corner : {b.topLeft(), b.topRight(), b.bottomLeft(), b.bottomRight()}) {
                // Each corner gets two strokes that must point inwards, so the sign depends on the
                // side it lies on. The exact comparison works because the corners are taken from
                // the same rectangle.
                const qreal dx = corner.x() == b.left() ? c : -c;
                const qreal dy = corner.y() == b.top() ? c : -c;
                p.drawLine(corner, corner + QPointF(dx, 0));
                p.drawLine(corner, corner + QPointF(0, dy));
            }
            p.drawLine(QPointF(b.left() + c * 0.5, b.center().y()), QPointF(b.right() - c * 0.5, b.center().y()));
            break;
        }
        case ScannerGlyph::flashAuto:
            // The bolt is squeezed into the left 70 %, so its rightmost point lies at 0.8 × 0.7 =
            // 56 % of the width, clear of the letter, whose box starts at 60 %.
            bolt(p, b.adjusted(0, 0, -b.width() * 0.3, 0));
            p.drawText(QRectF(b.left() + b.width() * 0.6, b.top() + b.height() * 0.5, b.width() * 0.4, b.height() * 0.5),
                       Qt::AlignCenter, QStringLiteral("A"));
            break;
        case ScannerGlyph::flashOn:
            p.setBrush(color);
            bolt(p, b);
            break;
        case ScannerGlyph::flashOff:
        // Both states share the struck-out bolt; telling them apart is left to the colour the
        // caller passes.
        case ScannerGlyph::noFlash:
            bolt(p, b);
            p.drawLine(b.topLeft(), b.bottomRight());
            break;
        case ScannerGlyph::cameraRear:
            camera(p, b, false);
            break;
        case ScannerGlyph::cameraFront:
            camera(p, b, true);
            break;
        case ScannerGlyph::start: {
            QPainterPath path;
            path.moveTo(b.left() + b.width() * 0.2, b.top());
            path.lineTo(b.right(), b.center().y());
            path.lineTo(b.left() + b.width() * 0.2, b.bottom());
            path.closeSubpath();
            p.setBrush(color);
            p.drawPath(path);
            break;
        }
        case ScannerGlyph::stop:
            p.setBrush(color);
            p.drawRect(b.adjusted(b.width() * 0.1, b.height() * 0.1, -b.width() * 0.1, -b.height() * 0.1));
            break;
        case ScannerGlyph::error:
            p.drawEllipse(b);
            p.drawLine(QPointF(b.center().x(), b.top() + b.height() * 0.22), QPointF(b.center().x(), b.top() + b.height() * 0.58));
            // The round cap of the pen turns this single point into a visible dot.
            p.drawPoint(QPointF(b.center().x(), b.top() + b.height() * 0.76));
            break;
        }
    });
}
