// The merchant's customers, its loyalty cards not yet handed over, and its terminal users.
#include "app/data/requests/customer_requests.h"

#include "app/data/requests/reply_decoder.h"
#include "app/data/requests/reply_shapes.h"
#include "app/data/requests/request_frame.h"
#include "app/data/requests/request_steps.h"
#include "app/utils/log_channels.h"

using rec::Json;
using RequestSteps::countryRow;

namespace {

constexpr unsigned kWriteHeaders = Header::Bearer | Header::JsonContent;

// countryRow takes no statuses and no 401 rule, so these rows share the ones it sets; a row that
// needs others changes them afterwards, as customerUpdate does.
const Endpoint kCustomers =
    countryRow("getCustomers", "GET", "BeneficiaryCustomers/GetAllCustomerBeneficiary", Header::Bearer);
const Endpoint kCreateCustomer =
    countryRow("createCustomer", "POST", "BeneficiaryCustomers/CreateBeneficiaryCustomer", kWriteHeaders);
const Endpoint kSearchCustomer = countryRow("searchCustomerByPhoneOrLoyaltyCard", "GET",
                                            "BeneficiaryCustomers/SearchCustomerByPhoneOrLoyaltyCard", Header::Bearer);
const Endpoint kCardsNotAssigned =
    countryRow("getCardNotAssigned", "GET", "Cards/GetBenefCardNotAssign", Header::Bearer);
const Endpoint kAffiliateCard = countryRow("affiliateCard", "POST", "Cards/AffiliationCard", kWriteHeaders);
const Endpoint kAllTpe = countryRow("getAllTpe", "GET", "TpeAccountApi/GetAllTpe", Header::Bearer);
const Endpoint kToggleTpe = countryRow("toggleTpeStatus", "POST", "TpeAccountApi/ToggleStatus", kWriteHeaders);

// Builds the row in a function because its accepted statuses must be changed before it becomes a
// constant: the update may answer 201 as well as 200.
Endpoint customerUpdate()
{
    Endpoint row =
        countryRow("updateBeneficiaryCustomer", "PUT", "BeneficiaryCustomers/UpdateBeneficiaryCustomer", kWriteHeaders);
    row.ok = OkStatuses::only({200, 201});
    return row;
}
const Endpoint kUpdateCustomer = customerUpdate();

std::vector<CustomerModel> customersIn(const Json& list)
{
    // One customer that does not read makes this throw, so the callers' catch blocks turn it into
    // a failed read and never into a shorter list.
    return ReplyShapes::strictList(list, &CustomerModel::fromMap);
}

// A list of customers as it stands, or the list under an object's "customer".
const Json* customerList(const Json& reply)
{
    // The pointer returned leads into the reply itself, so the caller must keep the decoded JSON
    // alive while it uses the list.
    if (reply.is_array())
        return &reply;
    if (reply.is_object()) {
        const auto wrapped = reply.find("customer");
        if (wrapped != reply.end() && wrapped->is_array())
            return &*wrapped;
    }
    return nullptr;
}

} // namespace

// ---- customers ---------------------------------------------------------------------------------

QCoro::Task<ReadResult<std::vector<CustomerModel>>> CustomerRequests::readCustomers()
{
    ReadResult<std::vector<CustomerModel>> result;
    // Set before the call so that the early return on an unsuccessful status already carries a
    // reason.
    result.failure = ReadFailure::refused;
    try {
        const RequestSteps::DecodedReply d = co_await RequestSteps::callDecodingFirst(kCustomers);
        if (!d.frame.ok)
            co_return result;
        const Json* list = customerList(d.json);
        // Thrown rather than returned, so that an unexpected shape goes through the same logging
        // and failureOf as any other error.
        if (!list)
            throw rec::FormatError("Unexpected response shape for customers");
        // The value is filled before the failure is cleared. If a customer does not read, the
        // exception leaves both lines undone and the result never claims success without a list.
        result.value = customersIn(*list);
        result.failure = ReadFailure::none;
    } catch (const std::exception& error) {
        RequestFrame::logException(kCustomers.name, error);
        result.failure = ReplyReading::failureOf(error);
    }
    co_return result;
}

QCoro::Task<std::optional<std::vector<CustomerModel>>> CustomerRequests::getCustomers()
{
    // Drops the failure reason that readCustomers gives; an empty list still means a successful
    // reply without customers.
    return valueOf(readCustomers());
}

QCoro::Task<SentWrite> CustomerRequests::sendCreateCustomer(CreateCustomerModel customer)
{
    const QString body = customer.toJson();
    developerTrace(QStringLiteral("body ") + body);
    co_return co_await sendWrite(kCreateCustomer, {}, body.toUtf8(), &WriteReply::readSuccessFlag);
}

