#pragma once

#include "app/utils/enums.h"

class QWidget;

// The width class of a window `width` logical pixels wide.
ScreenSize screenSizeForWidth(double width);
// The width class of the window that holds `widget`.
ScreenSize getScreenSize(const QWidget& widget);
