#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

#include <functional>

class QPainter;

// The few symbols the shared components draw themselves, so that they look the same on every
// system and take any colour.
enum class PaintedIcon { back, refresh, check, arrowDropDown, lock, visibility, visibilityOff, search, sort, cheque };

void paintIcon(QPainter& painter, PaintedIcon icon, const QRectF& box, const QColor& color);
// The symbol as an icon of side × side logical units, for buttons.
QIcon paintedIcon(PaintedIcon icon, const QColor& color, int side);

// An icon of side × side logical units drawn by draw into the given box, at the screen's pixel
// density.
QIcon iconFromPainter(int side, const std::function<void(QPainter&, const QRectF&)>& draw);
