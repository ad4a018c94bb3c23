/*
 * Builds each flag from rectangles and lines measured against the box, so it scales to any size.
 * The entry function turns away unknown codes, then clips to a rounded box and calls the painter
 * of the chosen flag. Those painters change the pen and paint past the corners freely, because the
 * entry function saves the painter, clips it and restores it around them.
 */
#include "app/presentation/components/flag_painter.h"

#include <QPainter>
#include <QPainterPath>

namespace {

void paintFrance(QPainter& painter, const QRectF& box)
{
    const qreal third = box.width() / 3;
    painter.fillRect(QRectF(box.left(), box.top(), third, box.height()), QColor(0x00, 0x23, 0x95));
    painter.fillRect(QRectF(box.left() + third, box.top(), third, box.height()), Qt::white);
    // The last band takes the width that remains rather than a third, so rounding leaves no gap at
    // the right edge.
    painter.fillRect(QRectF(box.left() + 2 * third, box.top(), box.width() - 2 * third, box.height()), QColor(0xED, 0x29, 0x39));
}

void paintUnitedKingdom(QPainter& painter, const QRectF& box)
{
    const QColor blue(0x01, 0x21, 0x69);
    const QColor red(0xC8, 0x10, 0x2E);
    painter.fillRect(box, blue);
    const qreal unit = box.height() / 30.0; // the flag is 60 × 30 units
    // Each diagonal is laid twice, wide white and then narrow red. In a box 60 high a unit is 2,
    // so the white is 12 wide and the red 4.
    painter.setPen(QPen(Qt::white, 6 * unit));
    painter.drawLine(box.topLeft(), box.bottomRight());
    painter.drawLine(box.bottomLeft(), box.topRight());
    painter.setPen(QPen(red, 2 * unit));
    painter.drawLine(box.topLeft(), box.bottomRight());
    painter.drawLine(box.bottomLeft(), box.topRight());
    painter.setPen(Qt::NoPen);
    const QPointF centre = box.center();
    // The upright cross goes over the diagonals: 10 units of white under 6 of red leave a white
    // edge of 2 units on either side.
    painter.fillRect(QRectF(box.left(), centre.y() - 5 * unit, box.width(), 10 * unit), Qt::white);
    painter.fillRect(QRectF(centre.x() - 5 * unit, box.top(), 10 * unit, box.height()), Qt::white);
    painter.fillRect(QRectF(box.left(), centre.y() - 3 * unit, box.width(), 6 * unit), red);
    painter.fillRect(QRectF(centre.x() - 3 * unit, box.top(), 6 * unit, box.height()), red);
}

} // namespace

bool paintLanguageFlag(QPainter& painter, const QString& languageCode, const QRectF& box)
{
    if (languageCode != QLatin1String("fr") && languageCode != QLatin1String("en"))
        return false;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(box, box.height() * 0.12, box.height() * 0.12);
    painter.setClipPath(clip);
    if (languageCode == QLatin1String("fr"))
        paintFrance(painter, box);
    else
        paintUnitedKingdom(painter, box);
    painter.restore();
    return true;
}
