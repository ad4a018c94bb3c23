/*
 * Turns service package records from JSON maps into typed values and back, and writes the bodies
 * of the create and update requests. Each reader fills a fresh value key by key and each writer
 * builds a new map, so the functions share no state and need no order of calls. Lists nest: the
 * package details and the bought package hand the elements of their list to the line type's own
 * fromJson. Rules about unset, blank or empty values on writing sit in the package_lines helpers.
 */
#include "app/data/models/pos/service_package_models.h"

#include "app/data/models/pos/package_lines.h"

// ---- ServicePackageSummary ---------------------------------------------------------------

ServicePackageSummary ServicePackageSummary::fromJson(const rec::Json& m)
{
    ServicePackageSummary r;
    // The id is accepted under two names, while toJson writes only servicePackageId, which this
    // lookup also covers.
    r.id = rec::text(rec::fallback(m, {"servicePackageId", "id"}));
    r.reference = rec::normalizeText(rec::at(m, "reference"));
    r.label = rec::normalizeText(rec::at(m, "label"));
    // A missing date becomes the current time, so reading the same map twice can give different
    // dates; operator== compares the id alone and is not affected.
    r.dateCreation = rec::isoDateOrNow(rec::at(m, "dateCreation"));
    r.dateUpdate = rec::isoDateOrNow(rec::at(m, "dateUpdate"));
    r.serviceCount = rec::parseInt(rec::at(m, "serviceCount"));
    r.createdBy = rec::normalizeText(rec::at(m, "createdBy"));
    // A map that does not say is taken as active, like the member's initial value.
    r.isActive = rec::boolean(rec::at(m, "isActive"), true);
    return r;
}

rec::Json ServicePackageSummary::toJson() const
{
    rec::Json m = rec::Json::object();
    m["servicePackageId"] = rec::json(id);
    m["reference"] = rec::json(reference);
    m["label"] = rec::json(label);
    m["dateCreation"] = rec::json(dateCreation);
    m["dateUpdate"] = rec::json(dateUpdate);
    m["serviceCount"] = rec::json(serviceCount);
    m["createdBy"] = rec::json(createdBy);
    m["isActive"] = rec::json(isActive);
    return m;
}

QString ServicePackageSummary::toString() const
{
    return rec::TextForm("ServicePackageSummary")
        .field("id", id)
        .field("reference", reference)
        .field("label", label)
        .field("serviceCount", serviceCount)
        .str();
}

// ---- ServicePackageProductView -----------------------------------------------------------

ServicePackageProductView ServicePackageProductView::fromJson(const rec::Json& m)
{
    ServicePackageProductView r;
    // readShared fills the members inherited from PackageLine, which leaves only the count to read
    // here.
    r.readShared(m);
    r.totalConsumptions = rec::parseInt(rec::at(m, "totalConsumptions"));
    return r;
}

rec::Json ServicePackageProductView::toJson() const
{
    // The inherited members are written by writeWithCount; the key passed here must stay the one
    // fromJson reads.
    return writeWithCount("totalConsumptions", rec::json(totalConsumptions));
}

QString ServicePackageProductView::toString() const
{
    return rec::TextForm("ServicePackageProductView")
        .field("productId", productId)
        .field("name", name)
        .field("price", sellingPrice)
        .field("totalConsumptions", totalConsumptions)
        .str();
}

// ---- ServicePackageDetails ---------------------------------------------------------------

ServicePackageDetails ServicePackageDetails::fromJson(const rec::Json& m)
{
    ServicePackageDetails r;
    r.id = rec::text(rec::fallback(m, {"servicePackageId", "id"}));
    r.reference = rec::normalizeText(rec::at(m, "reference"));
    r.label = rec::normalizeText(rec::at(m, "label"));
    r.description = rec::optNormalizeText(rec::at(m, "description"));
    r.dateCreation = rec::isoDateOrNow(rec::at(m, "dateCreation"));
    r.dateUpdate = rec::isoDateOrNow(rec::at(m, "dateUpdate"));
    r.createdBy = rec::normalizeText(rec::at(m, "createdBy"));
    r.updatedBy = rec::normalizeText(rec::at(m, "updatedBy"));
    r.isActive = rec::boolean(rec::at(m, "isActive"), true);
    r.contents = rec::strictList(rec::at(m, "contents"), ServicePackageProductView::fromJson);
    return r;
}

