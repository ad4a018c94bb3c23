/*
 * Draws the shell's symbols from lines, arcs and paths on the 24-unit grid. paintShellIcon saves
 * the painter, picks the drawing by symbol, handing some to the helpers above it, and restores the
 * painter at the end; shellIcon wraps the same drawing in a QIcon. Within a symbol the pen carries
 * over from call to call, so outlines come first, then finer lines after stroke(1.6) or solid
 * parts after fill().
 */
#include "app/presentation/custom_painters/shell_icons.h"

#include "app/presentation/components/painted_icons.h"
#include "app/presentation/custom_painters/icon_grid.h"

#include <QPainter>
#include <QPainterPath>

namespace {

using Grid = IconGrid;
using P = QPointF;

void drawHandshake(Grid& g)
{
    // Two sleeves meeting in a clasp.
    g.polyline({P(1.5, 8), P(5, 7), P(8, 9)});
    g.polyline({P(22.5, 8), P(19, 7), P(15, 8.5), P(10.5, 12), P(12.5, 13.5), P(15.5, 11.5)});
    g.polyline({P(1.5, 15), P(4.5, 15), P(10, 19.5), P(11.5, 19)});
    g.polyline({P(15.5, 11.5), P(19.5, 15), P(22.5, 15)});
    g.line(13, 17.5, 15, 15.5);
    g.line(15.5, 16, 17.5, 14);
    g.line(11.5, 19, 13, 17.5);
}

void drawGasStation(Grid& g)
{
    g.box(3, 3, 10, 18, 1.5);
    g.box(5.5, 5.5, 5, 4.5, 0.5);
    g.line(1.5, 21, 14.5, 21);
    // The hose and its nozzle.
    g.polyline({P(13, 10), P(16, 10), P(16, 17.5)});
    // The lower half of a circle, from (16, 17.5), where the hose ends, to (19.5, 17.5), where the
    // next line starts.
    g.arc(17.75, 17.5, 1.75, 180, 180);
    g.polyline({P(19.5, 17.5), P(19.5, 7.5), P(17, 5)});
}

void drawStore(Grid& g)
{
    // Awning, front and door.
    g.polyline({P(3, 9), P(4.5, 3.5), P(19.5, 3.5), P(21, 9)});
    g.line(3, 9, 21, 9);
    // Three lower half circles of radius 3 stand side by side from x = 3 to 21, the full width of
    // the awning's edge.
    g.arc(6, 9, 3, 180, 180);
    g.arc(12, 9, 3, 180, 180);
    g.arc(18, 9, 3, 180, 180);
    g.polyline({P(4.5, 12), P(4.5, 20.5), P(19.5, 20.5), P(19.5, 12)});
    g.polyline({P(10, 20.5), P(10, 15), P(14, 15), P(14, 20.5)});
}

void drawRestaurant(Grid& g)
{
    // Fork (tines and handle) and knife.
    g.line(5, 2.5, 5, 8);
    g.line(8, 2.5, 8, 8);
    g.line(11, 2.5, 11, 8);
    // The curve dips to y = 10, halfway to its control at 12, which is where the handle starts.
    g.path([&] {
        QPainterPath p(g.at(5, 8));
        p.quadTo(g.at(8, 12), g.at(11, 8));
        return p;
    }());
    g.line(8, 10, 8, 21.5);
    g.path([&] {
        QPainterPath p(g.at(18, 21.5));
        p.lineTo(g.at(18, 2.5));
        p.cubicTo(g.at(14.5, 5), g.at(14.5, 11), g.at(18, 13));
        return p;
    }());
}

void drawQrScanner(Grid& g)
{
    g.polyline({P(2.5, 8), P(2.5, 2.5), P(8, 2.5)});
    g.polyline({P(16, 2.5), P(21.5, 2.5), P(21.5, 8)});
    g.polyline({P(21.5, 16), P(21.5, 21.5), P(16, 21.5)});
    g.polyline({P(8, 21.5), P(2.5, 21.5), P(2.5, 16)});
    // The thinner pen keeps the small squares open: 4.5 units less 1.6 of stroke leaves 2.9
    // inside.
    g.stroke(1.6);
    g.box(6.5, 6.5, 4.5, 4.5, 0.3);
    g.box(13, 6.5, 4.5, 4.5, 0.3);
    g.box(6.5, 13, 4.5, 4.5, 0.3);
    g.fill();
    g.box(13.5, 13.5, 2, 2, 0.2);
    g.box(16, 16, 2, 2, 0.2);
}

void drawShoppingCart(Grid& g)
{
    // One stroke makes handle, leg, basket floor, right side and rim; it ends at (5.5, 6.5), back
    // on the leg.
    g.polyline({P(1.5, 3), P(4.5, 3), P(7.5, 15.5), P(19, 15.5), P(21.5, 6.5), P(5.5, 6.5)});
    g.fill();
    g.circle(9, 19.5, 1.8);
    g.circle(17.5, 19.5, 1.8);
}

} // namespace

