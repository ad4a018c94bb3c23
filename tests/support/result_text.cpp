/*
 * Turns values and records into the short texts that tables of expected results compare. Records
 * are named by their identifying field, and outcomes by success and message.
 */
#include "support/result_text.h"

namespace {

// Shared by the two outcome types so that they read alike: a refusal with the message Closed gives
// "refused: Closed".
QString outcomeText(bool isSuccess, const QString& message)
{
    return (isSuccess ? QStringLiteral("ok: ") : QStringLiteral("refused: ")) + message;
}

} // namespace

QString resultText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString resultText(const QString& text)
{
    // Quoted, so an empty string still shows as a pair of quotes.
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString resultText(const rec::Json& value)
{
    // Compares as JSON text, so nested values count too.
    return rec::dump(value);
}

QString resultText(const ProductCategoryModel& category)
{
    return category.categoryCode;
}

QString resultText(const ProductModel& product)
{
    return product.productId;
}

QString resultText(const ConsigneContainer& container)
{
    return container.productId;
}

QString resultText(const BeneficiaryUnitModel& unit)
{
    return unit.id;
}

QString resultText(const TaxModel& tax)
{
    return tax.code;
}

QString resultText(const CashierSaleItem& sale)
{
    // The sale's id only: two items with the same id read the same whatever else differs.
    return sale.saleId;
}

QString resultText(const SaleHistoryModel& sale)
{
    return sale.saleId;
}

QString resultText(const TransactionResponseModel& outcome)
{
    return outcomeText(outcome.isSuccess, outcome.message);
}

QString resultText(const CashInSaleResult& outcome)
{
    return outcomeText(outcome.isSuccess, outcome.message);
}
