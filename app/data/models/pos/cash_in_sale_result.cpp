/*
 * Turns the cash-in response text into a result, replacing irregular parts with empty objects so
 * that the reads below need no checks of their own.
 */
#include "app/data/models/pos/cash_in_sale_result.h"

using rec::anyText;
using rec::at;

CashInSaleResult CashInSaleResult::fromResponse(const QString& text)
{
    rec::Json m = rec::parse(text);
    // A reply such as [] or null is treated as {}, which leaves isSuccess false.
    if (!m.is_object())
        m = rec::Json::object();
    const rec::Value dataValue = at(m, "data");
    const rec::Json data = !dataValue.absent() && dataValue.json->is_object() ? *dataValue.json : rec::Json::object();

    CashInSaleResult r;
    r.isSuccess = rec::untyped(at(m, "isSuccess")) == rec::Json(true);
    r.message = rec::anyTextOr(at(m, "message"));
    r.saleId = anyText(at(data, "saleId"));
    // The id inside "data" wins; the top-level "salesId" is used only when that gives none.
    if (!r.saleId)
        r.saleId = anyText(at(m, "salesId"));
    r.saleReference = anyText(at(data, "saleReference"));
    r.cashedInDate = rec::isoDate(at(data, "cashedInDate"));
    r.sellerName = anyText(at(data, "sellerName"));
    r.cashierName = anyText(at(data, "cashierName"));
    r.totalAmount = rec::asUnsignedAmount(at(data, "totalAmount"));
    r.paidAmount = rec::asUnsignedAmount(at(data, "paidAmount"));
    r.remainingAmount = rec::asUnsignedAmount(at(data, "remainingAmount"));
    return r;
}