rec::Json ServicePackageDetails::toJson() const
{
    rec::Json m = rec::Json::object();
    m["servicePackageId"] = rec::json(id);
    m["reference"] = rec::json(reference);
    m["label"] = rec::json(label);
    // An unset description adds no key at all, so the map tells unset apart from empty.
    package_lines::putIfPresent(m, "description", description);
    m["dateCreation"] = rec::json(dateCreation);
    m["dateUpdate"] = rec::json(dateUpdate);
    m["createdBy"] = rec::json(createdBy);
    m["updatedBy"] = rec::json(updatedBy);
    m["isActive"] = rec::json(isActive);
    m["contents"] = rec::json(contents);
    return m;
}

// Worked out from contents at each call and not stored or written by toJson, so nothing has to be
// kept in step when lines change.
double ServicePackageDetails::totalPrice() const
{
    return package_lines::totalPrice(contents);
}

// ---- bought service packages -------------------------------------------------------------

CustomerServicePackageContentModel CustomerServicePackageContentModel::fromJson(const rec::Json& m)
{
    CustomerServicePackageContentModel r;
    r.id = rec::text(rec::fallback(m, {"customerServicePackageContentId", "id"}));
    r.serviceName = rec::normalizeText(rec::at(m, "serviceName"));
    r.totalConsumptions = rec::parseInt(rec::at(m, "totalConsumptions"));
    // The uses left are read as delivered, not derived from the total, and the two are not
    // compared here.
    r.remainingConsumptions = rec::parseInt(rec::at(m, "remainingConsumptions"));
    return r;
}

CustomerServicePackageModel CustomerServicePackageModel::fromJson(const rec::Json& m)
{
    CustomerServicePackageModel r;
    r.saleReference = rec::normalizeText(rec::at(m, "saleReference"));
    r.saleDate = rec::isoDateOrNow(rec::at(m, "saleDate"));
    r.packageLabel = rec::normalizeText(rec::at(m, "packageLabel"));
    r.services = rec::strictList(rec::at(m, "services"), CustomerServicePackageContentModel::fromJson);
    return r;
}

// ---- request bodies ----------------------------------------------------------------------

rec::Json CreateServicePackageRequest::toJson() const
{
    rec::Json m = rec::Json::object();
    m["reference"] = rec::json(reference);
    m["label"] = rec::json(label);
    package_lines::putIfPresent(m, "description", description);
    // Entry i of the three lists describes one service, so the caller must fill them in the same
    // order and to the same length: ids A, B with uses 5, 10 and prices 20, 35 mean A has 5 uses
    // at 20.
    m["productIds"] = rec::json(productIds);
    m["totalConsumptions"] = rec::json(totalConsumptions);
    m["sellingPrices"] = rec::json(sellingPrices);
    return m;
}

rec::Json UpdateServicePackageItem::toJson() const
{
    // All three members are written even when only one changed, so the caller must set them all:
    // an unset price goes out as 0 and an unset count as 1.
    rec::Json m = rec::Json::object();
    m["productId"] = rec::json(productId);
    m["sellingPrice"] = rec::json(sellingPrice);
    m["totalConsumptions"] = rec::json(totalConsumptions);
    return m;
}

rec::Json UpdateServicePackageRequest::toJson() const
{
    // Starting from an object rather than a default (null) value keeps the body an empty object
    // when nothing changed.
    rec::Json m = rec::Json::object();
    package_lines::putChangedLabel(m, label);
    package_lines::putIfPresent(m, "description", description);
    package_lines::putIfNotEmpty(m, "addOrUpdateItems", addOrUpdateItems);
    package_lines::putIfNotEmpty(m, "removeProductIds", removeProductIds);
    return m;
}