void paintShellIcon(QPainter& painter, ShellIcon icon, const QRectF& box, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A new grid for each call starts with the 2-unit pen, so a thinner pen or a fill does not
    // reach the next symbol.
    Grid g(painter, box, color);
    switch (icon) {
    case ShellIcon::foodBank:
        // A house holding a fork.
        g.polyline({P(2.5, 10), P(12, 3), P(21.5, 10)});
        g.polyline({P(4.5, 8.5), P(4.5, 21), P(19.5, 21), P(19.5, 8.5)});
        g.stroke(1.6);
        g.line(9.5, 10.5, 9.5, 14);
        g.line(12, 10.5, 12, 14);
        g.line(14.5, 10.5, 14.5, 14);
        g.polyline({P(9.5, 14), P(12, 15.5), P(14.5, 14)});
        g.line(12, 15.5, 12, 19);
        break;
    case ShellIcon::handshake:
        drawHandshake(g);
        break;
    case ShellIcon::pointOfSale:
        // The customer display, the register and its keys, the cash drawer.
        g.box(6, 2.5, 9, 5, 0.8);
        g.line(10.5, 7.5, 10.5, 10);
        // A polyline is not closed by itself, so the first point comes again at the end.
        g.polyline({P(4, 10), P(20, 10), P(21, 17), P(3, 17), P(4, 10)});
        g.box(2.5, 17, 19, 4.5, 0.8);
        g.fill();
        // Columns start at x = 6, 9.3, 12.6 and 15.9, rows at y = 11.7 and 14.1, so the last key
        // ends at (17.5, 15.4), inside the register.
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 4; ++col)
                g.box(6 + col * 3.3, 11.7 + row * 2.4, 1.6, 1.3, 0.3);
        break;
    // The braces end the path's scope: C++ forbids a jump to a later case past an initialised
    // variable.
    case ShellIcon::ticket: {
        // A ticket with its two notches and a torn line.
        QPainterPath outline(g.at(2.5, 5));
        outline.lineTo(g.at(21.5, 5));
        outline.lineTo(g.at(21.5, 9.5));
        // Starts at the top of the circle around (21.5, 12) and sweeps counter-clockwise by way of
        // (19, 12), so the notch cuts into the ticket and ends at (21.5, 14.5).
        outline.arcTo(g.rect(19, 9.5, 5, 5), 90, 180);
        outline.lineTo(g.at(21.5, 19));
        outline.lineTo(g.at(2.5, 19));
        outline.lineTo(g.at(2.5, 14.5));
        // The opposite notch runs from (2.5, 14.5) through (5, 12) up to (2.5, 9.5); closing the
        // path draws the rest of the left edge.
        outline.arcTo(g.rect(0, 9.5, 5, 5), 270, 180);
        outline.closeSubpath();
        g.path(outline);
        g.stroke(1.6);
        // Dashes start at y = 7, 10, 13 and 16; the last ends at 17.3, above the lower edge at 19.
        for (qreal y = 7; y < 18; y += 3)
            g.line(15, y, 15, y + 1.3);
        g.line(6.5, 10, 11.5, 10);
        g.line(6.5, 14, 11.5, 14);
        break;
    }
    case ShellIcon::gasStation:
        drawGasStation(g);
        break;
    case ShellIcon::store:
        drawStore(g);
        break;
    case ShellIcon::chevronLeft:
        g.polyline({P(15, 5.5), P(8.5, 12), P(15, 18.5)});
        break;
    case ShellIcon::chevronRight:
        g.polyline({P(9, 5.5), P(15.5, 12), P(9, 18.5)});
        break;
    case ShellIcon::qrScanner:
        drawQrScanner(g);
        break;
    case ShellIcon::history:
        // A clock whose rim turns back.
        g.arc(13, 12, 8.5, -135, 285);
        g.polyline({P(1.8, 9.5), P(4.5, 12.5), P(7.5, 9.8)});
        g.polyline({P(13, 7), P(13, 12.5), P(16.5, 14.5)});
        break;
    case ShellIcon::statistics:
        g.box(3, 3, 18, 18, 2);
        g.line(8, 16.5, 8, 12);
        g.line(12, 16.5, 12, 7.5);
        g.line(16, 16.5, 16, 10);
        break;
    case ShellIcon::addBox:
        g.box(3, 3, 18, 18, 2.5);
        g.line(12, 7.5, 12, 16.5);
        g.line(7.5, 12, 16.5, 12);
        break;
    case ShellIcon::edit:
        // A pencil over a base line.
        g.polygon({P(4, 20), P(4.5, 16), P(15.5, 5), P(19, 8.5), P(8, 19.5)});
        g.line(13, 7.5, 16.5, 11);
        break;
    case ShellIcon::receipt: {
        QPainterPath paper(g.at(4.5, 2.5));
        paper.lineTo(g.at(19.5, 2.5));
        paper.lineTo(g.at(19.5, 21.5));
        // Five teeth of 3 units cover the 15-unit width: the first goes by (18, 20) to (16.5,
        // 21.5), the last ends at (4.5, 21.5), right under the starting corner, so closing draws a
        // straight left edge.
        for (int i = 0; i < 5; ++i) {
            const qreal x = 19.5 - i * 3;
            paper.lineTo(g.at(x - 1.5, 20));
            paper.lineTo(g.at(x - 3, 21.5));
        }
        paper.closeSubpath();
        g.path(paper);
        g.stroke(1.6);
        g.line(8, 7.5, 16, 7.5);
        g.line(8, 11.5, 16, 11.5);
        g.line(8, 15.5, 13, 15.5);
        break;
    }
    case ShellIcon::inventory:
        // A box with its lid and label.
        g.box(2.5, 3, 19, 5, 1);
        g.polyline({P(4, 8), P(4, 21), P(20, 21), P(20, 8)});
        g.line(9.5, 12, 14.5, 12);
        break;
    case ShellIcon::error:
        g.circle(12, 12, 9.5);
        g.line(12, 6.5, 12, 13.5);
        g.fill();
        g.circle(12, 17, 1.3);
        break;
    case ShellIcon::login:
        // An arrow entering a door.
        g.polyline({P(13, 3), P(20, 3), P(20, 21), P(13, 21)});
        g.line(3, 12, 14.5, 12);
        g.polyline({P(10, 7.5), P(14.5, 12), P(10, 16.5)});
        break;
    case ShellIcon::systemUpdate:
        // A screen with an arrow coming down into it.
        g.box(5, 1.5, 14, 21, 2);
        g.line(12, 6, 12, 15);
        g.polyline({P(8.5, 11.5), P(12, 15), P(15.5, 11.5)});
        g.line(9.5, 19.5, 14.5, 19.5);
        break;
    case ShellIcon::download:
        g.line(12, 3, 12, 15);
        g.polyline({P(7, 10), P(12, 15), P(17, 10)});
        g.polyline({P(4, 16), P(4, 20.5), P(20, 20.5), P(20, 16)});
        break;
    case ShellIcon::restaurant:
        drawRestaurant(g);
        break;
    case ShellIcon::shoppingCart:
        drawShoppingCart(g);
        break;
    case ShellIcon::networkOff:
        // The waves share the centre (12, 20) and span 50° to 130°, even about the vertical; radii
        // 16, 11 and 6 put their tops at y = 4, 9 and 14.
        g.arc(12, 20, 16, 50, 80);
        g.arc(12, 20, 11, 50, 80);
        g.arc(12, 20, 6, 50, 80);
        g.line(3, 3, 21, 21);
        break;
    case ShellIcon::close:
        g.line(6, 6, 18, 18);
        g.line(18, 6, 6, 18);
        break;
    }
    painter.restore();
}

QIcon shellIcon(ShellIcon icon, const QColor& color, int side)
{
    return iconFromPainter(side, [&](QPainter& painter, const QRectF& box) { paintShellIcon(painter, icon, box, color); });
}
