/*
 * Ties tab screens to the functions that build them, as a table looked up by TabScreen. create()
 * in tab_screens.cpp turns to it only when no factory was set for the tab, calls the function it
 * finds with the application's owners and gets a new widget back. No screen is built while the
 * table is filled: each row holds a function that runs at every creation, so two calls give two
 * separate widgets.
 */
#include "app/presentation/screens/shell/tab_screens.h"

#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/cashier/cashier_screen.h"
#include "app/presentation/screens/orders/orders_screen.h"
#include "app/presentation/screens/account/account_screen.h"
#include "app/presentation/screens/history/sale_history_screen.h"
#include "app/presentation/screens/catalogue/pos_products_screen.h"
#include "app/presentation/screens/catalogue/create_item_screen.h"
#include "app/presentation/screens/orders/products_screen.h"
#include "app/presentation/screens/ticketing/qr_code_scanner_screen.h"
#include "app/presentation/screens/ticketing/sell_tickets_screen.h"
#include "app/presentation/screens/ticketing/statistics_screen.h"
#include "app/presentation/screens/ticketing/ticket_orders_history_screen.h"

// One line per tab screen that the application ships:
//     {TabScreen::sellProducts, [](const AppOwners& owners) { return new SellProductsScreen(owners); }},
namespace TabScreens {

const std::map<TabScreen, Factory>& builtInFactories()
{
    // Filled on the first call and kept until the program ends, so the returned reference stays
    // valid. Being const, it takes no rows at run time. A second row with the same key would be
    // dropped silently, since std::map keeps the first.
    static const std::map<TabScreen, Factory> factories = {
        {TabScreen::orders, [](const AppOwners& owners) { return new OrdersScreen(owners); }},
        {TabScreen::account, [](const AppOwners& owners) { return new AccountScreen(owners); }},
        {TabScreen::saleHistory, [](const AppOwners& owners) { return new SaleHistoryScreen(owners); }},
        {TabScreen::products, [](const AppOwners& owners) { return new ProductsScreen(owners); }},
        {TabScreen::sellProducts, [](const AppOwners& owners) { return new SellProductsScreen(owners); }},
        {TabScreen::sellTickets, [](const AppOwners& owners) { return new SellTicketsScreen(owners); }},
        {TabScreen::statistics, [](const AppOwners& owners) { return new StatisticsScreen(owners); }},
        {TabScreen::ticketOrdersHistory, [](const AppOwners& owners) { return new TicketOrdersHistoryScreen(owners); }},
        {TabScreen::qrCodeScanner, [](const AppOwners& owners) { return new QrCodeScannerScreen(owners); }},
        {TabScreen::posProducts, [](const AppOwners& owners) { return new PosProductsScreen(owners); }},
        {TabScreen::createItem, [](const AppOwners& owners) { return new CreateItemScreen(owners); }},
        {TabScreen::cashier, [](const AppOwners& owners) { return new CashierScreen(owners); }},
    };
    return factories;
}

} // namespace TabScreens
