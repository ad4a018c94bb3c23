/*
 * Draws the account symbols in 24-unit coordinates, which IconGrid scales to the target box.
 * paintAccountIcon sets up the painter, picks the drawing by symbol and puts the painter back as
 * it was; accountIcon wraps the same drawing in a QIcon. The grid starts with an outline pen and
 * fill() turns the shapes after it solid, so the order of calls inside a case matters.
 */
#include "app/presentation/custom_painters/account_icons.h"

#include "app/presentation/components/painted_icons.h"
#include "app/presentation/custom_painters/icon_grid.h"

#include <cmath>

namespace {

using P = QPointF;

// A quadratic curve goes halfway to its control point, so controls at y = 2 and 22 put the lids at
// y = 7 and 17, clear of the iris of radius 3.2.
void drawEye(IconGrid& g)
{
    QPainterPath lid;
    lid.moveTo(g.at(2, 12));
    lid.quadTo(g.at(12, 2), g.at(22, 12));
    lid.quadTo(g.at(12, 22), g.at(2, 12));
    g.path(lid);
    g.circle(12, 12, 3.2);
}

} // namespace

void paintAccountIcon(QPainter& painter, AccountIcon icon, const QRectF& box, const QColor& color)
{
    // The grid changes pen and brush, and the next line the render hint; without save and restore
    // they would leak into the caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    IconGrid g(painter, box, color);
    switch (icon) {
    case AccountIcon::lock:
        g.box(5, 10.5, 14, 11, 2);
        // The shackle's half circle ends at y = 10; the two short lines carry it down to the
        // body's top edge at 10.5.
        g.arc(12, 10, 4.5, 0, 180);
        g.line(7.5, 10, 7.5, 10.5);
        g.line(16.5, 10, 16.5, 10.5);
        g.line(12, 15, 12, 17);
        break;
    case AccountIcon::payments:
        g.box(2, 6, 20, 12, 2);
        g.circle(12, 12, 3);
        // A line of no length shows as its round caps: a dot as wide as the pen.
        g.line(5.5, 9, 5.5, 9);
        g.line(18.5, 15, 18.5, 15);
        break;
    case AccountIcon::pause:
        g.fill();
        g.box(6.5, 5, 4, 14, 1);
        g.box(13.5, 5, 4, 14, 1);
        break;
    case AccountIcon::play:
        g.fill();
        g.polygon({P(8, 5), P(19, 12), P(8, 19)});
        break;
    case AccountIcon::print:
        g.polyline({P(7, 8), P(7, 3), P(17, 3), P(17, 8)});
        g.box(3, 8, 18, 9, 2);
        g.box(7, 14, 10, 7, 0.5);
        break;
    case AccountIcon::devices:
        g.box(3, 3, 11, 18, 2);
        g.line(7, 17.5, 10, 17.5);
        g.box(15, 8, 6.5, 13, 1.5);
        break;
    case AccountIcon::language:
        g.circle(12, 12, 9.5);
        g.line(2.5, 12, 21.5, 12);
        // path() does not scale, so the points go through at() first. Controls at x = 5.5 and 18.5
        // bend the meridian out to x = 8.75 and 15.25.
        g.path([&] {
            QPainterPath meridian;
            meridian.moveTo(g.at(12, 2.5));
            meridian.quadTo(g.at(5.5, 12), g.at(12, 21.5));
            meridian.quadTo(g.at(18.5, 12), g.at(12, 2.5));
            return meridian;
        }());
        break;
    case AccountIcon::palette:
        g.path([&] {
            QPainterPath body;
            body.moveTo(g.at(12, 2.5));
            body.cubicTo(g.at(24, 2.5), g.at(24, 15), g.at(16, 15));
            body.cubicTo(g.at(12, 15), g.at(15, 21.5), g.at(12, 21.5));
            body.cubicTo(g.at(0, 21.5), g.at(0, 2.5), g.at(12, 2.5));
            return body;
        }());
        g.fill();
        g.circle(7.5, 11, 1.4);
        g.circle(10, 7, 1.4);
        g.circle(15, 7, 1.4);
        break;
    case AccountIcon::logout:
        g.polyline({P(11, 3), P(4, 3), P(4, 21), P(11, 21)});
        g.line(9.5, 12, 21, 12);
        g.polyline({P(16.5, 7.5), P(21, 12), P(16.5, 16.5)});
        break;
    case AccountIcon::mail:
        g.box(2.5, 5, 19, 14, 1.5);
        g.polyline({P(3, 6), P(12, 13), P(21, 6)});
        break;
    case AccountIcon::phone:
        g.path([&] {
            QPainterPath handset;
            handset.moveTo(g.at(6, 3));
            handset.lineTo(g.at(9.5, 3.5));
            handset.lineTo(g.at(10.5, 8));
            handset.lineTo(g.at(8, 10));
            handset.cubicTo(g.at(9.5, 13), g.at(11, 14.5), g.at(14, 16));
            handset.lineTo(g.at(16, 13.5));
            handset.lineTo(g.at(20.5, 14.5));
            handset.lineTo(g.at(21, 18));
            handset.cubicTo(g.at(19, 21), g.at(3, 12), g.at(6, 3));
            return handset;
        }());
        break;
    case AccountIcon::place:
        g.path([&] {
            QPainterPath pin;
            pin.moveTo(g.at(12, 22));
            pin.cubicTo(g.at(3, 12), g.at(4.5, 2.5), g.at(12, 2.5));
            pin.cubicTo(g.at(19.5, 2.5), g.at(21, 12), g.at(12, 22));
            return pin;
        }());
        g.circle(12, 9.5, 2.5);
        break;
    case AccountIcon::share:
        g.circle(18, 5, 2.5);
        g.circle(6, 12, 2.5);
        g.circle(18, 19, 2.5);
        // The links run from rim to rim, not between centres: from (6, 12) towards (18, 5), the
        // radius of 2.5 leads to about (8.2, 10.7).
        g.line(8.2, 10.8, 15.8, 6.2);
        g.line(8.2, 13.2, 15.8, 17.8);
        break;
    case AccountIcon::chevronDown:
        g.polyline({P(6, 9), P(12, 15), P(18, 9)});
        break;
    case AccountIcon::visibility:
        drawEye(g);
        break;
    case AccountIcon::visibilityOff:
        drawEye(g);
        g.line(3, 3, 21, 21);
        break;
    case AccountIcon::lightMode:
        g.circle(12, 12, 4.5);
        // Eight rays 45° apart: ray 0 runs from (19.5, 12) to (22, 12). The disc's stroke ends 5.5
        // units from the centre and the rays' round caps start at 6.5, which leaves a gap of one
        // unit.
        for (int ray = 0; ray < 8; ++ray) {
            const qreal angle = ray * M_PI / 4;
            g.line(12 + 7.5 * std::cos(angle), 12 + 7.5 * std::sin(angle), 12 + 10 * std::cos(angle), 12 + 10 * std::sin(angle));
        }
        break;
    case AccountIcon::darkMode:
        g.path([&] {
            QPainterPath moon;
            moon.moveTo(g.at(14, 3));
            // The first two curves follow the outer edge from the upper tip to the lower right
            // one; the third returns along the hollow side.
            moon.cubicTo(g.at(4, 3), g.at(1, 17), g.at(11, 21));
            moon.cubicTo(g.at(15, 22), g.at(19, 20), g.at(21, 16));
            moon.cubicTo(g.at(13, 18), g.at(8, 10), g.at(14, 3));
            return moon;
        }());
        break;
    }
    painter.restore();
}

QIcon accountIcon(AccountIcon icon, const QColor& color, int side)
{
    return iconFromPainter(side, [&](QPainter& painter, const QRectF& box) { paintAccountIcon(painter, icon, box, color); });
}
