/*
 * Builds the module list afresh on each call, so its labels are in the language active at that
 * moment; the chooser lays out its tiles in this order.
 */
#include "app/presentation/screens/shell/menu_service.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"

std::vector<MenuService> menuServices()
{
    return {
        {Texts::food(), ShellIcon::foodBank, BeneficiaryType::restaurant, true},
        {Texts::deal(), ShellIcon::handshake, BeneficiaryType::shopping, false},
        {Texts::pointOfSale(), ShellIcon::pointOfSale, BeneficiaryType::pos, false},
        {Texts::ticketing(), ShellIcon::ticket, BeneficiaryType::event, true},
        {Texts::gas(), ShellIcon::gasStation, BeneficiaryType::gaz, true},
    };
}
