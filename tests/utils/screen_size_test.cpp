/*
 * Checks the size class given by a width, and that a widget is classed by its window.
 */
#include "app/utils/screen_size.h"

#include <QWidget>

#include <gtest/gtest.h>

TEST(ScreenSize, WidthClassesAtTheirThresholds)
{
    // XS lies above S here and runs from 300 to 576; M ends at 600 and L at 900, both included.
    const struct {
        double width;
        ScreenSize size;
    } cases[] = {
        {901, ScreenSize::XL}, {900, ScreenSize::L},  {601, ScreenSize::L},  {600, ScreenSize::M},
        {577, ScreenSize::M},  {576, ScreenSize::XS}, {300, ScreenSize::XS}, {299, ScreenSize::S},
        {0, ScreenSize::S},
    };
    for (const auto& c : cases)
        EXPECT_EQ(screenSizeForWidth(c.width), c.size) << c.width;
}

TEST(ScreenSize, AWidgetTakesTheClassOfItsWindow)
{
    QWidget window;
    window.resize(1280, 720);
    QWidget child(&window);
    child.resize(200, 100);
    // By its own width of 200 the child would be S.
    EXPECT_EQ(getScreenSize(child), ScreenSize::XL);
}
