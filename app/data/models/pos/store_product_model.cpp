/*
 * Reads catalogue products from maps, from members gathered out of a text, and from whole cache
 * texts, and writes them back. fromMap and fromFields both go through the one template
 * readProduct, so a product reads alike on either path as long as fieldKeys lists the keys used
 * there. A cache text is first tried with the scanner, which can work on several parts at once,
 * and goes to the slower whole-text decoder when the scanner gives no result. Variants and key
 * features have packed text forms, whose readers and writers here must stay in step.
 */
#include "app/data/models/pos/store_product_model.h"

#include "app/data/models/record_cache.h"
#include "app/data/models/record_stream.h"
#include "app/utils/parallel_parts.h"

namespace {

// Shared by the splitting readers and the joining writers, so both sides change together. Joined
// values are not escaped: a single feature "S,M" would be read back as the two features "S" and
// "M".
const QString kSeparator = QStringLiteral(",");

// The variants arrive as JSON text of {"Variant": [...]} (the backend's and the writer's form),
// or already decoded as that object or as the bare array. Text that is not JSON, or JSON of
// another shape, means no variants.
std::optional<rec::Json> variantArray(const rec::Value& v)
{
    if (v.absent())
        return std::nullopt;
    // Points either at the caller's value or at the decoded text below, so the shape tests after
    // it serve both forms.
    const rec::Json* candidate = v.json;
    // Declared outside the branch because candidate may point to it until the function returns.
    rec::Json decoded;
    if (v.json->is_string()) {
        const QString text = rec::fromStd(v.json->get_ref<const std::string&>());
        // An empty text means no variants and is settled without asking the parser.
        if (text.isEmpty())
            return std::nullopt;
        try {
            decoded = rec::parse(text);
        } catch (const rec::FormatError&) {
            // Only a text that does not parse is absorbed here, so one bad variants text does not
            // lose the whole product.
            return std::nullopt;
        }
        candidate = &decoded;
    }
    // The array is returned as a copy, since decoded ends with this function.
    if (candidate->is_array())
        return *candidate;
    if (candidate->is_object()) {
        // One level is unwrapped, and only to a real array: {"Variant": [..]} gives the inner
        // array, while {"Variant": "[..]"} gives no variants because the inner text is not decoded
        // again.
        const rec::Value inner = rec::at(*candidate, "Variant");
        if (!inner.absent() && inner.json->is_array())
            return *inner.json;
    }
    return std::nullopt;
}

std::optional<std::vector<VariantModel>> readVariants(const rec::Value& v)
{
    // Held in a local because the rec::Value built below points into it while the elements are
    // read.
    const std::optional<rec::Json> array = variantArray(v);
    if (!array)
        return std::nullopt;
    // An empty array still counts as variants being given, unlike the unset result above. A
    // failure while reading an element is outside the catch in variantArray, which covers the
    // parsing alone.
    return rec::list(rec::Value(&*array, "variants"), VariantModel::fromMap);
}

rec::Json writeVariants(const std::optional<std::vector<VariantModel>>& variants)
{
    // Unset is written as null and an empty list as the text {"Variant":[]}, so the difference
    // survives a round trip.
    if (!variants)
        return nullptr;
    rec::Json wrapper = rec::Json::object();
    wrapper["Variant"] = rec::json(*variants);
    // The value is a JSON string that itself holds JSON, not a nested object. readVariants undoes
    // this by parsing the string a second time.
    return rec::toStd(rec::dump(wrapper));
}

// An array gives each element's text form; a non-empty text is split at every ",".
QStringList readKeyFeatures(const rec::Value& v)
{
    // An array is taken first; the text form below is the one toMap writes.
    if (auto items = rec::textList(v))
        return *items;
    if (!v.absent() && v.json->is_string()) {
        const QString text = rec::fromStd(v.json->get_ref<const std::string&>());
        // Splitting an empty text would give a list of one empty feature, hence the test.
        // Otherwise pieces are kept exactly: "a,,b" gives three features, the middle one empty,
        // and "a, b" keeps the space before b.
        if (!text.isEmpty())
            return text.split(kSeparator);
    }
    return {};
}

} // namespace

// ---- VariantModel ------------------------------------------------------------------------

VariantModel VariantModel::fromMap(const rec::Json& m)
{
    VariantModel r;
    r.type = rec::requiredText(rec::at(m, "type"));
    const QString values = rec::requiredText(rec::at(m, "values"));
    // An empty text leaves the list empty, where a split would give one empty value. It is also
    // what toMap writes for an empty list, so that case reads back unchanged.
    if (!values.isEmpty())
        r.values = values.split(kSeparator);
    r.text = rec::requiredText(rec::at(m, "text"));
    return r;
}

