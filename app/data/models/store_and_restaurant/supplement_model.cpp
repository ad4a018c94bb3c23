/*
 * Reads, writes, hashes and prints one extra of a product line, the innermost record of an order:
 * it holds only texts and numbers, with no list below it. OrderProductModel uses its reader for
 * each element of "supplements", and its text form becomes part of the line's and then the
 * order's.
 */
#include "app/data/models/store_and_restaurant/supplement_model.h"

SupplementModel SupplementModel::fromMap(const rec::Json& m)
{
    SupplementModel r;
    // The one-p spelling is the key itself: correcting it here would look up another key, and
    // toMap has to keep the same spelling for the record to be read back.
    r.suplementProductId = rec::text(rec::at(m, "suplementProductId"));
    r.suplementProductName = rec::text(rec::at(m, "suplementProductName"));
    r.suplementProductSellingprice = rec::unsignedAmount(rec::at(m, "suplementProductSellingprice"));
    r.imgUrl = rec::text(rec::at(m, "imgUrl"));
    r.supplementAmount = rec::unsignedAmount(rec::at(m, "supplementAmount"));
    r.quantity = rec::unsignedQuantity(rec::at(m, "quantity"));
    return r;
}

rec::Json SupplementModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["suplementProductId"] = rec::json(suplementProductId);
    m["suplementProductName"] = rec::json(suplementProductName);
    m["suplementProductSellingprice"] = rec::json(suplementProductSellingprice);
    m["imgUrl"] = rec::json(imgUrl);
    m["supplementAmount"] = rec::json(supplementAmount);
    m["quantity"] = rec::json(quantity);
    return m;
}

QString SupplementModel::toJson() const
{
    return rec::dump(toMap());
}

// Covers the same members as operator==; a member left out would still be correct but would make
// more unequal supplements collide.
size_t SupplementModel::hashCode() const
{
    return rec::hashAll(suplementProductId, suplementProductName, suplementProductSellingprice, imgUrl,
                        supplementAmount, quantity);
}

QString SupplementModel::toString() const
{
    return rec::TextForm("SupplementModel")
        .field("suplementProductId", rec::quoted(suplementProductId))
        .field("suplementProductName", rec::quoted(suplementProductName))
        .field("suplementProductSellingprice", suplementProductSellingprice)
        .field("imgUrl", rec::quoted(imgUrl))
        .field("supplementAmount", supplementAmount)
        .field("quantity", quantity)
        .str();
}
