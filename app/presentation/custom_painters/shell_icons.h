#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

// The symbols of the module chooser, the main screen's sidebar and the screens around them,
// drawn on a 24-unit grid so that they look the same on every system and take any colour.
enum class ShellIcon {
    foodBank,
    handshake,
    pointOfSale,
    ticket,
    gasStation,
    store,
    chevronLeft,
    chevronRight,
    qrScanner,
    history,
    statistics,
    addBox,
    edit,
    receipt,
    inventory,
    error,
    login,
    systemUpdate,
    download,
    restaurant,
    shoppingCart,
    networkOff,
    close,
};

void paintShellIcon(QPainter& painter, ShellIcon icon, const QRectF& box, const QColor& color);
// The symbol as an icon of side × side logical units, for buttons.
QIcon shellIcon(ShellIcon icon, const QColor& color, int side);
