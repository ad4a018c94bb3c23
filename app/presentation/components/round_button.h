#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QToolButton;

// A round button side × side named objectName: an icon (at side / 2) or a short glyph on a
// fill (transparent for a bare symbol).
QToolButton* roundIconButton(const QString& objectName, const QIcon& icon, const QColor& fill, int side = 38);
QToolButton* roundGlyphButton(const QString& objectName, const QString& glyph, const QColor& fill,
                              const QColor& glyphColor, int side = 36);
