/*
 * Builds QMargins from shorthand arguments, in the constructor's order of left, top, right,
 * bottom; a side that a helper does not take is 0.
 */
#pragma once

#include <QMargins>

// Inner-spacing shortcuts for layouts and style margins.
inline QMargins paddingSymmetric(int horizontal, int vertical)
{
    // (8, 4) gives 8 left and right, 4 top and bottom.
    return {horizontal, vertical, horizontal, vertical};
}

inline QMargins paddingLTRB(int left, int top, int right, int bottom)
{
    return {left, top, right, bottom};
}

inline QMargins paddingAll(int value)
{
    return {value, value, value, value};
}

inline QMargins paddingLeft(int value)
{
    return {value, 0, 0, 0};
}

inline QMargins paddingRight(int value)
{
    return {0, 0, value, 0};
}

inline QMargins paddingBottom(int value)
{
    return {0, 0, 0, value};
}
