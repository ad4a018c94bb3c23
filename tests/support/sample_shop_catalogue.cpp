// The sample shop's catalogue: products (created, edited, their stock supplied, their variants),
// categories (created and edited), the units of sale (created, renamed, deleted while unused)
// and the returnable containers (the module is off in this shop).
#include "support/sample_shop_routes.h"

#include <QString>
#include <QUrl>

using rec::Json;

namespace SampleShop::detail {
namespace {

// The product record the lists give, from the body of a creation or an edit (CreateProductModel).
void applyProductForm(Json& product, const Json& form, const Shop& shop)
{
    // Copies a field only when the form has it and it is not null. An edit that leaves a field out
    // therefore keeps the product's current value, and a creation keeps the defaults set in
    // CreateProduct: with no "Quantity", the count stays 0.
    const auto put = [&](const char* to, const char* from) {
        if (form.contains(from) && !form[from].is_null())
            product[to] = form[from];
    };
    put("name", "Name");
    put("reference", "Reference");
    put("description", "Description");
    put("productcategorycode", "Productcategorycode");
    put("sellingprice", "Sellingprice");
    put("minimumPrice", "MinimumPrice");
    put("quantity", "Quantity");
    put("coastPrice", "Coastprice");
    put("loyalitypoint", "Loyalitypoint");
    put("isservice", "Isservice");
    put("isSellable", "IsSellable");
    put("beneficiaryUnitId", "BeneficiaryUnitId");
    put("isDecimal", "IsDecimal");
    put("parentProductId", "ParentProductId");
    // The backend keeps amounts and counts as numbers, however the form sent them.
    for (const char* key : {"sellingprice", "minimumPrice", "quantity", "coastPrice", "loyalitypoint"})
        if (product.contains(key) && product[key].is_string())
            product[key] = QString::fromStdString(product[key].get<std::string>()).toDouble();
    // Runs after the unit id has been copied, since it looks the unit up by the product's id and
    // not the form's. The unit's code and value are copied into the record, so they date from the
    // product's last creation or edit. An id that matches no unit leaves both as they were.
    for (const Json& unit : shop.units) {
        if (textOf(unit, "id") == textOf(product, "beneficiaryUnitId")) {
            product["beneficiaryUnitCode"] = unit.value("code", "");
            product["beneficiaryUnitValue"] = unit.value("value", "");
        }
    }
}

// Variants are kept in the same list as the other products, and only a parent id sets them apart.
// GetAllProducts leaves them out and GetVariants gives those of one parent.
bool isVariant(const Json& product)
{
    return !textOf(product, "parentProductId").empty();
}

// The code of a new category: the one given, else its name in capitals without blanks.
std::string categoryCode(const Json& form)
{
    // The fallback calls simplified() first, which turns tabs and line breaks into plain spaces,
    // so that removing spaces then removes every blank: "Jus  frais" gives "JUSFRAIS". A name made
    // only of blanks gives an empty code, which CreateCategory refuses.
    std::string code = textOf(form, "Productcategorycode");
    if (code.empty())
        code = QString::fromStdString(textOf(form, "Name")).simplified().remove(QLatin1Char(' ')).toUpper().toStdString();
    return code;
}

// Leaves the category's code alone, so a renamed category keeps the code that products refer to
// and that UpdateCategory finds it by.
void applyCategoryForm(Json& category, const Json& form)
{
    // The name is written each time, so it falls back on the current one when the form has no
    // "Name", and on an empty text for a new category created with a code only.
    category["name"] = form.value("Name", category.value("name", Json("")));
    if (form.contains("Description"))
        category["description"] = form["Description"];
    // The two switches are taken only as real booleans; a text or a null leaves the current value,
    // which for a new category is active.
    if (form.contains("IsActive") && form["IsActive"].is_boolean())
        category["isActive"] = form["IsActive"];
    if (form.contains("Istop") && form["Istop"].is_boolean())
        category["istop"] = form["Istop"];
    // An empty parent code counts as not given and leaves the current parent in place.
    if (!textOf(form, "Productcategoryparentcode").empty())
        category["productcategoryparentcode"] = form["Productcategoryparentcode"];
}

// The handlers run long after this call has returned, so they capture the shop pointer by value
// and not the reference passed in.
void serveProducts(TestBackend& backend, const ShopPtr& shop)
{
    // The list is built as a copy, so the isSellable that withOrderable writes goes into the reply
    // and not into the stored products.
    backend.on("GET", api() + "Products/GetAllProducts").answerWith([shop](const RecordedRequest&) {
        Json list = Json::array();
        for (const Json& product : shop->products)
            if (!isVariant(product))
                list.push_back(product);
        return jsonReply(200, withOrderable(std::move(list), *shop));
    });
    // The last segment of the address is the parent's id. A parent without variants gives an empty
    // array with status 200, not an error.
    backend.onAnyBelow("GET", api() + "Products/GetVariants").answerWith([shop](const RecordedRequest& request) {
        Json list = Json::array();
        for (const Json& product : shop->products)
            if (textOf(product, "parentProductId") == lastSegment(request))
                list.push_back(product);
        return jsonReply(200, list);
    });
    // Only a body that is not a JSON object gets status 400. A missing name or a reference already
    // taken is answered with 200 and isSuccess false, so a caller has to read isSuccess and not
    // just the status.
    backend.on("POST", api() + "Products/CreateProduct").answerWith([shop](const RecordedRequest& request) {
        const std::optional<Json> form = jsonBody(request);
        if (!form || !form->is_object())
            return Route{}.reply(400, "not JSON", "text/plain");
        if (textOf(*form, "Name").empty())
            return jsonReply(200, Json{{"isSuccess", false}, {"message", "Le nom du produit est obligatoire"}});
        // References must differ because UpdateProduct finds a product by its reference. An empty
        // one passes here, as one is made from the id further down.
        const std::string reference = textOf(*form, "Reference");
        if (!reference.empty() && shop->find(shop->products, "reference", reference))
            return jsonReply(200, Json{{"isSuccess", false}, {"message", "Cette référence existe déjà"}});
        // The defaults go in before the form is applied, so the form wins: "Quantity" 12 replaces
        // the 0. The id and HasVariants are not among the copied fields, so a form cannot set
        // them.
        Json product{{"productid", shop->newId("P-")}, {"quantity", 0}, {"isSellable", true}, {"isservice", false}, {"HasVariants", false}};
        applyProductForm(product, *form, *shop);
        // Made from the new id when the form gives no reference: the id P-12 gives REF-P-12.
        if (textOf(product, "reference").empty())
            product["reference"] = "REF-" + textOf(product, "productid");
        // The parent must be marked before the push_back below: the pointer leads into
        // shop->products, and adding an element may move the whole array and leave it dangling. A
        // parent id that matches no product is skipped, and the variant is still stored.
        if (Json* parent = isVariant(product) ? shop->find(shop->products, "productid", textOf(product, "parentProductId")) : nullptr)
            (*parent)["HasVariants"] = true;
        shop->products.push_back(std::move(product));
        return jsonReply(200, Json{{"isSuccess", true}, {"message", "Produit créé avec succès"}});
    });
    backend.onAnyBelow("PUT", api() + "Products/UpdateProduct").answerWith([shop](const RecordedRequest& request) {
        const std::optional<Json> form = jsonBody(request);
        if (!form || !form->is_object())
            return Route{}.reply(400, "not JSON", "text/plain");
        // A product is changed by its reference, which the change itself does not change.
        const std::string reference = QUrl::fromPercentEncoding(QByteArray::fromStdString(lastSegment(request))).toStdString();
        // The reference was percent-decoded above because it may hold characters an address cannot
        // carry as they are: "REF%20A" finds "REF A".
        Json* product = shop->find(shop->products, "reference", reference);
        if (!product)
            return jsonReply(404, Json{{"isSuccess", false}, {"message", "Produit introuvable"}});
        // The form may hold another reference, which this call copies into the product; the next
        // line puts the old one back, so it has to come second.
        applyProductForm(*product, *form, *shop);
        (*product)["reference"] = reference;
        return jsonReply(200, Json{{"isSuccess", true}, {"message", "Produit modifié avec succès"}});
    });
    backend.on("POST", api() + "Products/Supplying").answerWith([shop](const RecordedRequest& request) {
        const std::optional<Json> body = jsonBody(request);
        // Without a readable body the quantity is 0 and the product null, so the reply for an
        // unknown product covers that case too.
        const double quantity = body ? numberOf(*body, "Quantity") : 0;
        Json* product = body ? shop->find(shop->products, "productid", textOf(*body, "Productid")) : nullptr;
        if (!product)
            return jsonReply(200, Json{{"isSuccess", false}, {"message", "Produit introuvable"}});
        // Only a positive quantity is added to the stock, so supplying never lowers it: 5 in stock
        // and 3 supplied give 8.
        if (quantity <= 0)
            return jsonReply(200, Json{{"isSuccess", false}, {"message", "La quantité doit être supérieure à zéro"}});
        (*product)["quantity"] = numberOf(*product, "quantity") + quantity;
        return jsonReply(200, Json{{"isSuccess", true}, {"message", "Approvisionnement effectué"}});
    });
    // Returnable containers: the module is off, and no container is kept.
    backend.on("GET", api() + "Products/GetConsigneModuleActive").reply(200, R"({"active":false})");
    backend.on("GET", api() + "Products/GetConsigneContainers").reply(200, R"({"data":[]})");
}

void serveCategories(TestBackend& backend, const ShopPtr& shop)
{
    // The list is read from the shop at each request, so a category just created shows in both
    // routes.
    const auto list = [shop](const RecordedRequest&) { return jsonReply(200, shop->categories); };
    backend.on("GET", api() + "Category/GetAllCategory").answerWith(list);
    // What the create tab's product form looks up.
    backend.on("GET", api() + "Category/GetAllCategoryForProductCreation").answerWith(list);
    backend.on("POST", api() + "Category/CreateCategory").answerWith([shop](const RecordedRequest& request) {
        const std::optional<Json> form = jsonBody(request);
        if (!form || !form->is_object())
            return Route{}.reply(400, "not JSON", "text/plain");
        // The code is settled before anything is stored because it is the key of the category. It
        // is empty only when the form gives neither a code nor a usable name, hence the message
        // about the name.
        const std::string code = categoryCode(*form);
        if (code.empty())
            return jsonReply(200, Json{{"isSuccess", false}, {"message", "Le nom de la catégorie est obligatoire"}});
        if (shop->find(shop->categories, "productcategorycode", code))
            return jsonReply(200, Json{{"isSuccess", false}, {"message", "Cette catégorie existe déjà"}});
        // The defaults come first and the form after, so a category can be created switched off.
        Json category{{"productcategorycode", code}, {"isActive", true}, {"childProductCategories", Json::array()},
                      {"creationdate", isoDaysFrom(0)}, {"beneficiaryId", kBeneficiaryId}};
        applyCategoryForm(category, *form);
        shop->categories.push_back(std::move(category));
        return jsonReply(200, Json{{"isSuccess", true}, {"message", "Catégorie créée avec succès"}});
    });
    backend.onAnyBelow("PUT", api() + "Category/UpdateCategory").answerWith([shop](const RecordedRequest& request) {
        const std::optional<Json> form = jsonBody(request);
        if (!form || !form->is_object())
            return Route{}.reply(400, "not JSON", "text/plain");
        Json* category = shop->find(shop->categories, "productcategorycode", lastSegment(request));
        if (!category)
            return jsonReply(404, Json{{"isSuccess", false}, {"message", "Catégorie introuvable"}});
        applyCategoryForm(*category, *form);
        (*category)["updatedate"] = isoDaysFrom(0);
        return jsonReply(200, Json{{"isSuccess", true}, {"message", "Catégorie modifiée avec succès"}});
    });
}

void serveUnits(TestBackend& backend, const ShopPtr& shop)
{
    backend.on("GET", api() + "BeneficiaryUnit").answerWith([shop](const RecordedRequest&) { return jsonReply(200, shop->units); });
    backend.on("POST", api() + "BeneficiaryUnit").answerWith([shop](const RecordedRequest& request) {
        const std::optional<Json> body = jsonBody(request);
        const std::string name = body ? textOf(*body, "value") : std::string();
        if (name.empty())
            return jsonReply(400, Json{{"message", "Le nom de l'unité est obligatoire"}});
        // The code is the first three letters in capitals, "Carton" giving "CAR", or the whole
        // name when shorter, "kg" giving "KG". Two units may share a code; the id tells them
        // apart. The body can be read here without a test, since a name that is not empty proves
        // there is one.
        Json unit{{"id", shop->newId("U-")},
                  {"code", QString::fromStdString(name).left(3).toUpper().toStdString()},
                  {"value", name},
                  {"isDecimal", body->value("isDecimal", false)}};
        shop->units.push_back(unit);
        return jsonReply(201, unit);
    });
    backend.onAnyBelow("PUT", api() + "BeneficiaryUnit").answerWith([shop](const RecordedRequest& request) {
        const std::optional<Json> body = jsonBody(request);
        Json* unit = shop->find(shop->units, "id", lastSegment(request));
        if (!unit)
            return jsonReply(404, Json{{"message", "Unité introuvable"}});
        // The unit is looked up first, so an unknown id is answered with 404 whatever the body
        // holds. An edit changes the name and the decimal switch but not the code.
        if (!body || textOf(*body, "value").empty())
            return jsonReply(400, Json{{"message", "Le nom de l'unité est obligatoire"}});
        (*unit)["value"] = (*body)["value"];
        (*unit)["isDecimal"] = body->value("isDecimal", false);
        return Route{}.reply(204);
    });
    // A unit that a product is sold by stays.
    backend.onAnyBelow("DELETE", api() + "BeneficiaryUnit").answerWith([shop](const RecordedRequest& request) {
        const std::string id = lastSegment(request);
        if (!shop->find(shop->units, "id", id))
            return jsonReply(404, Json{{"message", "Unité introuvable"}});
        // Variants count as well, being in the same list. The test comes before the removal so
        // that no product is left with the id of a unit that is gone.
        if (shop->find(shop->products, "beneficiaryUnitId", id))
            return jsonReply(409, Json{{"message", "Cette unité est utilisée par des produits"}});
        Json kept = Json::array();
        for (const Json& unit : shop->units)
            if (textOf(unit, "id") != id)
                kept.push_back(unit);
        shop->units = std::move(kept);
        return Route{}.reply(204);
    });
}

} // namespace

// The three groups work on the same Shop: that is how a product form finds its unit, and how the
// deletion of a unit sees the products sold by it.
void serveCatalogue(TestBackend& backend, const ShopPtr& shop)
{
    serveProducts(backend, shop);
    serveCategories(backend, shop);
    serveUnits(backend, shop);
}

} // namespace SampleShop::detail
