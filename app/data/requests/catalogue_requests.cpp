// Category, product, unit and container endpoints.
#include "app/data/requests/catalogue_requests.h"

#include "app/data/requests/http_transport.h"
#include "app/data/requests/product_list_reply.h"
#include "app/data/requests/reply_decoder.h"
#include "app/data/requests/reply_reading.h"
#include "app/data/requests/request_frame.h"
#include "app/data/requests/request_steps.h"
#include "app/utils/log_channels.h"

using rec::Json;

namespace {

// The row's status set decides which replies count as success: a 201 passes for kUpdateProduct,
// which takes k200or201, but not for kCreateProduct, which takes k200.
const OkStatuses k200 = OkStatuses::only({200});
const OkStatuses k200or201 = OkStatuses::only({200, 201});
const OkStatuses k200or204 = OkStatuses::only({200, 204});
// Header values are bits joined into one mask. The rows that send a JSON body use this one; the
// GET and DELETE rows leave JsonContent out.
constexpr unsigned kJsonBearer = Header::Bearer | Header::JsonContent;

const Endpoint kCategories{"getAllCategories", "GET", HostForm::Country, "Category/GetAllCategory", Header::Bearer,
                           k200, Rule401::DropClearAlways};
// Its exception line names getAllCategories.
const Endpoint kCategoriesForCreation{"getAllCategories", "GET", HostForm::Country,
                                      "Category/GetAllCategoryForProductCreation", Header::Bearer, k200,
                                      Rule401::DropClearAlways};
const Endpoint kCreateCategory{"createCategory", "POST", HostForm::Country, "Category/CreateCategory", kJsonBearer,
                               k200, Rule401::DropClear};
const Endpoint kUpdateCategory{"updateCategory", "PUT", HostForm::Country, "Category/UpdateCategory", kJsonBearer,
                               k200or201, Rule401::DropClear};
const Endpoint kProducts{"getAllProducts", "GET", HostForm::Country, "Products/GetAllProducts", Header::Bearer, k200,
                         Rule401::DropClear};
const Endpoint kVariants{"getVariants", "GET", HostForm::Country, "Products/GetVariants", Header::Bearer, k200,
                         Rule401::DropClear};
const Endpoint kCreateProduct{"createProduct", "POST", HostForm::Country, "Products/CreateProduct", kJsonBearer, k200,
                              Rule401::DropClear};
const Endpoint kUpdateProduct{"updateProduct", "PUT", HostForm::Country, "Products/UpdateProduct", kJsonBearer,
                              k200or201, Rule401::DropClear};
// Its exception line reads "Error in making supply: ".
const Endpoint kSupply{"making supply", "POST", HostForm::Country, "Products/Supplying", kJsonBearer, k200,
                       Rule401::DropClear};
const Endpoint kContainers{"getConsigneContainers", "GET", HostForm::Country, "Products/GetConsigneContainers",
                           Header::Tenant | Header::Bearer, k200, Rule401::DropClear};
// This row has no 401 rule. A 401 is outside k200, so getConsigneModuleActive then gives its
// default, true.
const Endpoint kContainerModule{"getConsigneModuleActive", "GET", HostForm::Country, "Products/GetConsigneModuleActive",
                                Header::Tenant | Header::Bearer, k200, Rule401::None};
// The four unit rows share one path and differ by method. The update and the deletion also need
// the unit's id, which they pass through sendWriteOn.
const Endpoint kUnits{"getBeneficiaryUnits", "GET", HostForm::Country, "BeneficiaryUnit", Header::Bearer, k200,
                      Rule401::DropOnly};
const Endpoint kCreateUnit{"createBeneficiaryUnit", "POST", HostForm::Country, "BeneficiaryUnit", kJsonBearer,
                           k200or201, Rule401::DropOnly};
const Endpoint kUpdateUnit{"updateBeneficiaryUnit", "PUT", HostForm::Country, "BeneficiaryUnit", kJsonBearer,
                           k200or204, Rule401::DropOnly};
const Endpoint kDeleteUnit{"deleteBeneficiaryUnit", "DELETE", HostForm::Country, "BeneficiaryUnit", Header::Bearer,
                           k200or204, Rule401::DropOnly};

// The catalogue, or a product's variants.
QCoro::Task<std::optional<std::vector<ProductModel>>> productList(const Endpoint& endpoint,
                                                                  ReplyReading::PathSuffix suffix)
{
    // The lambda captures this pointer and not the endpoint reference: it runs after productList
    // has returned its task, when a captured reference to the parameter could no longer be relied
    // on.
    const char* name = endpoint.name;
    return ReplyReading::onSuccess(
        endpoint, [name](const HttpReply& reply) { return productListFromReply(name, reply); }, std::nullopt,
        std::move(suffix));
}

// Creation and update send the same body, for example {"value": "kg", "isDecimal": true}. The id
// of an updated unit is not part of it.
QByteArray unitBody(const QString& value, bool isDecimal)
{
    Json body = Json::object();
    body["value"] = rec::json(value);
    body["isDecimal"] = isDecimal;
    return RequestFrame::jsonBody(body);
}

} // namespace