rec::Json VariantModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["type"] = rec::json(type);
    // Joined into one text because fromMap expects text here, not an array.
    m["values"] = rec::json(values.join(kSeparator));
    m["text"] = rec::json(text);
    return m;
}

QString VariantModel::toJson() const
{
    return rec::dump(toMap());
}

size_t VariantModel::hashCode() const
{
    // Hashes the list of values itself rather than the joined text, so it does not depend on the
    // separator.
    return rec::hashAll(type, values, text);
}

QString VariantModel::toString() const
{
    return rec::TextForm("ProducCategoryVariantModel").field("type", type).field("values", values).field("text", text).str();
}

namespace {

// One field table for a parsed object (rec::Json) and for the members gathered from a text
// (rec::RecordFields): every key it looks up is in ProductModel::fieldKeys().
template <typename Members>
ProductModel readProduct(const Members& m)
{
    // Key spellings are mixed (productid but townId) and must match toMap and fieldKeys letter for
    // letter. Renaming a member is harmless; renaming a key is not, as texts already written would
    // no longer be read under it.
    ProductModel r;
    r.reference = rec::normalizeText(rec::at(m, "reference"));
    r.name = rec::normalizeText(rec::at(m, "name"));
    r.description = rec::optNormalizeText(rec::at(m, "description"));
    r.productId = rec::text(rec::at(m, "productid"));
    r.isService = rec::boolean(rec::at(m, "isservice"));
    r.loyalityPoint = rec::number(rec::at(m, "loyalitypoint"));
    r.sellingPrice = rec::amount(rec::at(m, "sellingprice"));
    r.coastPrice = rec::amount(rec::at(m, "coastPrice"));
    r.quantity = rec::quantity(rec::at(m, "quantity"));
    r.code = rec::optNormalizeText(rec::at(m, "code"));
    r.productCategoryCode = rec::optText(rec::at(m, "productcategorycode"));
    r.productContenanceCode = rec::number(rec::at(m, "productcontenancecode"));
    r.storageLocationId = rec::text(rec::at(m, "storagelocationid"));
    r.file = rec::optText(rec::at(m, "file"));
    r.fileAvant = rec::optText(rec::at(m, "fileAvant"));
    r.townId = rec::optNumber(rec::at(m, "townId"));
    // The key is plural and the member singular; the value goes through readVariants because it
    // may be text, an object or an array.
    r.variant = readVariants(rec::at(m, "variants"));
    r.keyFeatures = readKeyFeatures(rec::at(m, "keyFeatures"));
    r.isNew = rec::boolean(rec::at(m, "isNew"));
    r.isUpdate = rec::boolean(rec::at(m, "isUpdate"));
    r.isSupplement = rec::boolean(rec::at(m, "isSupplement"));
    // The one flag here with true as its default: a product that says nothing about it can be
    // sold.
    r.isSellable = rec::boolean(rec::at(m, "isSellable"), true);
    r.imageUrl = rec::optText(rec::at(m, "imageUrl"));
    r.hasDiscount = rec::boolean(rec::at(m, "hasDiscount"));
    r.discountLabel = rec::optNormalizeText(rec::at(m, "discountLabel"));
    r.isFixAmount = rec::boolean(rec::at(m, "isFixAmount"));
    r.discountValue = rec::number(rec::at(m, "discountValue"));
    r.discountPrice = rec::amount(rec::at(m, "discountPrice"));
    // Kept optional, unlike the prices read with rec::amount, so that having no minimum stays
    // distinct from a minimum of 0.
    r.minimumPrice = rec::optAmount(rec::at(m, "minimumPrice"));
    r.beneficiaryUnitId = rec::anyText(rec::at(m, "beneficiaryUnitId"));
    r.beneficiaryUnitCode = rec::anyText(rec::at(m, "beneficiaryUnitCode"));
    r.beneficiaryUnitValue = rec::anyText(rec::at(m, "beneficiaryUnitValue"));
    r.isDecimal = rec::boolean(rec::at(m, "isDecimal"));
    // From here on, most keys are looked up with either a capital or a small first letter. toMap
    // writes the capital form, so both spellings must stay listed in fieldKeys.
    r.isConsigne = rec::parseBoolOrFalse(rec::fallback(m, {"IsConsigne", "isConsigne"}));
    r.consigneAmount = rec::optAsUnsignedAmount(rec::fallback(m, {"ConsigneAmount", "consigneAmount"}));
    r.containerProductId = rec::anyText(rec::fallback(m, {"ContainerProductId", "containerProductId"}), true);
    r.containerProductName = rec::optNormalizeText(rec::fallback(m, {"ContainerProductName", "containerProductName"}));
    r.containerConsigneAmount = rec::optAsUnsignedAmount(rec::fallback(m, {"ContainerConsigneAmount", "containerConsigneAmount"}));
    r.parentProductId = rec::anyText(rec::fallback(m, {"ParentProductId", "parentProductId"}), true);
    r.hasVariants = rec::parseBoolOrFalse(rec::fallback(m, {"HasVariants", "hasVariants"}));
    return r;
}

} // namespace

