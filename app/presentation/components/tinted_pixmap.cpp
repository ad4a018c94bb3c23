/*
 * Recolours a pixmap by copying it onto a transparent one and filling over the copy; a null source
 * comes back as it is.
 */
#include "app/presentation/components/tinted_pixmap.h"

#include <QPainter>

QPixmap tintedPixmap(const QPixmap& source, const QColor& color)
{
    if (source.isNull())
        return source;
    QPixmap tinted(source.size());
    tinted.setDevicePixelRatio(source.devicePixelRatio());
    tinted.fill(Qt::transparent);
    QPainter painter(&tinted);
    painter.drawPixmap(0, 0, source);
    // SourceIn scales the fill by the alpha already there, so empty pixels stay empty.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), color);
    return tinted;
}
