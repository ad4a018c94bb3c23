/*
 * Reads the sales that wait at the cashier desk. Single values are read leniently in fromMap,
 * while the list around them is read strictly.
 */
#include "app/data/models/pos/cashier_sale_item.h"

using rec::anyText;
using rec::at;

CashierSaleItem CashierSaleItem::fromMap(const rec::Json& m)
{
    CashierSaleItem item;
    item.saleId = rec::anyTextOr(at(m, "saleId"));
    item.saleReference = anyText(at(m, "saleReference"));
    item.date = rec::isoDate(at(m, "date"));
    item.totalAmount = rec::asUnsignedAmount(at(m, "totalAmount"));
    item.sellerName = anyText(at(m, "sellerName"));
    // The text "true" or the number 1 leaves the sale as not cashed in.
    item.isCashedIn = rec::untyped(at(m, "isCashedIn")) == rec::Json(true);
    item.cashedInDate = rec::isoDate(at(m, "cashedInDate"));
    item.cashierName = anyText(at(m, "cashierName"));
    return item;
}

std::vector<CashierSaleItem> CashierSaleItem::listFromResponse(const QString& text)
{
    const rec::Json decoded = rec::parse(text);
    // The value points into decoded, which must stay alive until the list is built.
    return rec::requiredList(rec::Value(&decoded, "reply"), fromMap);
}