// ---- ProductModel ------------------------------------------------------------------------

ProductModel ProductModel::fromMap(const rec::Json& m)
{
    // Works on a map that is already parsed; fromFields gives the same result without one, so a
    // change to the reading belongs in readProduct and not here.
    return readProduct(m);
}

ProductModel ProductModel::fromFields(const rec::RecordFields& fields)
{
    return readProduct(fields);
}

const rec::FieldKeys& ProductModel::fieldKeys()
{
    // Built once, on the first call, and then shared. The language makes that first construction
    // safe between threads, which matters when parts of a text are read at the same time, and the
    // returned reference stays valid until the program ends.
    static const rec::FieldKeys keys = {
        "reference", "name", "description", "productid", "isservice", "loyalitypoint", "sellingprice",
        "coastPrice", "quantity", "code", "productcategorycode", "productcontenancecode", "storagelocationid",
        "file", "fileAvant", "townId", "variants", "keyFeatures", "isNew", "isUpdate", "isSupplement",
        "isSellable", "imageUrl", "hasDiscount", "discountLabel", "isFixAmount", "discountValue",
        "discountPrice", "minimumPrice", "beneficiaryUnitId", "beneficiaryUnitCode", "beneficiaryUnitValue",
        "isDecimal", "IsConsigne", "isConsigne", "ConsigneAmount", "consigneAmount", "ContainerProductId",
        "containerProductId", "ContainerProductName", "containerProductName", "ContainerConsigneAmount",
        "containerConsigneAmount", "ParentProductId", "parentProductId", "HasVariants", "hasVariants",
    };
    return keys;
}

ProductModel ProductModel::fromJson(const QString& text)
{
    // The text has to hold a single product object; a whole list goes through fromCacheText.
    return fromMap(rec::parseObject(text));
}

rec::Json ProductModel::toMap() const
{
    // Writes the keys that readProduct looks up, so a new member needs a line in both, plus its
    // key in fieldKeys.
    rec::Json m = rec::Json::object();
    m["reference"] = rec::json(reference);
    m["name"] = rec::json(name);
    m["description"] = rec::json(description);
    m["productid"] = rec::json(productId);
    m["isservice"] = rec::json(isService);
    m["loyalitypoint"] = rec::json(loyalityPoint);
    m["sellingprice"] = rec::json(sellingPrice);
    m["coastPrice"] = rec::json(coastPrice);
    m["quantity"] = rec::json(quantity);
    m["code"] = rec::json(code);
    m["productcategorycode"] = rec::json(productCategoryCode);
    m["productcontenancecode"] = rec::json(productContenanceCode);
    m["storagelocationid"] = rec::json(storageLocationId);
    m["file"] = rec::json(file);
    m["fileAvant"] = rec::json(fileAvant);
    m["townId"] = rec::json(townId);
    // Written as text inside the map, the form that variantArray decodes first.
    m["variants"] = writeVariants(variant);
    // Features go out as one text: "a" and "b" become "a,b", which readKeyFeatures splits again.
    // An empty list becomes an empty text and reads back as an empty list.
    m["keyFeatures"] = rec::json(keyFeatures.join(kSeparator));
    m["isNew"] = rec::json(isNew);
    m["isUpdate"] = rec::json(isUpdate);
    m["isSupplement"] = rec::json(isSupplement);
    m["isSellable"] = rec::json(isSellable);
    m["imageUrl"] = rec::json(imageUrl);
    m["hasDiscount"] = rec::json(hasDiscount);
    m["discountLabel"] = rec::json(discountLabel);
    m["isFixAmount"] = rec::json(isFixAmount);
    m["discountValue"] = rec::json(discountValue);
    m["discountPrice"] = rec::json(discountPrice);
    m["minimumPrice"] = rec::json(minimumPrice);
    m["beneficiaryUnitId"] = rec::json(beneficiaryUnitId);
    m["beneficiaryUnitCode"] = rec::json(beneficiaryUnitCode);
    m["beneficiaryUnitValue"] = rec::json(beneficiaryUnitValue);
    m["isDecimal"] = rec::json(isDecimal);
    m["IsConsigne"] = rec::json(isConsigne);
    m["ConsigneAmount"] = rec::json(consigneAmount);
    m["ContainerProductId"] = rec::json(containerProductId);
    m["ContainerProductName"] = rec::json(containerProductName);
    m["ContainerConsigneAmount"] = rec::json(containerConsigneAmount);
    m["ParentProductId"] = rec::json(parentProductId);
    m["HasVariants"] = rec::json(hasVariants);
    return m;
}

