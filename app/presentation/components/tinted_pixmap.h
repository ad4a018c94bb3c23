#pragma once

#include <QColor>
#include <QPixmap>

// The pixmap's shape filled with color: every visible pixel takes the colour, keeping its
// own transparency.
QPixmap tintedPixmap(const QPixmap& source, const QColor& color);
