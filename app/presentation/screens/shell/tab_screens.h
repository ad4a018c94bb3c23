#pragma once

#include "app/presentation/screens/shell/main_tabs.h"
#include "app/presentation/state/app_owners.h"

#include <functional>
#include <map>

class QWidget;

// Where the tab screens of the main screen join: each screen adds one line to
// builtInFactories() (tab_screen_factories.cpp). A tab whose screen has not joined yet shows a
// placeholder page named after the screen. Tests may set factory(screen) to a stand-in of their
// own; a factory set that way wins over the built-in one.
namespace TabScreens {

// A tab screen made with the owners the main screen hands on.
using Factory = std::function<QWidget*(const AppOwners& owners)>;

Factory& factory(TabScreen screen);
// The screens the application ships, by tab.
const std::map<TabScreen, Factory>& builtInFactories();
// The tab's screen, or its placeholder; objectName is the screen's name in lower camel case
// ("sellProductsScreen").
QWidget* create(const MainTab& tab, const AppOwners& owners);

} // namespace TabScreens
