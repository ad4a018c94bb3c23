// The sample shop's bundles: packages (products sold together at their own prices) and service
// packages (a number of uses of services bought once), created, edited and listed; the service
// packages a customer holds, and the use of one of their services.
#include "support/sample_shop_routes.h"

#include <algorithm>
#include <tuple>

using rec::Json;

namespace SampleShop::detail {
namespace {

// One line of a bundle as its details give it: the product's own fields, its price in the bundle
// and its count (`countKey`: the quantity in a package, the uses in a service package).
Json bundleLine(const Json& product, double price, const char* countKey, double count)
{
    // The product's fields are copied as they are at this moment, so a later change to the
    // catalogue does not reach a bundle already made. The defaults stand in for a missing key.
    // `price` comes from the caller, because a bundle may sell a product at another price than the
    // catalogue's.
    return Json{{"productid", product.value("productid", "")},
                {"reference", product.value("reference", "")},
                {"name", product.value("name", "")},
                {"sellingprice", price},
                {"categoryCode", product.value("productcategorycode", "")},
                {countKey, count}};
}

// The lines of a creation body: "productIds" with the same places in `countsKey` and "sellingPrices".
Json linesOf(Shop& shop, const Json& body, const char* countsKey, const char* countKey)
{
    // The three arrays are read in parallel by index. With productIds ["P-6", "P-3"], counts [2]
    // and prices [null, 500], the first line gets count 2 at its catalogue price, and the second
    // gets count 1 at 500.
    Json lines = Json::array();
    const Json ids = body.value("productIds", Json::array());
    const Json counts = body.value(countsKey, Json::array());
    const Json prices = body.value("sellingPrices", Json::array());
    for (size_t i = 0; i < ids.size(); ++i) {
        // An id sent as a number is turned into its JSON text, so 12 is looked up as "12".
        const std::string id = ids[i].is_string() ? ids[i].get<std::string>() : ids[i].dump();
        Json* product = shop.find(shop.products, "productid", id);
        // An unknown product is skipped without an error, while `i` still moves on, so the later
        // ids keep their own counts and prices. When no id is known the result is empty, which
        // both creation routes refuse.
        if (!product)
            continue;
        // A missing or non-numeric price falls back to the catalogue's, and a missing or
        // non-numeric count on the next line falls back to 1. A price of 0 is a number and is
        // kept.
        const double price = i < prices.size() && prices[i].is_number() ? prices[i].get<double>() : numberOf(*product, "sellingprice");
        const double count = i < counts.size() && counts[i].is_number() ? counts[i].get<double>() : 1;
        lines.push_back(bundleLine(*product, price, countKey, count));
    }
    return lines;
}

// An edit's "addOrUpdateItems" and "removeProductIds" applied to a bundle's lines.
void applyLineChanges(Shop& shop, Json& contents, const Json& body, const char* countKey)
{
    // Removals run before additions, so an id given in both lists loses its old line and comes
    // back as a new one at the end, built again from the catalogue. With lines P-6 and P-3,
    // removing P-3 and adding P-5 leaves P-6, P-5.
    for (const Json& removed : body.value("removeProductIds", Json::array())) {
        const std::string id = removed.is_string() ? removed.get<std::string>() : removed.dump();
        Json kept = Json::array();
        for (const Json& line : contents)
            if (textOf(line, "productid") != id)
                kept.push_back(line);
        // The kept lines replace the old ones once the loop over `contents` is done, since
        // replacing them during it would invalidate the iteration. An id that no line has leaves
        // the contents as they were.
        contents = std::move(kept);
    }
    // Unlike a creation, an edit has no fallback to the catalogue price or to a count of 1: both
    // values are taken from the item as numberOf reads them, so an item should carry both.
    for (const Json& item : body.value("addOrUpdateItems", Json::array())) {
        const std::string id = textOf(item, "productId");
        const double price = numberOf(item, "sellingPrice");
        const double count = numberOf(item, countKey);
        // The match is on the product id and stops at the first line found. That line keeps its
        // place and its copied name and category; its price and count are replaced, not added to.
        auto line = std::find_if(contents.begin(), contents.end(), [&](const Json& each) { return textOf(each, "productid") == id; });
        if (line != contents.end()) {
            (*line)["sellingprice"] = price;
            (*line)[countKey] = count;
        } else if (Json* product = shop.find(shop.products, "productid", id)) {
            // A product not yet in the bundle is appended if the catalogue knows it; an unknown id
            // is ignored and the rest of the edit still applies.
            contents.push_back(bundleLine(*product, price, countKey, count));
        }
    }
}

// The list carries a count in place of the lines themselves. `productCount` is the number of
// lines, not of units: the breakfast basket, with quantities 1, 1 and 2, counts 3.
Json packageSummary(const Json& details)
{
    return Json{{"code", details.value("code", "")},
                {"label", details.value("label", "")},
                {"dateCreation", details.value("dateCreation", "")},
                {"dateUpdate", details.value("dateUpdate", "")},
                {"productCount", details.value("contents", Json::array()).size()}};
}

// As with packages, `serviceCount` counts lines and not uses. A record without `isActive` is
// listed as active.
Json servicePackageSummary(const Json& details)
{
    return Json{{"servicePackageId", details.value("servicePackageId", "")},
                {"reference", details.value("reference", "")},
                {"label", details.value("label", "")},
                {"dateCreation", details.value("dateCreation", "")},
                {"dateUpdate", details.value("dateUpdate", "")},
                {"serviceCount", details.value("contents", Json::array()).size()},
                {"createdBy", details.value("createdBy", "")},
                {"isActive", details.value("isActive", true)}};
}

// The handlers run after this function has returned, so each captures the shared pointer by value.
// That keeps the shop alive as long as the routes and lets a package created by one request be
// seen by the next.
void servePackageRoutes(TestBackend& backend, const ShopPtr& shop)
{
    // Details first: the list's own address is below the same path and is added after them.
    backend.onAnyBelow("GET", api() + "Packages").answerWith([shop](const RecordedRequest& request) {
        if (const Json* details = shop->find(shop->packages, "code", lastSegment(request)))
            return jsonReply(200, *details);
        return jsonReply(404, Json{{"message", "Package introuvable"}});
    });
    // Summaries are built again on each request from the stored details, so an edit shows here
    // without a second copy to keep in step.
    backend.on("GET", api() + "Packages/GetAllPackages").answerWith([shop](const RecordedRequest&) {
        Json list = Json::array();
        for (const Json& details : shop->packages)
            list.push_back(packageSummary(details));
        return jsonReply(200, list);
    });
    backend.on("POST", api() + "Packages/CreatePackage").answerWith([shop](const RecordedRequest& request) {
        const std::optional<Json> body = jsonBody(request);
        if (!body || textOf(*body, "label").empty())
            return jsonReply(400, Json{{"isSuccess", false}, {"message", "Le libellé du package est obligatoire"}});
        // Here the body's key is the plural "quantities" while each stored line uses "quantity",
        // the name updatePackage must pass to applyLineChanges as well.
        const Json lines = linesOf(*shop, *body, "quantities", "quantity");
        if (lines.empty())
            return jsonReply(400, Json{{"isSuccess", false}, {"message", "Un package contient au moins un produit"}});
        // The new code is drawn after both refusals, so a refused creation uses up no number of
        // the shop's shared counter.
        Json details{{"code", shop->newId("PK-")}, {"label", (*body)["label"]}, {"dateCreation", isoDaysFrom(0)},
                     {"dateUpdate", isoDaysFrom(0)}, {"createdBy", "Ama Démo"}, {"updatedBy", "Ama Démo"}, {"contents", lines}};
        shop->packages.push_back(details);
        return jsonReply(201, Json{{"isSuccess", true}, {"message", "Package créé avec succès"}, {"code", details["code"]}});
    });
    backend.onAnyBelow("PUT", api() + "Packages/updatePackage").answerWith([shop](const RecordedRequest& request) {
        const std::optional<Json> body = jsonBody(request);
        // `details` points into the shop's own list, so the changes below are made on the stored
        // record itself. An unknown code is answered with 404 before the body is looked at.
        Json* details = shop->find(shop->packages, "code", lastSegment(request));
        if (!details)
            return jsonReply(404, Json{{"isSuccess", false}, {"message", "Package introuvable"}});
        if (!body || !body->is_object())
            return Route{}.reply(400, "not JSON", "text/plain");
        // An absent or empty label means "leave it as it is", so an edit can change lines alone
        // and a package cannot lose its name.
        if (!textOf(*body, "label").empty())
            (*details)["label"] = (*body)["label"];
        applyLineChanges(*shop, (*details)["contents"], *body, "quantity");
        (*details)["dateUpdate"] = isoDaysFrom(0);
        return jsonReply(200, Json{{"isSuccess", true}, {"message", "Package modifié avec succès"}});
    });
}

void serveServicePackageRoutes(TestBackend& backend, const ShopPtr& shop)
{
    // Added before the other GET routes below "ServicePackages", for the same reason as with the
    // packages' details.
    backend.onAnyBelow("GET", api() + "ServicePackages").answerWith([shop](const RecordedRequest& request) {
        if (const Json* details = shop->find(shop->servicePackages, "servicePackageId", lastSegment(request)))
            return jsonReply(200, *details);
        return jsonReply(404, Json{{"message", "Forfait introuvable"}});
    });
    backend.on("GET", api() + "ServicePackages/GetAllServicePackages").answerWith([shop](const RecordedRequest&) {
        Json list = Json::array();
        for (const Json& details : shop->servicePackages)
            list.push_back(servicePackageSummary(details));
        return jsonReply(200, list);
    });
    backend.on("POST", api() + "ServicePackages/CreateServicePackage").answerWith([shop](const RecordedRequest& request) {
        const std::optional<Json> body = jsonBody(request);
        if (!body || textOf(*body, "label").empty())
            return jsonReply(400, Json{{"isSuccess", false}, {"message", "Le libellé du forfait est obligatoire"}});
        // The same name serves twice: in the body it is the array of counts, in a stored line it
        // is that service's own number of uses.
        const Json lines = linesOf(*shop, *body, "totalConsumptions", "totalConsumptions");
        if (lines.empty())
            return jsonReply(400, Json{{"isSuccess", false}, {"message", "Un forfait contient au moins un service"}});
        // An omitted description is stored as null, so the key is present in the details either
        // way. The reference is copied from the body, and is empty when none is given.
        Json details{{"servicePackageId", shop->newId("SP-")},
                     {"reference", body->value("reference", Json(""))},
                     {"label", (*body)["label"]},
                     {"description", body->value("description", Json(nullptr))},
                     {"dateCreation", isoDaysFrom(0)},
                     {"dateUpdate", isoDaysFrom(0)},
                     {"createdBy", "Ama Démo"},
                     {"updatedBy", "Ama Démo"},
                     {"isActive", true},
                     {"contents", lines}};
        shop->servicePackages.push_back(details);
        return jsonReply(201, Json{{"isSuccess", true}, {"message", "Forfait créé avec succès"},
                                   {"servicePackageId", details["servicePackageId"]}});
    });
    backend.onAnyBelow("PUT", api() + "ServicePackages/UpdateServicePackage").answerWith([shop](const RecordedRequest& request) {
        const std::optional<Json> body = jsonBody(request);
        Json* details = shop->find(shop->servicePackages, "servicePackageId", lastSegment(request));
        if (!details)
            return jsonReply(404, Json{{"isSuccess", false}, {"message", "Forfait introuvable"}});
        if (!body || !body->is_object())
            return Route{}.reply(400, "not JSON", "text/plain");
        if (!textOf(*body, "label").empty())
            (*details)["label"] = (*body)["label"];
        // The presence of the key decides, not its content: a description sent as null or empty
        // replaces the old one, while leaving the key out keeps it. The label above cannot be
        // cleared this way.
        if (body->contains("description"))
            (*details)["description"] = (*body)["description"];
        applyLineChanges(*shop, (*details)["contents"], *body, "totalConsumptions");
        (*details)["dateUpdate"] = isoDaysFrom(0);
        return jsonReply(200, Json{{"isSuccess", true}, {"message", "Forfait modifié avec succès"}});
    });
    backend.onAnyBelow("DELETE", api() + "ServicePackages").answerWith([shop](const RecordedRequest& request) {
        const std::string id = lastSegment(request);
        // The list is rebuilt without the id, and the sizes are then compared to learn whether
        // anything was removed. The packages customers already hold are kept in another record,
        // which this does not touch.
        Json kept = Json::array();
        for (const Json& details : shop->servicePackages)
            if (textOf(details, "servicePackageId") != id)
                kept.push_back(details);
        if (kept.size() == shop->servicePackages.size())
            return jsonReply(404, Json{{"message", "Forfait introuvable"}});
        shop->servicePackages = std::move(kept);
        return Route{}.reply(204);
    });
    // The service packages a customer holds, and the use of one of their services.
    backend.onAnyBelow("GET", api() + "ServicePackages/CustomerServicePackages").answerWith([shop](const RecordedRequest& request) {
        // A customer with no entry gets 200 with an empty list, not a 404. Added after the details
        // route, whose path also covers this address.
        return jsonReply(200, shop->customerServicePackages.value(lastSegment(request), Json::array()));
    });
    backend.on("POST", api() + "ServicePackages/Consume").answerWith([shop](const RecordedRequest& request) {
        const std::optional<Json> body = jsonBody(request);
        const std::string id = body ? textOf(*body, "customerServicePackageContentId") : std::string();
        // The loops go by reference through customers, their packages and the services of each, so
        // that the count is lowered in the shop and not on a copy. The request names no customer:
        // the content id alone picks the service, so it must be unique over all customers.
        for (Json& held : shop->customerServicePackages) {
            for (Json& package : held) {
                for (Json& service : package["services"]) {
                    if (textOf(service, "customerServicePackageContentId") != id)
                        continue;
                    // At least one whole use must be left, so the count does not drop below zero.
                    // CSP-1 starts with 3: three requests bring it to 2, 1 and 0, and a fourth is
                    // refused with 400.
                    if (numberOf(service, "remainingConsumptions") < 1)
                        return jsonReply(400, Json{{"message", "Plus aucune utilisation restante"}});
                    service["remainingConsumptions"] = numberOf(service, "remainingConsumptions") - 1;
                    return jsonReply(200, Json{{"isSuccess", true}, {"message", "Service consommé"}});
                }
            }
        }
        return jsonReply(404, Json{{"message", "Service introuvable"}});
    });
}

} // namespace

// The catalogue's products must already be in the shop when this runs, because the basket's lines
// are copied from them. A product not found is left out of the basket without an error.
void servePackages(TestBackend& backend, const ShopPtr& shop)
{
    // The shop's one package, a breakfast basket; and the service package its customer holds.
    Json breakfast = Json::array();
    // Each entry is an id, its price in the basket and its quantity, which makes 2300 + 800 + 2 ×
    // 700 = 4500 for the whole basket.
    for (const auto& [id, price, quantity] : {std::tuple{"P-6", 2300.0, 1.0}, std::tuple{"P-3", 800.0, 1.0}, std::tuple{"P-5", 700.0, 2.0}})
        if (const Json* product = shop->find(shop->products, "productid", id))
            breakfast.push_back(bundleLine(*product, price, "quantity", quantity));
    shop->packages.push_back(Json{{"code", "PK-PETITDEJ"}, {"label", "Panier petit-déjeuner"}, {"dateCreation", isoDaysFrom(-10)},
                                  {"dateUpdate", isoDaysFrom(-10)}, {"createdBy", "Ama Démo"}, {"updatedBy", "Ama Démo"},
                                  {"contents", breakfast}});
    // The held package starts with one of its four uses already spent, so both a use and running
    // out can be tried. Assigning to the key replaces anything the customer held before.
    shop->customerServicePackages["C-1"] = Json::array(
        {{{"saleReference", "DEMO-00000"},
          {"saleDate", isoDaysFrom(-5)},
          {"packageLabel", "Livraisons du mois"},
          {"services", Json::array({{{"customerServicePackageContentId", "CSP-1"}, {"serviceName", "Livraison à domicile"},
                                     {"totalConsumptions", 4}, {"remainingConsumptions", 3}}})}}});
    servePackageRoutes(backend, shop);
    serveServicePackageRoutes(backend, shop);
}

} // namespace SampleShop::detail
