#include "app/presentation/screens/payment/operator_list_message.h"

#include "app/config/app_localizations.h"

QString operatorListMessage(const std::optional<std::vector<OperatorModel>>& operators)
{
    const AppLocalizations& texts = AppLocalizations::of();
    if (!operators)
        return texts.choose(QStringLiteral("La liste des opérateurs n'a pas pu être lue. Réessayez."),
                            QStringLiteral("The list of carriers could not be read. Try again."));
    return texts.choose(QStringLiteral("Aucun opérateur disponible"), QStringLiteral("No available carriers"));
}