// ---- categories --------------------------------------------------------------------------------

QCoro::Task<std::optional<std::vector<ProductCategoryModel>>> CatalogueRequests::getAllCategories()
{
    return RequestSteps::fetchBareList(kCategories, &ProductCategoryModel::fromMap);
}

QCoro::Task<std::optional<std::vector<ProductCategoryModel>>> CatalogueRequests::GetAllCategoryForProductCreation()
{
    // Decoded with the same fromMap as getAllCategories, so a change to that reader affects both
    // endpoints.
    return RequestSteps::fetchBareList(kCategoriesForCreation, &ProductCategoryModel::fromMap);
}

QCoro::Task<SentWrite> CatalogueRequests::sendCreateCategory(CreateCategoryModel model)
{
    // Serialised once, so the traced text and the bytes sent come from the same string.
    const QString body = model.toJson();
    developerTrace(QStringLiteral("body ") + body);
    co_return co_await sendWrite(kCreateCategory, {}, body.toUtf8(), &WriteReply::readFlagOrMessage);
}

QCoro::Task<SentWrite> CatalogueRequests::sendCategoryUpdate(QString categoryId, CreateCategoryModel model)
{
    return sendWriteOn(kUpdateCategory, std::move(categoryId), model.toJson().toUtf8(), &WriteReply::readJsonUnlessRefused);
}

// ---- products ----------------------------------------------------------------------------------

QCoro::Task<ReadResult<std::vector<ProductModel>>> CatalogueRequests::readAllProducts()
{
    return ReplyReading::readReply(kProducts, [](const HttpReply& reply) {
        // Starts true and is handed to the reader, which reports through it whether every product
        // could be read. It has to be passed on to wholeList, as the vector alone cannot show that
        // something was left out.
        bool whole = true;
        std::vector<ProductModel> products = productListFromReply(kProducts.name, reply, &whole);
        // A partial list becomes a failure here: with 50 products of which one is refused, the
        // caller gets no list rather than 49. getAllProductsShaped is the variant that hands over
        // the 49 with whole set to false.
        return ReplyShapes::wholeList(std::move(products), whole, kProducts.name);
    });
}

QCoro::Task<std::optional<std::vector<ProductModel>>> CatalogueRequests::getAllProducts()
{
    // Keeps the list and drops the reason of a failure; a caller that needs the reason uses
    // readAllProducts.
    return valueOf(readAllProducts());
}

QCoro::Task<std::optional<ShapedList<ProductModel>>> CatalogueRequests::getAllProductsShaped()
{
    // The lambda uses only its reply, a local list and the constant row. Keep it so, since work
    // done in the background must not touch state that belongs to the UI thread.
    return ReplyReading::onSuccessInBackground(kProducts, [](const HttpReply& reply) {
        ShapedList<ProductModel> list;
        // An incomplete list is still a success here, so the caller must look at whole before it
        // replaces a cache with the items.
        list.items = productListFromReply(kProducts.name, reply, &list.whole);
        return list;
    });
}

QCoro::Task<std::optional<std::vector<ProductModel>>> CatalogueRequests::getVariants(QString productId)
{
    return productList(kVariants, ReplyReading::PathSuffix::identifier(std::move(productId)));
}

QCoro::Task<SentWrite> CatalogueRequests::sendCreateProduct(CreateProductModel model)
{
    const QString body = model.toJson();
    developerTrace(QStringLiteral("body ") + body);
    co_return co_await sendWrite(kCreateProduct, {}, body.toUtf8(), &WriteReply::readFlagOrMessage);
}

QCoro::Task<SentWrite> CatalogueRequests::sendProductUpdate(QString reference, CreateProductModel model)
{
    QString segment;
    // Only the building of the path segment is inside this try. A failure here proves that no
    // request left, which is what notSent tells the pipeline; sendWrite stays outside, because a
    // failure there does not prove the same.
    try {
        segment = RequestFrame::segment(reference);
    } catch (const std::exception& error) {
        RequestFrame::logException(kUpdateProduct.name, error);
        co_return SentWrite::notSent();
    }
    const QString body = model.toJson();
    developerTrace(QStringLiteral("body ") + body);
    // The reference travels in the path and the model in the body, so the body need not name the
    // product that is changed.
    co_return co_await sendWrite(kUpdateProduct, segment, body.toUtf8(), &WriteReply::readAnyJson);
}

