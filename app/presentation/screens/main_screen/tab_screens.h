#pragma once

#include "app/presentation/screens/main_screen/main_tabs.h"

#include <functional>

class QWidget;

// Where the tab screens of the main screen join: each screen's issue sets its factory here
// (TabScreens::factory(TabScreen::sellProducts) = [] { return new SellProductsScreen; }). A tab
// whose screen has not joined yet shows a placeholder page named after the screen.
namespace TabScreens {

using Factory = std::function<QWidget*()>;

Factory& factory(TabScreen screen);
// The tab's screen, or its placeholder; objectName is the screen's name in lower camel case
// ("sellProductsScreen").
QWidget* create(const MainTab& tab);

} // namespace TabScreens
