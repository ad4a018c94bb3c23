// Event ticketing: events and ticket types, ticket sale and check-in, sales history and figures.
#include "app/data/requests/ticketing_requests.h"

#include "app/data/models/ticketing/scan_ticket_response_model.h"
#include "app/data/models/ticketing/sell_response_model.h"
#include "app/data/requests/http_transport.h"
#include "app/data/requests/reply_decoder.h"
#include "app/data/requests/request_frame.h"
#include "app/data/requests/request_steps.h"
#include "app/data/requests/ticket_check_in_time_limit.h"
#include "app/utils/log_channels.h"

#include <stdexcept>

using rec::Json;
using RequestSteps::fetchBareList;
using RequestSteps::ReplyText;
using ReplyReading::PathSuffix;

// Thirty seconds, in milliseconds. It is not a constant: checkInEndpoint reads it anew for each
// check-in, so a new value holds from the next one on.
std::chrono::milliseconds ticketCheckInTimeLimit{30000};

namespace {

// Builds a read's endpoint, which sends the bearer header only; the name is also what the log
// shows when a call fails.
Endpoint get(const char* name, const char* path)
{
    return RequestSteps::countryRow(name, "GET", path, Header::Bearer);
}

// Builds a write's endpoint: besides the bearer it declares a JSON body, accepts JSON and sends
// the tenant header.
Endpoint post(const char* name, const char* path)
{
    return RequestSteps::countryRow(name, "POST", path,
                                    Header::JsonContent | Header::AcceptJson | Header::Tenant | Header::Bearer);
}

const Endpoint kEvents = get("getEvents", "BeneficiarySales/GetBeneficiaryEvents");
const Endpoint kEventTickets = get("getEventTickets", "BeneficiarySales/GetEventTickets");
const Endpoint kSellTicket = post("sellTicket", "BeneficiarySales/PostSalesTicket");
const Endpoint kVerifyTicket = post("verifyTicket", "BeneficiarySales/ValidedEventTicket");
const Endpoint kTicketSales = get("getTicketSales", "BeneficiarySales/GetAllSalesByDescDate");
const Endpoint kTicketSaleDetails = get("getTicketSaleDetails", "BeneficiarySales/GetBeneficiarySalesDetail");
const Endpoint kScannedTickets = get("getScannedTickets", "BeneficiarySales/GetAllTicketValidated");
const Endpoint kTicketStatistics = get("getStatisticsTicketsByEvent", "BeneficiarySales/GetAllTicketDetailsByEvent");
const Endpoint kEventStatistics = get("getStatisticsEvents", "BeneficiarySales/"); // the controller path alone

// The check-in, within its own time limit.
Endpoint checkInEndpoint()
{
    // Works on a copy, so `kVerifyTicket` stays as declared. Use this function and not the
    // constant to send a check-in, or the time limit is lost.
    Endpoint endpoint = kVerifyTicket;
    endpoint.timeout = ticketCheckInTimeLimit;
    return endpoint;
}

// The ticket order being sold, with this total, and the payment's entries after its own.
Json ticketSaleBody(const TicketOrderModel& order, const rec::Number& totalAmount, const DirectPaymentModel& payment)
{
    // copyWith gives a new order with this total, so the caller's order keeps its own.
    Json body = order.copyWith(totalAmount).toMap();
    // Held in a named variable because items() only refers to the map; called on a temporary, it
    // would leave the loop reading a destroyed object.
    const Json paymentMap = payment.toMap();
    // Where both maps have the same key, the payment's value replaces the order's.
    for (const auto& [key, value] : paymentMap.items())
        body[key] = value;
    return body;
}

} // namespace

QCoro::Task<ReadResult<std::vector<EventModel>>> TicketingRequests::readEvents()
{
    return RequestSteps::readBareList(kEvents, &EventModel::fromMap, {}, ReplyText::Repaired);
}

QCoro::Task<std::optional<std::vector<TicketModel>>> TicketingRequests::getEventTickets(QString eventId)
{
    co_return co_await fetchBareList(kEventTickets, &TicketModel::fromMap, PathSuffix::identifier(eventId),
                                     ReplyText::Repaired, "Error ingetEventTicketss: ");
}