QCoro::Task<SentWrite> CatalogueRequests::sendSupply(qint64 quantity, QString productId)
{
    // The keys are spelled as the endpoint is given them, with "Productid" in a single capital,
    // for example {"Quantity": 12, "Productid": "p1"}. Changing their case changes the request.
    Json body = Json::object();
    body["Quantity"] = quantity;
    body["Productid"] = rec::json(productId);
    co_return co_await sendWrite(kSupply, {}, RequestFrame::jsonBody(body), &WriteReply::readSuccessFlag);
}

// ---- returnable containers ---------------------------------------------------------------------

QCoro::Task<std::optional<std::vector<ConsigneContainer>>> CatalogueRequests::getConsigneContainers()
{
    // Covers the request, the decoding and the reading of each container, so an exception from any
    // of them is logged and ends as no list instead of reaching the caller.
    try {
        const FrameReply r = co_await RequestFrame::call(kContainers);
        if (r.ok) {
            // A list, or the list under "data" (none there: no containers); a "data" of another
            // kind, or an element that is not an object, fails the call.
            const Json reply = ReplyDecoder::decodeJsonResponse(r.reply);
            if (reply.is_array())
                co_return rec::strictList(rec::Value(&reply, "reply"), ConsigneContainer::fromMap);
            if (reply.is_object())
                co_return rec::strictList(rec::at(reply, "data"), ConsigneContainer::fromMap);
            // A successful reply that is neither a list nor an object, such as null, counts as no
            // containers. It gives an empty list, while a failed call gives nullopt.
            co_return std::vector<ConsigneContainer>{};
        }
    } catch (const std::exception& error) {
        RequestFrame::logException(kContainers.name, error);
    }
    // Reached when the status was not a success or after a logged exception.
    co_return std::nullopt;
}

QCoro::Task<bool> CatalogueRequests::getConsigneModuleActive()
{
    try {
        const FrameReply r = co_await RequestFrame::call(kContainerModule);
        if (r.ok) {
            const Json reply = ReplyDecoder::decodeJsonResponse(r.reply);
            // The object test comes first because value() throws on any other kind. A missing
            // "active" becomes null, which differs from false, and so does the string "false":
            // only the JSON boolean false turns the module off.
            if (reply.is_object() && reply.value("active", Json()) == Json(false))
                co_return false;
        }
    } catch (const std::exception& error) {
        RequestFrame::logException(kContainerModule.name, error);
    }
    // Everything else ends here, whether a failed status, an exception or a reply without the
    // flag, so a network problem never hides the containers.
    co_return true;
}

// ---- sale units --------------------------------------------------------------------------------

QCoro::Task<std::vector<BeneficiaryUnitModel>> CatalogueRequests::getBeneficiaryUnits()
{
    std::optional<std::vector<BeneficiaryUnitModel>> units = co_await loadBeneficiaryUnits();
    // A failure and a merchant without units look the same from here. Callers that must tell them
    // apart use loadBeneficiaryUnits or readBeneficiaryUnits.
    co_return units ? std::move(*units) : std::vector<BeneficiaryUnitModel>{};
}

QCoro::Task<ReadResult<std::vector<BeneficiaryUnitModel>>> CatalogueRequests::readBeneficiaryUnits()
{
    // The one real read of the units: loadBeneficiaryUnits drops its failure reason, and
    // getBeneficiaryUnits then turns a missing list into an empty one.
    return RequestSteps::readBareList(kUnits, &BeneficiaryUnitModel::fromMap);
}

QCoro::Task<std::optional<std::vector<BeneficiaryUnitModel>>> CatalogueRequests::loadBeneficiaryUnits()
{
    return valueOf(readBeneficiaryUnits());
}

QCoro::Task<SentWrite> CatalogueRequests::sendUnitCreation(QString value, bool isDecimal)
{
    // Uses readObjectUnlessRefused, unlike the update and the deletion, because a creation has to
    // bring back an object with the new unit's id.
    co_return co_await sendWrite(kCreateUnit, {}, unitBody(value, isDecimal), &WriteReply::readObjectUnlessRefused);
}

QCoro::Task<SentWrite> CatalogueRequests::sendUnitUpdate(QString unitId, bool isDecimal, QString value)
{
    // The parameters come as isDecimal then value, the reverse of sendUnitCreation; unitBody takes
    // value first.
    co_return co_await sendWriteOn(kUpdateUnit, std::move(unitId), unitBody(value, isDecimal), &WriteReply::readJsonUnlessRefused);
}

QCoro::Task<SentWrite> CatalogueRequests::sendUnitDeletion(QString unitId)
{
    // A deletion has no body, in line with its row, which carries no JsonContent header.
    co_return co_await sendWriteOn(kDeleteUnit, std::move(unitId), std::nullopt, &WriteReply::readJsonUnlessRefused);
}

