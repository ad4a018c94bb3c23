/*
 * Builds the product request body in two steps: toMap first fills a full map, then copies the
 * entries that are not null into the body it returns. Optional fields can thus be written without
 * a test each. Several entries are constants, whatever the matching members hold. Equality and the
 * hash share the comparedFields() tuple, while toString shows a wider set of fields.
 */
#include "app/data/models/pos/create_product_model.h"

rec::Json CreateProductModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["Reference"] = reference;
    m["Name"] = rec::json(name);
    m["Description"] = rec::json(description);
    m["Productcategorycode"] = rec::json(productCategoryCode);
    m["Sellingprice"] = rec::json(sellingPrice);
    m["MinimumPrice"] = rec::json(minimumPrice);
    m["Quantity"] = rec::json(quantity);
    // A constant text: changing the estimatedCookingTime member alters toString but not the body.
    m["EstimatedCookingTime"] = "0";
    // The blank test works on a trimmed copy, while the held text is what is sent: "   " leaves
    // the key out, and "12 " goes out with its space.
    if (coastPrice && !coastPrice->trimmed().isEmpty())
        m["Coastprice"] = rec::json(coastPrice);
    m["Storagelocationid"] = storageLocationId;
    m["Loyalitypoint"] = rec::json(loyalityPoint);
    // This null and the next are removed by the loop below, so neither key reaches the body.
    m["Code"] = nullptr;
    m["MustBeBookingMessage"] = nullptr;
    m["Alertstock"] = rec::json(alertStock);
    m["Isservice"] = rec::json(isService);
    m["IsSupplement"] = false;
    m["MustBeBooking"] = false;
    m["IsSellable"] = rec::json(isSellable);
    m["Storagelocation"] = rec::Json::array();
    m["Supplements"] = rec::Json::array();
    m["BeneficiaryUnitId"] = rec::json(beneficiaryUnitId);
    m["IsDecimal"] = rec::json(isDecimal);
    m["IsConsigne"] = rec::json(isConsigne);
    m["ConsigneAmount"] = rec::json(consigneAmount);
    m["ContainerProductId"] = rec::json(containerProductId);
    m["ParentProductId"] = rec::json(parentProductId);

    // Copying into a second object avoids erasing entries from the map while walking over it.
    rec::Json body = rec::Json::object();
    for (const auto& [key, value] : m.items())
        if (!value.is_null())
            body[key] = value;
    return body;
}

QString CreateProductModel::toJson() const
{
    return rec::dump(toMap());
}

bool CreateProductModel::operator==(const CreateProductModel& other) const
{
    // Products that differ only in beneficiaryUnitId or consigneAmount count as equal, so this
    // cannot tell whether two request bodies are the same.
    return comparedFields() == other.comparedFields();
}

size_t CreateProductModel::hashCode() const
{
    // Works from the same tuple as the equality, so a field added to comparedFields() enters both
    // at once.
    return std::apply([](const auto&... fields) { return rec::hashAll(fields...); }, comparedFields());
}

QString CreateProductModel::toString() const
{
    return rec::TextForm("CreateProductModel")
        .field("reference", reference)
        .field("name", name)
        .field("description", description)
        .field("variants", variants)
        .field("productCategoryCode", productCategoryCode)
        .field("sellingPrice", sellingPrice)
        .field("minimumPrice", minimumPrice)
        .field("estimatedCookingTime", estimatedCookingTime)
        .field("coastPrice", coastPrice)
        .field("storageLocationId", storageLocationId)
        .field("loyalityPoint", loyalityPoint)
        .field("code", code)
        .field("quantity", quantity)
        .field("mustBeBookingMessage", mustBeBookingMessage)
        .field("alertStock", alertStock)
        .field("isService", isService)
        .field("isSupplement", isSupplement)
        .field("mustBeBooking", mustBeBooking)
        .field("isSellable", isSellable)
        .field("storageLocations", storageLocations)
        .field("supplements", supplements)
        .str();
}
