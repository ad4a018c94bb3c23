/*
 * Builds a tab's widget from the factory set for it, else the built-in one, else a placeholder.
 */
#include "app/presentation/screens/shell/tab_screens.h"

#include "app/presentation/screens/shell/tab_placeholder.h"

#include <map>

namespace TabScreens {

Factory& factory(TabScreen screen)
{
    static std::map<TabScreen, Factory> factories;
    // operator[] adds an empty function for a screen not seen before, which callers can assign and
    // create() tests as unset.
    return factories[screen];
}

QWidget* create(const MainTab& tab, const AppOwners& owners)
{
    Factory make = factory(tab.screen);
    if (!make) {
        const auto& builtIn = builtInFactories();
        if (const auto found = builtIn.find(tab.screen); found != builtIn.end()) {
            make = found->second;
        }
    }
    QWidget* screen = make ? make(owners) : new TabPlaceholder(tab);
    QString name = tabScreenName(tab.screen);
    name[0] = name[0].toLower();
    screen->setObjectName(name);
    return screen;
}

} // namespace TabScreens
