/*
 * Tests only whether a list is there, not its length, so call it when no operator can be offered.
 */
#include "app/presentation/screens/payment/operator_list_message.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"

QString operatorListMessage(const std::optional<std::vector<OperatorModel>>& operators)
{
    if (!operators)
        return Texts::theListOfCarriersCouldNot();
    return Texts::noAvailableCarriers();
}
