#pragma once

// Short texts of backend operation results, so that a table row can give the expected result
// of any operation as one text: nothing, a flag, a decoded map, or a list of records named by
// their identity ("[P-1,P-2]").

#include "app/data/models/pos/beneficiary_unit_model.h"
#include "app/data/models/pos/cash_in_sale_result.h"
#include "app/data/models/pos/cashier_sale_item.h"
#include "app/data/models/pos/consigne_container_model.h"
#include "app/data/models/pos/product_category_model.h"
#include "app/data/models/pos/sale_history_model.h"
#include "app/data/models/pos/store_product_model.h"
#include "app/data/models/pos/tax_model.h"
#include "app/data/models/pos/transaction_response_model.h"
#include "app/data/models/record.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

QString resultText(bool value);                 // true, false
QString resultText(const QString& text);        // the text in quotes
QString resultText(const rec::Json& value);     // compact JSON
QString resultText(const ProductCategoryModel& category); // its code
QString resultText(const ProductModel& product);          // its id
QString resultText(const ConsigneContainer& container);   // its product id
QString resultText(const BeneficiaryUnitModel& unit);     // its id
QString resultText(const TaxModel& tax);                  // its code
QString resultText(const CashierSaleItem& sale);          // its sale id
QString resultText(const SaleHistoryModel& sale);         // its sale id
QString resultText(const TransactionResponseModel& outcome); // "ok: <message>" or "refused: <message>"
QString resultText(const CashInSaleResult& outcome);         // the same

template <typename T>
QString resultText(const std::optional<T>& value)
{
    return value ? resultText(*value) : QStringLiteral("nothing");
}

template <typename T>
QString resultText(const std::vector<T>& list)
{
    QStringList parts;
    for (const T& item : list)
        parts << resultText(item);
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}
