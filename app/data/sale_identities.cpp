/*
 * Builds a sale's keys from whichever of its id, reference and ticket are not blank once trimmed;
 * the prefixes keep equal values of different fields apart.
 */
#include "app/data/sale_identities.h"

std::vector<QString> identitiesFromSale(const SaleHistoryModel& sale)
{
    std::vector<QString> keys;
    if (const QString id = sale.saleId.trimmed(); !id.isEmpty())
        keys.push_back(QStringLiteral("id:") + id);
    if (const QString reference = sale.reference.trimmed(); !reference.isEmpty())
        keys.push_back(QStringLiteral("ref:") + reference);
    if (const QString ticket = sale.referenceTicket.trimmed(); !ticket.isEmpty())
        keys.push_back(QStringLiteral("ticket:") + ticket);
    // A sale with only the id " 42 " gives just "id:42"; with all three blank this key keeps the
    // list from being empty.
    if (keys.empty())
        keys.push_back(QStringLiteral("fallback:") + sale.date + QLatin1Char('_') + sale.totalAmount.toString());
    return keys;
}
