/*
 * Decides which tabs the main screen offers for a module and in what order. currentTabRoles boils
 * the session down to two flags, and mainTabs turns a module and those flags into a list without
 * reading the session itself, so a caller can also ask for the tabs of roles that the signed-in
 * user does not hold. The label texts are fetched while the list is built, so after a language
 * change the list has to be built again.
 */
#include "app/presentation/screens/shell/main_tabs.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/screens/catalogue/create_item_screen.h"
#include "app/utils/globals.h"
#include "app/data/permissions.h"
#include "app/data/signed_in_session.h"

MainTabRoles currentTabRoles()
{
    MainTabRoles roles;
    // Cashier mode and the Caissier terminal role must both hold. The record is tested first
    // because nobody may be signed in, and a cashier flag that was never set counts as off.
    roles.isCashier = signedInRecord() && signedInRecord()->isCashierMode.value_or(false)
                   && tpeRoleFromString(signedInRecord()->tpeRole) == TpeRole::Caissier;
    roles.showCreateItemTab = CreateItemScreen::hasVisibleActions();
    return roles;
}

std::vector<MainTab> mainTabs(BeneficiaryType module, const MainTabRoles& roles)
{
    const QString sell = Texts::sell();
    const QString history = Texts::history();
    std::vector<MainTab> tabs;
    switch (module) {
    case BeneficiaryType::event:
        tabs = {
            {TabScreen::sellTickets, {ShellIcon::ticket, ShellIcon::ticket, sell}},
            {TabScreen::qrCodeScanner, {ShellIcon::qrScanner, ShellIcon::qrScanner, Texts::scan()}},
            {TabScreen::ticketOrdersHistory, {ShellIcon::history, ShellIcon::history, history}},
            {TabScreen::statistics, {ShellIcon::statistics, ShellIcon::statistics, Texts::statistics()}},
        };
        break;
    case BeneficiaryType::pos:
        // The first tab is either the cashier or the selling screen, never both, and the create
        // tab is optional, so positions shift. A cashier without create actions gets four tabs
        // with the account at index 3; a seller with them gets five with the account at index 4.
        // Find a tab by its TabScreen, not by a fixed index.
        if (roles.isCashier)
            tabs.push_back({TabScreen::cashier, {ShellIcon::pointOfSale, ShellIcon::pointOfSale, Texts::cashIn()}});
        else
            tabs.push_back({TabScreen::sellProducts, {ShellIcon::pointOfSale, ShellIcon::pointOfSale, sell}});
        if (roles.showCreateItemTab)
            tabs.push_back({TabScreen::createItem, {ShellIcon::addBox, ShellIcon::addBox, Texts::add()}});
        tabs.push_back({TabScreen::posProducts, {ShellIcon::edit, ShellIcon::edit, Texts::manage()}});
        tabs.push_back({TabScreen::saleHistory, {ShellIcon::history, ShellIcon::history, history}});
        break;
    case BeneficiaryType::restaurant:
    case BeneficiaryType::shopping:
    case BeneficiaryType::gaz:
        tabs = {
            {TabScreen::orders, {ShellIcon::receipt, ShellIcon::receipt, Texts::orders()}},
            {TabScreen::products, {ShellIcon::inventory, ShellIcon::inventory, Texts::products()}},
        };
        break;
    }
    // Added after the switch so that every module gets it and it stays last.
    tabs.push_back({TabScreen::account, {ShellIcon::store, ShellIcon::store, Texts::account()}});
    return tabs;
}

QString tabScreenName(TabScreen screen)
{
    // With no default label, compilers can warn when a new TabScreen has no name here; the empty
    // string after the switch only serves values outside the enum.
    switch (screen) {
    case TabScreen::sellTickets: return QStringLiteral("SellTicketsScreen");
    case TabScreen::qrCodeScanner: return QStringLiteral("QrCodeScannerScreen");
    case TabScreen::ticketOrdersHistory: return QStringLiteral("TicketOrdersHistoryScreen");
    case TabScreen::statistics: return QStringLiteral("StatisticsScreen");
    case TabScreen::cashier: return QStringLiteral("CashierScreen");
    case TabScreen::sellProducts: return QStringLiteral("SellProductsScreen");
    case TabScreen::createItem: return QStringLiteral("CreateItemScreen");
    case TabScreen::posProducts: return QStringLiteral("PosProductsScreen");
    case TabScreen::saleHistory: return QStringLiteral("SaleHistoryScreen");
    case TabScreen::orders: return QStringLiteral("OrdersScreen");
    case TabScreen::products: return QStringLiteral("ProductsScreen");
    case TabScreen::account: return QStringLiteral("AccountScreen");
    }
    return QString();
}
