/*
 * Reads product categories as trees, writes them back, and builds the body that creates a
 * category. ProductCategoryModel::fromMap calls itself for the children, and the map, the hash and
 * the text form include them as well, so each of these works on a whole subtree. The offline list
 * goes through the text-array helpers, not the map-array ones that package summaries use. The
 * creation body has its own capitalised keys.
 */
#include "app/data/models/pos/product_category_model.h"

#include "app/data/models/record_cache.h"

// ---- ProductCategoryModel ----------------------------------------------------------------

ProductCategoryModel ProductCategoryModel::fromMap(const rec::Json& m)
{
    ProductCategoryModel r;
    // Some members are named differently from their keys: categoryCode is "productcategorycode"
    // and parentName is "productcategoryparentName". toMap has to use the same keys, or a category
    // would not survive being written and read again.
    r.categoryCode = rec::requiredText(rec::at(m, "productcategorycode"));
    r.parentName = rec::optNormalizeText(rec::at(m, "productcategoryparentName"));
    r.productcategoryparentcode = rec::optText(rec::at(m, "productcategoryparentcode"));
    r.createdby = rec::optText(rec::at(m, "createdby"));
    // The dates of a category stay text, with no current time put in for a missing one as packages
    // do. Code that compares them has to parse them first.
    r.creationdate = rec::optText(rec::at(m, "creationdate"));
    r.updatedby = rec::optText(rec::at(m, "updatedby"));
    r.updatedate = rec::optText(rec::at(m, "updatedate"));
    r.beneficiaryId = rec::optText(rec::at(m, "beneficiaryId"));
    r.istop = rec::optBool(rec::at(m, "istop"));
    r.isActive = rec::optBool(rec::at(m, "isActive"));
    r.image = rec::optText(rec::at(m, "image"));
    r.isOnPromo = rec::optBool(rec::at(m, "isOnPromo"));
    // A whole rate (10 rather than 10.0) is as good as a real one; refusing it would make the
    // whole category list unreadable.
    r.promoRate = rec::optReal(rec::at(m, "promoRate"));
    r.promoDateEnd = rec::optText(rec::at(m, "promoDateEnd"));
    r.promoDateStart = rec::optText(rec::at(m, "promoDateStart"));
    r.name = rec::normalizeText(rec::at(m, "name"));
    r.description = rec::optNormalizeText(rec::at(m, "description"));
    // Recursion ends at a category without children. For Drinks > Juices > Orange, the read of
    // Drinks calls this function for Juices, which calls it for Orange, so the depth of the calls
    // follows the depth of the data.
    r.childProductCategories = rec::strictList(rec::at(m, "childProductCategories"), ProductCategoryModel::fromMap);
    return r;
}

// Takes the text of a single category object, the form toJson gives; a whole list goes through
// fromCacheText.
ProductCategoryModel ProductCategoryModel::fromJson(const QString& text)
{
    return fromMap(rec::parseObject(text));
}

// Sets every key even when the optional behind it is unset, unlike package lines, which leave out
// an absent picture or category.
rec::Json ProductCategoryModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["productcategorycode"] = rec::json(categoryCode);
    m["productcategoryparentName"] = rec::json(parentName);
    m["productcategoryparentcode"] = rec::json(productcategoryparentcode);
    m["createdby"] = rec::json(createdby);
    m["creationdate"] = rec::json(creationdate);
    m["updatedby"] = rec::json(updatedby);
    m["updatedate"] = rec::json(updatedate);
    m["beneficiaryId"] = rec::json(beneficiaryId);
    m["istop"] = rec::json(istop);
    m["isActive"] = rec::json(isActive);
    m["image"] = rec::json(image);
    m["isOnPromo"] = rec::json(isOnPromo);
    m["promoRate"] = rec::json(promoRate);
    m["promoDateEnd"] = rec::json(promoDateEnd);
    m["promoDateStart"] = rec::json(promoDateStart);
    m["name"] = rec::json(name);
    m["description"] = rec::json(description);
    m["childProductCategories"] = rec::json(childProductCategories);
    return m;
}

QString ProductCategoryModel::toJson() const
{
    return rec::dump(toMap());
}

// Covers the children too, so the cost grows with the subtree. A category must not be changed
// while it is a key in a hash container, since a new hash would make it impossible to find.
size_t ProductCategoryModel::hashCode() const
{
    return rec::hashAll(categoryCode, parentName, productcategoryparentcode, createdby, creationdate, updatedby,
                        updatedate, beneficiaryId, istop, isActive, image, isOnPromo, promoRate, promoDateEnd,
                        promoDateStart, name, description, childProductCategories);
}

// Labels are the member names, not the JSON keys: it prints categoryCode where toMap writes
// "productcategorycode". The text is for people to read and cannot be given to fromJson.
QString ProductCategoryModel::toString() const
{
    return rec::TextForm("ProductCategoryModel")
        .field("categoryCode", categoryCode)
        .field("parentName", parentName)
        .field("productcategoryparentcode", productcategoryparentcode)
        .field("createdby", createdby)
        .field("creationdate", creationdate)
        .field("updatedby", updatedby)
        .field("updatedate", updatedate)
        .field("beneficiaryId", beneficiaryId)
        .field("istop", istop)
        .field("isActive", isActive)
        .field("image", image)
        .field("isOnPromo", isOnPromo)
        .field("promoRate", promoRate)
        .field("promoDateEnd", promoDateEnd)
        .field("promoDateStart", promoDateStart)
        .field("name", name)
        .field("description", description)
        .field("childProductCategories", childProductCategories)
        .str();
}

// Must stay paired with fromCacheText. Moving only one of them to the map-array helpers would
// leave stored lists in a form the other does not expect.
QString ProductCategoryModel::toCacheText(const std::vector<ProductCategoryModel>& categories)
{
    return rec::encodeTextArray(categories);
}

std::vector<ProductCategoryModel> ProductCategoryModel::fromCacheText(const QString& text)
{
    return rec::decodeTextArray<ProductCategoryModel>(text);
}

// ---- CreateCategoryModel -----------------------------------------------------------------

rec::Json CreateCategoryModel::toMap() const
{
    // These keys differ in case from those ProductCategoryModel::fromMap asks for, "Name" against
    // "name" for example, so the two maps are not interchangeable. The parent's code goes out as
    // "Productcategoryparentcode", although the member is called parentCategoryCode.
    rec::Json m = rec::Json::object();
    m["Productcategorycode"] = rec::json(productcategorycode);
    m["Name"] = rec::json(name);
    m["Description"] = rec::json(description);
    m["Istop"] = rec::json(istop);
    m["IsActive"] = rec::json(isActive);
    m["Productcategoryparentcode"] = rec::json(parentCategoryCode);
    m["Image"] = rec::json(image);
    return m;
}

QString CreateCategoryModel::toJson() const
{
    return rec::dump(toMap());
}

// Listed by hand: a field added to the class has to be added here, in toMap and in toString.
size_t CreateCategoryModel::hashCode() const
{
    return rec::hashAll(productcategorycode, name, description, istop, isActive, parentCategoryCode, image);
}

// Labels follow the keys of the body, except for the parent's code, which appears under its member
// name.
QString CreateCategoryModel::toString() const
{
    return rec::TextForm("CreateCategoryModel")
        .field("Productcategorycode", productcategorycode)
        .field("Name", name)
        .field("Description", description)
        .field("Istop", istop)
        .field("IsActive", isActive)
        .field("parentCategoryCode", parentCategoryCode)
        .field("Image", image)
        .str();
}
