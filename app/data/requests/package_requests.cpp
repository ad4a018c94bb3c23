// Package and service-package endpoints.
#include "app/data/requests/catalogue_requests.h"

#include "app/data/requests/reply_decoder.h"
#include "app/data/requests/reply_reading.h"
#include "app/data/requests/reply_shapes.h"
#include "app/data/requests/request_frame.h"
#include "app/utils/log_channels.h"

using rec::Json;

namespace {

// Reads and consumption succeed on 200 alone, creations and updates also on 201; the deletion
// builds its own set because it takes 204 as well. A status outside an endpoint's set leaves the
// reply not ok, whatever its body says.
const OkStatuses k200 = OkStatuses::only({200});
const OkStatuses kCreatedOrOk = OkStatuses::only({200, 201});
constexpr unsigned kJsonBearer = Header::Bearer | Header::JsonContent;

// The name in each entry is also the prefix of its log lines, since the list readers and
// logException are given it, so renaming an entry changes what the logs show.
const Endpoint kAllPackages{"getAllPackages", "GET", HostForm::Country, "Packages/GetAllPackages", Header::Bearer,
                            k200, Rule401::DropClear};
// The path stops before the code: detailsOf adds it as an escaped-by-the-frame segment, which
// gives Packages/<code>.
const Endpoint kPackageDetails{"getPackageDetails", "GET", HostForm::Country, "Packages", kJsonBearer, k200,
                               Rule401::DropClear};
const Endpoint kCreatePackage{"createPackage", "POST", HostForm::Country, "Packages/CreatePackage", kJsonBearer,
                              kCreatedOrOk, Rule401::None};
const Endpoint kUpdatePackage{"updatePackage", "PUT", HostForm::Country, "Packages/updatePackage", kJsonBearer,
                              kCreatedOrOk, Rule401::DropClear};
const Endpoint kAllServicePackages{"getAllServicePackages", "GET", HostForm::Country,
                                   "ServicePackages/GetAllServicePackages", Header::Bearer, k200, Rule401::DropClear};
const Endpoint kServicePackageDetails{"getServicePackageDetails", "GET", HostForm::Country, "ServicePackages",
                                      kJsonBearer, k200, Rule401::DropClear};
const Endpoint kCreateServicePackage{"createServicePackage", "POST", HostForm::Country,
                                     "ServicePackages/CreateServicePackage", kJsonBearer, kCreatedOrOk,
                                     Rule401::DropClear};
const Endpoint kUpdateServicePackage{"updateServicePackage", "PUT", HostForm::Country,
                                     "ServicePackages/UpdateServicePackage", kJsonBearer, kCreatedOrOk,
                                     Rule401::DropClear};
// There is no JsonContent flag here because the deletion is sent without a body.
const Endpoint kDeleteServicePackage{"deleteServicePackage", "DELETE", HostForm::Country, "ServicePackages",
                                     Header::Bearer, OkStatuses::only({200, 204}), Rule401::None};
const Endpoint kCustomerServicePackages{"getCustomerServicePackages", "GET", HostForm::Country,
                                        "ServicePackages/CustomerServicePackages", Header::Bearer, k200,
                                        Rule401::DropClear};
const Endpoint kConsume{"consumeServicePackageService", "POST", HostForm::Country, "ServicePackages/Consume",
                        kJsonBearer, k200, Rule401::DropClear};

// A package's or service package's details: a success reply must be an object the reader accepts;
// a failure reply is traced.
template <typename Record>
QCoro::Task<std::optional<Record>> detailsOf(const Endpoint& endpoint, QString id, Record (*read)(const Json&))
{
    // The block covers the call, the decoding and the record reader, so an exception from any of
    // them is logged under the endpoint's name and ends as nothing instead of reaching the caller.
    try {
        // The id is a by-value parameter, so the coroutine keeps its own copy while suspended; the
        // endpoint is held by reference, which works because the endpoints are namespace
        // constants.
        const FrameReply r = co_await RequestFrame::call(endpoint, RequestFrame::segment(id));
        if (!r.ok) {
            developerLog(RequestFrame::trace(QStringLiteral("Erreur HTTP : "), r.reply));
            co_return std::nullopt;
        }
        // Decoding comes after the status check, so the body of an error reply is never read as a
        // record.
        const Json details = ReplyDecoder::decodeJsonResponse(r.reply);
        co_return read(RequestFrame::expectObject(details));
    } catch (const std::exception& error) {
        RequestFrame::logException(endpoint.name, error);
    }
    // Only a caught exception leads here, as a refused status has already returned above.
    co_return std::nullopt;
}

// The list may be the reply itself or sit under one of the three keys, as in {"packages": [...]}.
// Through whole the caller learns whether something was left out; a body that is not JSON throws,
// so callers must run this where exceptions are handled.
std::vector<PackageSummary> packagesOf(const HttpReply& reply, bool* whole)
{
    const Json list = ReplyDecoder::decodeJsonResponse(reply);
    return ReplyShapes::lenientList(kAllPackages.name, "package", list, {"data", "packages", "items"},
                                    &PackageSummary::fromJson, whole);
}

// The default for whole lets a caller take the readable items without learning whether others were
// left out; readAllServicePackages passes a flag because it has to know.
std::vector<ServicePackageSummary> servicePackagesOf(const HttpReply& reply, bool* whole = nullptr)
{
    const Json list = ReplyDecoder::decodeJsonResponse(reply);
    return ReplyShapes::lenientList(kAllServicePackages.name, nullptr, list, {"data", "servicePackages", "items"},
                                    &ServicePackageSummary::fromJson, whole);
}

// Only a list is read here: an object is not searched for one.
std::vector<CustomerServicePackageModel> customerServicePackagesOf(const HttpReply& reply)
{
    const Json list = ReplyDecoder::decodeJsonResponse(reply);
    // A wrapped reply such as {"data": [...]} is an object, so it stops here with one log line and
    // is not unwrapped.
    if (!list.is_array()) {
        developerLog(QString::fromLatin1(kCustomerServicePackages.name) + QStringLiteral(": unexpected response type ")
                     + QString::fromLatin1(list.type_name()));
        // This is an empty list, not a failure: getCustomerServicePackages then returns a value
        // holding no items, the same as for a customer without service packages.
        return {};
    }
    return ReplyShapes::lenientList(kCustomerServicePackages.name, nullptr, list, {},
                                    &CustomerServicePackageModel::fromJson);
}

} // namespace