QCoro::Task<SentWrite> TicketingRequests::sendTicketSale(TicketOrderModel order, rec::Number totalAmount, DirectPaymentModel payment)
{
    const Json body = ticketSaleBody(order, totalAmount, payment);
    // The trace gets a copy without the one-time codes, while the request below carries the body
    // whole.
    developerTrace(rec::dump(RequestFrame::withoutOneTimeCodes(body)));
    // No time limit of its own is set here, unlike for the check-in.
    co_return co_await sendWrite(kSellTicket, {}, RequestFrame::jsonBody(body), [](const HttpReply& reply) -> std::variant<Json, WriteRefusal> {
        const SellResponseModel answer = SellResponseModel::fromJson(ReplyDecoder::declaredText(reply));
        // A 200 is not enough: an answer without success becomes a refusal with the backend's
        // message, otherwise the answer's own map is the record.
        if (!answer.success)
            return WriteRefusal{answer.message};
        return answer.toMap();
    });
}

QCoro::Task<SentWrite> TicketingRequests::sendTicketCheckIn(VerifyEventTicketModel ticket)
{
    // Turned into text once, so that what is traced is exactly what is sent.
    const QString body = ticket.toJson();
    developerTrace(body);
    co_return co_await sendWrite(checkInEndpoint(), {}, body.toUtf8(), [](const HttpReply& reply) -> std::variant<Json, WriteRefusal> {
        // If the answer does not read, the exception leaves the reader and is left to sendWrite,
        // so no record or refusal is made up here.
        const ScanTicketResponseModel answer = ScanTicketResponseModel::fromJson(ReplyDecoder::declaredText(reply));
        if (!answer.success)
            return WriteRefusal{answer.message};
        return answer.toMap();
    });
}

QCoro::Task<ReadResult<std::vector<TicketOrderHistoryModel>>> TicketingRequests::readTicketSales()
{
    // Reads the text as declared, where readEvents asks for it repaired.
    return RequestSteps::readBareList(kTicketSales, &TicketOrderHistoryModel::fromMap, {}, ReplyText::Declared,
                                      "Error in ingetTicketSales: ");
}

QCoro::Task<std::optional<std::vector<TicketOrderHistoryModel>>> TicketingRequests::getTicketSales()
{
    // Drops the reason of a failure: the caller gets the list or nothing. Use readTicketSales
    // where it matters why there is no list.
    return valueOf(readTicketSales());
}

QCoro::Task<std::optional<TicketOrderDetailModel>> TicketingRequests::getTicketSaleDetails(QString ticketSaleId)
{
    // The address is built inside the try, so an id that cannot be put in one gives nothing
    // instead of an exception.
    try {
        const FrameReply r = co_await RequestFrame::call(kTicketSaleDetails, RequestFrame::segment(ticketSaleId));
        // A status that is not accepted falls through to the empty result without a log line here;
        // only exceptions are logged below.
        if (r.ok)
            co_return TicketOrderDetailModel::fromJson(ReplyDecoder::declaredText(r.reply));
    } catch (const std::exception& error) {
        RequestFrame::logException(kTicketSaleDetails.name, error);
    }
    co_return std::nullopt;
}

QCoro::Task<ReadResult<std::vector<TicketOrderDetailItemModel>>> TicketingRequests::readScannedTickets()
{
    return RequestSteps::readBareList(kScannedTickets, &TicketOrderDetailItemModel::fromMap);
}

QCoro::Task<std::optional<std::vector<TicketOrderDetailItemModel>>> TicketingRequests::getScannedTickets()
{
    // As in getTicketSales, a failed read comes back as no value, which is not the same as an
    // empty list of scanned tickets.
    return valueOf(readScannedTickets());
}

QCoro::Task<std::optional<std::vector<StatisticsTicketModel>>> TicketingRequests::getStatisticsTicketsByEvent(QString eventId)
{
    // The event's id goes out as a path suffix, so the figures are those of one event;
    // getStatisticsEvents passes none.
    co_return co_await fetchBareList(kTicketStatistics, &StatisticsTicketModel::fromMap,
                                     PathSuffix::identifier(eventId));
}

QCoro::Task<std::optional<std::vector<StatisticsEventModel>>> TicketingRequests::getStatisticsEvents()
{
    co_return co_await fetchBareList(kEventStatistics, &StatisticsEventModel::fromMap);
}