// A list, an object's "customer" list, or a single customer object.
QCoro::Task<std::optional<std::vector<CustomerModel>>> CustomerRequests::searchCustomerByPhoneOrLoyaltyCard(QString term)
{
    try {
        // Inside the try, so a term that cannot be made into a segment is logged and gives nullopt
        // before any request is made. The same suffix serves the trace and the call.
        const QString suffix = RequestFrame::segment(term);
        // The term is a customer's phone number or card: traced only.
        developerTrace(QStringLiteral("searchCustomer URL: ")
                       + RequestFrame::address(kSearchCustomer.host, kSearchCustomer.path + suffix));
        const FrameReply r = co_await RequestFrame::call(kSearchCustomer, suffix);
        // Only the status goes to the log. The body holds customer data, so it goes to the trace,
        // and it does so before the success test so that error replies can be read too.
        developerLog(QStringLiteral("searchCustomer status: ") + QString::number(r.reply.status));
        developerTrace(QStringLiteral("searchCustomer body: ") + ReplyDecoder::declaredText(r.reply));
        if (!r.ok)
            co_return std::nullopt;
        const Json reply = ReplyDecoder::declaredJson(r.reply);
        // The list must be looked for before the single object: {"customer": [...]} is an object
        // as well and would otherwise be read as one customer.
        if (const Json* list = customerList(reply)) {
            std::vector<CustomerModel> customers = customersIn(*list);
            co_return customers;
        }
        if (reply.is_object()) {
            // A single customer is wrapped in a list of one, so callers handle one result type for
            // every shape.
            std::vector<CustomerModel> one{CustomerModel::fromMap(reply)};
            co_return one;
        }
    } catch (const std::exception& error) {
        RequestFrame::logException(kSearchCustomer.name, error);
    }
    // Also reached by a successful reply that is neither a list nor an object. An empty list means
    // that nobody matched, nullopt that the search gave no usable answer.
    co_return std::nullopt;
}

// ---- loyalty cards -----------------------------------------------------------------------------

QCoro::Task<std::optional<std::vector<LoyaltyCard>>> CustomerRequests::getCardNotAssigned()
{
    try {
        const RequestSteps::DecodedReply d = co_await RequestSteps::callDecodingFirst(kCardsNotAssigned);
        if (!d.frame.ok) {
            // An unsuccessful status raises no exception, so it is logged here; the catch below
            // covers only decoding, reading and transport errors.
            developerLog(RequestFrame::trace(QStringLiteral("Erreur HTTP : "), d.frame.reply));
            co_return std::nullopt;
        }
        // Reads the reply itself as the list, with no look under a wrapping key as the customer
        // and terminal reads do.
        std::vector<LoyaltyCard> cards = ReplyShapes::strictList(d.json, &LoyaltyCard::fromJson);
        co_return cards;
    } catch (const std::exception& error) {
        ReplyReading::logError(kCardsNotAssigned, "Erreur dans getCardNotAssigned: ", error);
    }
    co_return std::nullopt;
}

QCoro::Task<SentWrite> CustomerRequests::sendCustomerUpdate(QString customerId, CreateCustomerModel customer)
{
    co_return co_await sendWriteOn(kUpdateCustomer, std::move(customerId), customer.toJson().toUtf8(), &WriteReply::readJsonUnlessRefused);
}

QCoro::Task<SentWrite> CustomerRequests::sendCardAffiliation(QString cardReference, QString loyaltyCardId, QString customerId)
{
    // The three keys differ in their capitals, as in {"CardReference": "c1", "Loyaltycardid":
    // "l1", "CustomerId": "u1"}, and must be kept exactly so.
    Json body = Json::object();
    body["CardReference"] = rec::json(cardReference);
    body["Loyaltycardid"] = rec::json(loyaltyCardId);
    body["CustomerId"] = rec::json(customerId);
    co_return co_await sendWrite(kAffiliateCard, {}, RequestFrame::jsonBody(body), &WriteReply::readObjectUnlessRefused);
}

// ---- terminal users ----------------------------------------------------------------------------

// A list, or the list under "data", else under "tpes"; an object with neither gives no users.
namespace {

// The terminal users: a bare list, or one under "data" or "tpes"; an object without either is no
// list (never read as an empty one), and one user that does not read fails the whole list.
std::vector<TpeModel> tpeListOf(const HttpReply& reply)
{
    const Json decoded = ReplyDecoder::declaredJson(reply);
    if (decoded.is_array())
        return ReplyShapes::strictList(decoded, &TpeModel::fromMap);
    // "data" is tried before "tpes", so {"tpes": [...]} is read through the second key. A reply
    // that is neither a list nor an object is stopped by expectObject.
    const rec::Value wrapped = rec::fallback(RequestFrame::expectObject(decoded), {"data", "tpes"});
    // Must come before the pointer is followed below, as an absent value has no list to read.
    if (wrapped.absent())
        throw rec::FormatError("the reply holds no list of terminal users");
    // wrapped points into decoded, which therefore has to stay a local of this function until the
    // users are read.
    return ReplyShapes::strictList(*wrapped.json, &TpeModel::fromMap);
}

} // namespace

QCoro::Task<ReadResult<std::vector<TpeModel>>> CustomerRequests::readAllTpe()
{
    // Exceptions from tpeListOf are left to readReply, which turns them into the failure reason of
    // the result.
    return ReplyReading::readReply(kAllTpe, &tpeListOf);
}

QCoro::Task<std::optional<std::vector<TpeModel>>> CustomerRequests::getAllTpe()
{
    return valueOf(readAllTpe());
}

QCoro::Task<SentWrite> CustomerRequests::sendTerminalToggle(QString id)
{
    QString segment;
    // The id is made into a segment before anything is sent, so a failure here can be reported as
    // notSent with certainty. The send itself stays outside the try.
    try {
        segment = RequestFrame::segment(id);
    } catch (const std::exception& error) {
        RequestFrame::logException(kToggleTpe.name, error);
        co_return SentWrite::notSent();
    }
    // The request carries the id and no body, hence no wanted status: the caller can ask for a
    // switch but not for a given state.
    co_return co_await sendWrite(kToggleTpe, segment, std::nullopt, &WriteReply::readAnyJson);
}