// ---- packages ----------------------------------------------------------------------------------

QCoro::Task<ReadResult<std::vector<PackageSummary>>> CatalogueRequests::readAllPackages()
{
    // This function is not a coroutine: it hands on the task of readReply and returns at once. The
    // lambda captures nothing and the endpoint is a namespace constant, so the task refers to
    // nothing that ends with this call. Adding a reference capture would break that.
    return ReplyReading::readReply(kAllPackages, [](const HttpReply& reply) {
        bool whole = true;
        // The list is read in its own statement because it sets whole. Nested inside the wholeList
        // call, the flag could be copied before the reading had changed it, since C++ does not fix
        // the order of arguments.
        std::vector<PackageSummary> packages = packagesOf(reply, &whole);
        return ReplyShapes::wholeList(std::move(packages), whole, kAllPackages.name);
    });
}

QCoro::Task<std::optional<std::vector<PackageSummary>>> CatalogueRequests::getAllPackages()
{
    // The task is moved into valueOf, which owns it from then on and drops the failure reason:
    // noReply and refused both become nothing.
    return valueOf(readAllPackages());
}

QCoro::Task<std::optional<ShapedList<PackageSummary>>> CatalogueRequests::getAllPackagesShaped()
{
    // The items come back together with their whole flag, so a partly read list still reaches the
    // caller, who decides what to do with it.
    co_return co_await ReplyReading::onSuccess(kAllPackages, [](const HttpReply& reply) {
        ShapedList<PackageSummary> list;
        list.items = packagesOf(reply, &list.whole);
        return list;
    });
}

QCoro::Task<std::optional<PackageDetails>> CatalogueRequests::getPackageDetails(QString code)
{
    co_return co_await detailsOf(kPackageDetails, code, &PackageDetails::fromJson);
}

