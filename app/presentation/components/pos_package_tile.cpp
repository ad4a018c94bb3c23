/*
 * Paints a product package's card from its summary, keeping nothing between calls. The card itself
 * is left to packageCard, which gets the label, the count line and a callback that draws the open
 * box as the symbol.
 */
#include "app/presentation/components/pos_package_tile.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/tile_painting.h"

#include <QPainter>

using namespace TilePainting;

QString PosPackageTile::countText(const PackageSummary& summary)
{
    return Texts::products() + QStringLiteral(": ")
           + QString::number(summary.productCount);
}

void PosPackageTile::paintOpenBox(QPainter& painter, const QRectF& box, const QColor& color)
{
    // The pen, brush and render hint set below must not leak into the caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The largest centred square keeps the symbol's proportions: a 120 x 80 box gives s = 80, with
    // 20 free on either side.
    const qreal s = std::min(box.width(), box.height());
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    // The stroke scales with the symbol, 3 at s = 42, but stays at 1.5 once s drops below 21.
    QPen pen(color, std::max(1.5, s / 14), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The body of the box, its rim, and the two flaps folded open.
    const QRectF body(r.left() + s * 0.18, r.top() + s * 0.42, s * 0.64, s * 0.45);
    painter.drawRect(body);
    // At s = 100 the body spans 18 to 82 across and the flaps reach out to 6 and 94, which leaves
    // room for half the stroke inside the square.
    painter.drawLine(QPointF(body.left(), body.top()), QPointF(body.left() - s * 0.12, body.top() - s * 0.18));
    painter.drawLine(QPointF(body.left() - s * 0.12, body.top() - s * 0.18), QPointF(body.center().x() - s * 0.06, body.top() - s * 0.18));
    painter.drawLine(QPointF(body.center().x() - s * 0.06, body.top() - s * 0.18), QPointF(body.center().x(), body.top()));
    painter.drawLine(QPointF(body.right(), body.top()), QPointF(body.right() + s * 0.12, body.top() - s * 0.18));
    painter.drawLine(QPointF(body.right() + s * 0.12, body.top() - s * 0.18), QPointF(body.center().x() + s * 0.06, body.top() - s * 0.18));
    painter.drawLine(QPointF(body.center().x() + s * 0.06, body.top() - s * 0.18), QPointF(body.center().x(), body.top()));
    painter.drawLine(QPointF(body.center().x(), body.top()), QPointF(body.center().x(), body.bottom()));
    painter.restore();
}

void PosPackageTile::paint(QPainter& painter, const QRect& rect, const PackageSummary& summary, const QPalette&,
                           const QFont& font, bool hovered)
{
    packageCard(painter, rect, summary.label, countText(summary), kAccent, font, hovered,
                [](QPainter& p, const QRectF& symbol) { paintOpenBox(p, symbol, withOpacity(Qt::white, 0.8)); });
}