QString ProductModel::toJson() const
{
    return rec::dump(toMap());
}

ProductModel ProductModel::copyWith(const Changes& changes) const
{
    ProductModel copy = *this;
    // An unset change keeps the current value. This is the only change applied, so another one
    // would need its own test here.
    if (changes.isSellable)
        copy.isSellable = *changes.isSellable;
    return copy;
}

bool ProductModel::operator==(const ProductModel& other) const
{
    // Equality and hashCode both take their members from comparedFields, so they cannot drift
    // apart: products that compare equal also hash equally.
    return comparedFields() == other.comparedFields();
}

size_t ProductModel::hashCode() const
{
    // std::apply spreads the tuple into separate arguments, which hashAll takes in the same order
    // each time.
    return std::apply([](const auto&... fields) { return rec::hashAll(fields...); }, comparedFields());
}

QString ProductModel::toString() const
{
    // Stops at isDecimal: the consigne, container, parent and hasVariants members are not shown,
    // so two products can print alike and still differ in those.
    return rec::TextForm("ProductModel")
        .field("reference", reference)
        .field("name", name)
        .field("description", description)
        .field("productId", productId)
        .field("isService", isService)
        .field("loyalityPoint", loyalityPoint)
        .field("sellingPrice", sellingPrice)
        .field("coastPrice", coastPrice)
        .field("quantity", quantity)
        .field("code", code)
        .field("productCategoryCode", productCategoryCode)
        .field("productContenanceCode", productContenanceCode)
        .field("storageLocationId", storageLocationId)
        .field("file", file)
        .field("fileAvant", fileAvant)
        .field("townId", townId)
        .field("variant", variant)
        .field("keyFeatures", keyFeatures)
        .field("isNew", isNew)
        .field("isUpdate", isUpdate)
        .field("isSupplement", isSupplement)
        .field("isSellable", isSellable)
        .field("imageUrl", imageUrl)
        .field("hasDiscount", hasDiscount)
        .field("discountLabel", discountLabel)
        .field("isFixAmount", isFixAmount)
        .field("discountValue", discountValue)
        .field("discountPrice", discountPrice)
        .field("minimumPrice", minimumPrice)
        .field("beneficiaryUnitId", beneficiaryUnitId)
        .field("beneficiaryUnitCode", beneficiaryUnitCode)
        .field("beneficiaryUnitValue", beneficiaryUnitValue)
        .field("isDecimal", isDecimal)
        .str();
}

QString ProductModel::toCacheText(const std::vector<ProductModel>& products)
{
    // The counterpart of the fromCacheText overloads; a change to the form written here has to be
    // readable by both the scanner and decodeTextArray.
    return rec::encodeTextArray(products);
}

namespace {

// A catalogue of thousands of products is read in parts at once.
std::optional<std::vector<std::vector<ProductModel>>> scannedCache(const QByteArray& utf8)
{
    const size_t size = size_t(utf8.size());
    // The scanner gets a view of the bytes, not a copy, so utf8 must stay alive and unchanged
    // until the call returns. The number of parts comes from the size in bytes, and an unset
    // result tells the callers to decode the text as a whole.
    return rec::scanTextArrayInRuns<ProductModel>(std::string_view(utf8.constData(), size), partsForBytes(size),
                                                  runInParts);
}

} // namespace

std::vector<ProductModel> ProductModel::fromCacheText(const QString& text)
{
    // The UTF-8 copy is a temporary that is gone once the scan returns. The original text is still
    // at hand for the fallback, which therefore needs no conversion back.
    if (auto scanned = scannedCache(text.toUtf8()))
        return rec::joinedRuns(std::move(*scanned));
    return rec::decodeTextArray<ProductModel>(text);
}

std::vector<ProductModel> ProductModel::fromCacheText(const QByteArray& utf8)
{
    // Joins the parts into one list; a caller that can work with separate parts saves this step by
    // calling fromCacheTextInParts.
    return rec::joinedRuns(fromCacheTextInParts(utf8));
}

std::vector<std::vector<ProductModel>> ProductModel::fromCacheTextInParts(const QByteArray& utf8)
{
    if (auto scanned = scannedCache(utf8))
        return std::move(*scanned);
    // The fallback delivers the whole list as a single part, so callers must not count on a given
    // number of parts or on their sizes.
    std::vector<std::vector<ProductModel>> whole;
    whole.push_back(rec::decodeTextArray<ProductModel>(QString::fromUtf8(utf8)));
    return whole;
}
