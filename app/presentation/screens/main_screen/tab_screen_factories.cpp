#include "app/presentation/screens/main_screen/tab_screens.h"

#include "app/presentation/screens/orders/orders_screen.h"
#include "app/presentation/screens/ticketing/sell_tickets_screen.h"

// One line per tab screen that the application ships:
//     {TabScreen::sellProducts, [] { return new SellProductsScreen; }},
namespace TabScreens {

const std::map<TabScreen, Factory>& builtInFactories()
{
    static const std::map<TabScreen, Factory> factories = {
        {TabScreen::orders, [] { return new OrdersScreen; }},
        {TabScreen::sellTickets, [] { return new SellTicketsScreen; }},
    };
    return factories;
}

} // namespace TabScreens
