/*
 * Sorts a window's width into a size class, testing limits from the widest down so that the first
 * match wins.
 */
#include "app/utils/screen_size.h"

#include <QWidget>

ScreenSize screenSizeForWidth(double width)
{
    // The limit itself belongs to the class below: 900 is L, 600 is M.
    if (width > 900)
        return ScreenSize::XL;
    if (width > 600)
        return ScreenSize::L;
    if (width > 576)
        return ScreenSize::M;
    if (width >= 300)
        return ScreenSize::XS;
    return ScreenSize::S; // the narrowest class
}

ScreenSize getScreenSize(const QWidget& widget)
{
    return screenSizeForWidth(widget.window()->width());
}
