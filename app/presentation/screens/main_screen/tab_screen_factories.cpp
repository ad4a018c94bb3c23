#include "app/presentation/screens/main_screen/tab_screens.h"

// One line per tab screen that the application ships:
//     {TabScreen::sellProducts, [] { return new SellProductsScreen; }},
namespace TabScreens {

const std::map<TabScreen, Factory>& builtInFactories()
{
    static const std::map<TabScreen, Factory> factories = {
    };
    return factories;
}

} // namespace TabScreens
