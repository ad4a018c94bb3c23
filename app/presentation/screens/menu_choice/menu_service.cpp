/*
 * Holds the module chooser's fixed table of tiles behind one accessor.
 */
#include "app/presentation/screens/menu_choice/menu_service.h"

const std::vector<MenuService>& menuServices()
{
    // Built on the first call and kept until the program ends, so callers share one list and the
    // returned reference stays valid.
    static const std::vector<MenuService> services{
        {QStringLiteral("Food"), ShellIcon::foodBank, BeneficiaryType::restaurant, true},
        {QStringLiteral("Deal"), ShellIcon::handshake, BeneficiaryType::shopping, false},
        {QStringLiteral("Point de vente"), ShellIcon::pointOfSale, BeneficiaryType::pos, false},
        {QStringLiteral("Billeterie"), ShellIcon::ticket, BeneficiaryType::event, true},
        {QStringLiteral("Gaz"), ShellIcon::gasStation, BeneficiaryType::gaz, true},
    };
    return services;
}
