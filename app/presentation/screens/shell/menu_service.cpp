#include "app/presentation/screens/shell/menu_service.h"

#include "app/config/app_localizations.h"

std::vector<MenuService> menuServices()
{
    const AppLocalizations& texts = AppLocalizations::of();
    return {
        {texts.choose(QStringLiteral("Restauration"), QStringLiteral("Food")), ShellIcon::foodBank, BeneficiaryType::restaurant, true},
        {texts.choose(QStringLiteral("Boutique"), QStringLiteral("Deal")), ShellIcon::handshake, BeneficiaryType::shopping, false},
        {texts.choose(QStringLiteral("Point de vente"), QStringLiteral("Point of sale")), ShellIcon::pointOfSale, BeneficiaryType::pos, false},
        {texts.choose(QStringLiteral("Billeterie"), QStringLiteral("Ticketing")), ShellIcon::ticket, BeneficiaryType::event, true},
        {texts.choose(QStringLiteral("Gaz"), QStringLiteral("Gas")), ShellIcon::gasStation, BeneficiaryType::gaz, true},
    };
}
