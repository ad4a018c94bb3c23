#include "app/presentation/components/focus_ring.h"

#include <QPainter>
#include <QWidget>

void paintFocusRing(QPainter& painter, const QWidget* widget, const QRectF& shape, qreal radius)
{
    if (!widget->hasFocus())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(widget->palette().color(QPalette::WindowText), 2));
    painter.drawRoundedRect(shape.adjusted(1, 1, -1, -1), std::max<qreal>(0, radius - 1), std::max<qreal>(0, radius - 1));
    painter.setPen(QPen(widget->palette().color(QPalette::Window), 1));
    painter.drawRoundedRect(shape.adjusted(2.5, 2.5, -2.5, -2.5), std::max<qreal>(0, radius - 2.5), std::max<qreal>(0, radius - 2.5));
    painter.restore();
}
