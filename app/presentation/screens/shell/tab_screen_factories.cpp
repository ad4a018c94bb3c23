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
//     {TabScreen::sellProducts, [] { return new SellProductsScreen; }},
namespace TabScreens {

const std::map<TabScreen, Factory>& builtInFactories()
{
    static const std::map<TabScreen, Factory> factories = {
        {TabScreen::orders, [] { return new OrdersScreen; }},
        {TabScreen::account, [] { return new AccountScreen; }},
        {TabScreen::saleHistory, [] { return new SaleHistoryScreen; }},
        {TabScreen::products, [] { return new ProductsScreen; }},
        {TabScreen::sellProducts, [] { return new SellProductsScreen; }},
        {TabScreen::sellTickets, [] { return new SellTicketsScreen; }},
        {TabScreen::statistics, [] { return new StatisticsScreen; }},
        {TabScreen::ticketOrdersHistory, [] { return new TicketOrdersHistoryScreen; }},
        {TabScreen::qrCodeScanner, [] { return new QrCodeScannerScreen; }},
        {TabScreen::posProducts, [] { return new PosProductsScreen; }},
        {TabScreen::createItem, [] { return new CreateItemScreen; }},
        {TabScreen::cashier, [] { return new CashierScreen; }},
    };
    return factories;
}

} // namespace TabScreens
