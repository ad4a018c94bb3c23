#include "app/presentation/screens/main_screen/tab_screens.h"

#include "app/presentation/screens/home_tabs/pos/sell_products_screen.h"
#include "app/presentation/screens/orders/orders_screen.h"

// One line per tab screen that the application ships:
//     {TabScreen::sellProducts, [] { return new SellProductsScreen; }},
namespace TabScreens {

const std::map<TabScreen, Factory>& builtInFactories()
{
    static const std::map<TabScreen, Factory> factories = {
        {TabScreen::orders, [] { return new OrdersScreen; }},
        {TabScreen::sellProducts, [] { return new SellProductsScreen; }},
    };
    return factories;
}

} // namespace TabScreens
