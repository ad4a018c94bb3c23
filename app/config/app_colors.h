#pragma once

#include <QColor>

// The application's brand colour: the seed of the themes until a merchant brings its own, and
// the fixed colour of tiles, buttons and the scanner frame.
inline const QColor appColor = QColor::fromRgba(0xFFDC5D2A);

// The brand colour at alpha 30 (12 %): the light tint behind brand-coloured controls.
inline const QColor appColorSurface = QColor::fromRgba(0x1EDC5D2A);
