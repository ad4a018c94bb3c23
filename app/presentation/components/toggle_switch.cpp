/*
 * Paints a checkable button by hand as a sliding switch: the base class keeps the checked state
 * and handles clicks, and the painting reads that state afresh.
 */
#include "app/presentation/components/toggle_switch.h"

#include "app/config/app_colors.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(const QString& objectName, QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(objectName);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kWidth, kHeight);
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
    const QColor off = palette().color(QPalette::Mid);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? appColor : off);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal diameter = height() - 2;
    // With the fixed 44 x 24 size the thumb is 22 wide: on puts it at 44 - 22 - 1 = 21, off at 1,
    // which leaves a pixel beside it for the outline.
    const qreal x = isChecked() ? width() - diameter - 1 : 1;
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
    painter.drawEllipse(QRectF(x, 1, diameter, diameter));
}
