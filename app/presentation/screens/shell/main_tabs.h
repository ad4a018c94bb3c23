#pragma once

#include "app/presentation/custom_painters/shell_icons.h"
#include "app/utils/enums.h"

#include <QString>

#include <vector>

// The screens a module shows as tabs of the main screen.
enum class TabScreen {
    sellTickets,
    qrCodeScanner,
    ticketOrdersHistory,
    statistics,
    cashier,
    sellProducts,
    createItem,
    posProducts,
    saleHistory,
    orders,
    products,
    account,
};

// One sidebar entry.
struct NavItem {
    ShellIcon selectedIcon;
    ShellIcon unselectedIcon;
    QString label;
};

struct MainTab {
    TabScreen screen;
    NavItem item; // the account tab is reached through the account tile; its item is unused
};

// What decides the point-of-sale tabs, read from the session when the tabs are built.
struct MainTabRoles {
    bool isCashier = false;         // cashier mode on, and the terminal role is Caissier
    bool showCreateItemTab = false; // the create tab has at least one action for this user
};

// The session's roles as they are now.
MainTabRoles currentTabRoles();

// The tabs of a module, in sidebar order, labels in the active language; the account tab is
// always the last one.
std::vector<MainTab> mainTabs(BeneficiaryType module, const MainTabRoles& roles);

// The screen's class name ("SellProductsScreen").
QString tabScreenName(TabScreen screen);
