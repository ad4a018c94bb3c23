#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

// The symbols of the account screen and the screens it opens, on the same 24-unit grid as the
// shell's symbols.
enum class AccountIcon {
    lock,
    payments,
    pause,
    play,
    print,
    devices,
    language,
    palette,
    logout,
    mail,
    phone,
    place,
    share,
    chevronDown,
    visibility,
    visibilityOff,
    lightMode,
    darkMode,
};

void paintAccountIcon(QPainter& painter, AccountIcon icon, const QRectF& box, const QColor& color);
// The symbol as an icon of side × side logical units.
QIcon accountIcon(AccountIcon icon, const QColor& color, int side);
