/*
 * Reads package summaries and package details, writes them back as maps, and builds the bodies of
 * the create and update requests. The offline texts are made from the same toJson maps and read by
 * the same fromJson functions, so a key renamed on one side only would make stored packages lose
 * that value or fail to read. Product lines leave their shared fields to PackageLine and add the
 * quantity.
 */
#include "app/data/models/pos/package_models.h"

#include "app/data/models/pos/package_lines.h"
#include "app/data/models/record_cache.h"

// ---- PackageSummary ----------------------------------------------------------------------

PackageSummary PackageSummary::fromJson(const rec::Json& m)
{
    PackageSummary r;
    r.code = rec::text(rec::at(m, "code"));
    r.label = rec::normalizeText(rec::at(m, "label"));
    // A missing date becomes the time of reading, so reading one map twice can give two different
    // dates. Once written by toJson, that time looks like any other date.
    r.dateCreation = rec::isoDateOrNow(rec::at(m, "dateCreation"));
    r.dateUpdate = rec::isoDateOrNow(rec::at(m, "dateUpdate"));
    (void)rec::optInteger(rec::at(m, "productCount")); // a JSON integer only
    // The same key is read twice. The call above is there for its check alone and its result is
    // dropped: 12 passes and is counted here, while 12.0 fails the read.
    r.productCount = rec::count(rec::at(m, "productCount"));
    return r;
}

rec::Json PackageSummary::toJson() const
{
    rec::Json m = rec::Json::object();
    m["code"] = rec::json(code);
    m["label"] = rec::json(label);
    m["dateCreation"] = rec::json(dateCreation);
    m["dateUpdate"] = rec::json(dateUpdate);
    m["productCount"] = rec::json(productCount);
    return m;
}

QString PackageSummary::toString() const
{
    return rec::TextForm("PackageSummary").field("code", code).field("label", label).field("productCount", productCount).str();
}

QString PackageSummary::toCacheText(const std::vector<PackageSummary>& packages)
{
    return rec::encodeMapArray(packages);
}

std::vector<PackageSummary> PackageSummary::fromCacheText(const QString& text)
{
    return rec::decodeMapArray(text, PackageSummary::fromJson);
}

// ---- PackageProductView ------------------------------------------------------------------

PackageProductView PackageProductView::fromJson(const rec::Json& m)
{
    PackageProductView r;
    r.readShared(m);
    // The share of the package's price each content takes is worked out from it: held to the bound.
    r.quantity = rec::asUnsignedQuantity(rec::at(m, "quantity"), 1).toDouble();
    return r;
}

rec::Json PackageProductView::toJson() const
{
    // The key has to match the one fromJson reads the quantity from.
    return writeWithCount("quantity", rec::json(quantity));
}

QString PackageProductView::toString() const
{
    return rec::TextForm("PackageProductView")
        .field("productId", productId)
        .field("name", name)
        .field("price", sellingPrice)
        .field("quantity", quantity)
        .str();
}

// ---- PackageDetails ----------------------------------------------------------------------

PackageDetails PackageDetails::fromJson(const rec::Json& m)
{
    PackageDetails r;
    r.code = rec::text(rec::at(m, "code"));
    r.label = rec::normalizeText(rec::at(m, "label"));
    r.dateCreation = rec::isoDateOrNow(rec::at(m, "dateCreation"));
    r.dateUpdate = rec::isoDateOrNow(rec::at(m, "dateUpdate"));
    r.createdBy = rec::normalizeText(rec::at(m, "createdBy"));
    r.updatedBy = rec::normalizeText(rec::at(m, "updatedBy"));
    r.contents = rec::strictList(rec::at(m, "contents"), PackageProductView::fromJson);
    return r;
}

rec::Json PackageDetails::toJson() const
{
    rec::Json m = rec::Json::object();
    m["code"] = rec::json(code);
    m["label"] = rec::json(label);
    m["dateCreation"] = rec::json(dateCreation);
    m["dateUpdate"] = rec::json(dateUpdate);
    m["createdBy"] = rec::json(createdBy);
    m["updatedBy"] = rec::json(updatedBy);
    m["contents"] = rec::json(contents);
    return m;
}

// Each price already covers its whole line, so quantities play no part: 3 units priced 500 and 1
// unit priced 200 give 700, not 1700.
double PackageDetails::totalPrice() const
{
    return package_lines::totalPrice(contents);
}

QString PackageDetails::toCacheText(const PackageDetails& details)
{
    return rec::dump(details.toJson());
}

PackageDetails PackageDetails::fromCacheText(const QString& text)
{
    // Stored details pass through the same reader as any other map, so its rules for dates and
    // quantities apply here too.
    return fromJson(rec::parseObject(text));
}

// ---- request bodies ----------------------------------------------------------------------

rec::Json CreatePackageRequest::toJson() const
{
    rec::Json m = rec::Json::object();
    m["label"] = rec::json(label);
    m["storageLocationId"] = rec::json(storageLocationId);
    // The three arrays are matched by position and written as they stand, so the caller must fill
    // them in step. With ids [A, B], quantities [2, 1] and prices [900, 300], B goes in as 1 unit
    // for 300.
    m["productIds"] = rec::json(productIds);
    m["quantities"] = rec::json(quantities);
    m["sellingPrices"] = rec::json(sellingPrices);
    return m;
}

// Writes all three values whatever changed. To change only the quantity, the caller must also fill
// in the current price, or the default 0 is sent.
rec::Json UpdatePackageItem::toJson() const
{
    rec::Json m = rec::Json::object();
    m["productId"] = rec::json(productId);
    m["sellingPrice"] = rec::json(sellingPrice);
    m["quantity"] = rec::json(quantity);
    return m;
}

// A blank label and empty lists add no key, so a request without changes gives an empty object. It
// also means that a label cannot be cleared this way: a label of two spaces is simply not sent.
rec::Json UpdatePackageRequest::toJson() const
{
    rec::Json m = rec::Json::object();
    package_lines::putChangedLabel(m, label);
    package_lines::putIfNotEmpty(m, "addOrUpdateItems", addOrUpdateItems);
    package_lines::putIfNotEmpty(m, "removeProductIds", removeProductIds);
    return m;
}