QCoro::Task<SentWrite> CatalogueRequests::sendCreatePackage(CreatePackageRequest request)
{
    // A creation has no identifier in its path, hence the empty second argument, and its reply is
    // read with the object reader, where updates use the JSON one.
    co_return co_await sendWrite(kCreatePackage, {}, RequestFrame::jsonBody(request.toJson()), &WriteReply::readObjectUnlessRefused);
}

QCoro::Task<SentWrite> CatalogueRequests::sendPackageUpdate(QString code, UpdatePackageRequest request)
{
    // The code is moved because this is its last use; the body is built from request alone, so the
    // order in which the arguments are evaluated does not matter.
    co_return co_await sendWriteOn(kUpdatePackage, std::move(code), RequestFrame::jsonBody(request.toJson()),
                                   &WriteReply::readJsonUnlessRefused);
}

// ---- service packages --------------------------------------------------------------------------

QCoro::Task<std::optional<std::vector<ServicePackageSummary>>> CatalogueRequests::getAllServicePackages()
{
    // The lambda is needed because servicePackagesOf takes two parameters: a default argument is
    // not part of a function's type, so its address could not be called with the reply alone.
    co_return co_await ReplyReading::onSuccess(kAllServicePackages,
                                               [](const HttpReply& reply) { return servicePackagesOf(reply); });
}

QCoro::Task<ReadResult<std::vector<ServicePackageSummary>>> CatalogueRequests::readAllServicePackages()
{
    // Unlike getAllServicePackages, this passes a flag, so wholeList can take left-out items into
    // account and the caller gets a failure reason.
    return ReplyReading::readReply(kAllServicePackages, [](const HttpReply& reply) {
        bool whole = true;
        std::vector<ServicePackageSummary> packages = servicePackagesOf(reply, &whole);
        return ReplyShapes::wholeList(std::move(packages), whole, kAllServicePackages.name);
    });
}

QCoro::Task<std::optional<ServicePackageDetails>> CatalogueRequests::getServicePackageDetails(QString id)
{
    co_return co_await detailsOf(kServicePackageDetails, id, &ServicePackageDetails::fromJson);
}

QCoro::Task<SentWrite> CatalogueRequests::sendCreateServicePackage(CreateServicePackageRequest request)
{
    co_return co_await sendWrite(kCreateServicePackage, {}, RequestFrame::jsonBody(request.toJson()), &WriteReply::readObjectUnlessRefused);
}

QCoro::Task<SentWrite> CatalogueRequests::sendServicePackageUpdate(QString id, UpdateServicePackageRequest request)
{
    co_return co_await sendWriteOn(kUpdateServicePackage, std::move(id), RequestFrame::jsonBody(request.toJson()),
                                   &WriteReply::readJsonUnlessRefused);
}

QCoro::Task<SentWrite> CatalogueRequests::sendServicePackageDeletion(QString id)
{
    // The empty optional means no request body; the id in the path is all the backend gets.
    co_return co_await sendWriteOn(kDeleteServicePackage, std::move(id), std::nullopt, &WriteReply::readJsonUnlessRefused);
}

QCoro::Task<std::optional<std::vector<CustomerServicePackageModel>>>
CatalogueRequests::getCustomerServicePackages(QString customerId)
{
    // The reader has a single parameter, so its address can be passed directly. The empty optional
    // again stands for no body, and the customer's identifier goes at the end of the path.
    co_return co_await ReplyReading::onSuccess(kCustomerServicePackages, &customerServicePackagesOf, std::nullopt,
                                               ReplyReading::PathSuffix::identifier(customerId));
}

QCoro::Task<SentWrite> CatalogueRequests::sendServicePackageUse(QString customerServicePackageContentId)
{
    Json body = Json::object();
    body["customerServicePackageContentId"] = rec::json(customerServicePackageContentId);
    // The reply's content is ignored: once the status is accepted, an empty object is the result,
    // so an empty or non-JSON body cannot turn a recorded use into an unread answer.
    const WriteReply::Reader anyBody = [](const HttpReply&) -> std::variant<Json, WriteRefusal> { return Json::object(); };
    co_return co_await sendWrite(kConsume, QString(), RequestFrame::jsonBody(body), anyBody);
}
