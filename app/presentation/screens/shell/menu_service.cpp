#include "app/presentation/screens/shell/menu_service.h"

#include "app/config/app_localizations.h"

const std::vector<MenuService>& menuServices()
{
    static const std::vector<MenuService> french{
        {QStringLiteral("Restauration"), ShellIcon::foodBank, BeneficiaryType::restaurant, true},
        {QStringLiteral("Boutique"), ShellIcon::handshake, BeneficiaryType::shopping, false},
        {QStringLiteral("Point de vente"), ShellIcon::pointOfSale, BeneficiaryType::pos, false},
        {QStringLiteral("Billeterie"), ShellIcon::ticket, BeneficiaryType::event, true},
        {QStringLiteral("Gaz"), ShellIcon::gasStation, BeneficiaryType::gaz, true},
    };
    static const std::vector<MenuService> english{
        {QStringLiteral("Food"), ShellIcon::foodBank, BeneficiaryType::restaurant, true},
        {QStringLiteral("Deal"), ShellIcon::handshake, BeneficiaryType::shopping, false},
        {QStringLiteral("Point of sale"), ShellIcon::pointOfSale, BeneficiaryType::pos, false},
        {QStringLiteral("Ticketing"), ShellIcon::ticket, BeneficiaryType::event, true},
        {QStringLiteral("Gas"), ShellIcon::gasStation, BeneficiaryType::gaz, true},
    };
    return AppLocalizations::of().isFrench() ? french : english;
}
