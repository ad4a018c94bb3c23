// Event ticketing: events and ticket types, ticket sale and check-in, sales history and figures.
#include "app/data/requests/api_requests.h"

#include "app/data/requests/http_transport.h"
#include "app/data/requests/reply_decoder.h"
#include "app/data/requests/request_frame.h"
#include "app/data/requests/request_steps.h"
#include "app/data/requests/ticket_check_in_time_limit.h"
#include "app/utils/globals.h"
#include "app/utils/log_channels.h"

#include <stdexcept>

using rec::Json;
using RequestSteps::fetchBareList;
using RequestSteps::ReplyText;
using ReplyReading::PathSuffix;

// Milliseconds, so 30000 is 30 seconds. It is a mutable global that sendTicketCheckIn reads on
// each call, so a new value applies from the next check-in and not to one already sent.
std::chrono::milliseconds ticketCheckInTimeLimit{30000};

namespace {

// Rows built here carry the bearer header alone, as these requests have no body to describe.
Endpoint get(const char* name, const char* path)
{
    return RequestSteps::countryRow(name, "GET", path, Header::Bearer);
}

// Rows built here add the JSON content, accept and tenant headers to the bearer one; both writes,
// sale and check-in, go through it.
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

// The ticket order being sold, with this total, and the payment's entries after its own.
Json ticketSaleBody(const rec::Number& totalAmount, const DirectPaymentModel& payment)
{
    // The order comes from global state and must be set before a sale. The throw is caught in
    // sendTicketSale, which reports it as absent.
    if (!currentTicketOrder)
        throw std::logic_error("no ticket order to sell");
    Json body = currentTicketOrder->copyWith(totalAmount).toMap();
    // Kept in a named local because items() refers into the Json it is called on, which must
    // outlive the loop.
    const Json paymentMap = payment.toMap();
    // Assignment by key means the payment wins a clash: if both maps hold the same key, with 1 in
    // the order and 2 in the payment, 2 is sent.
    for (const auto& [key, value] : paymentMap.items())
        body[key] = value;
    return body;
}

} // namespace

QCoro::Task<std::optional<std::vector<EventModel>>> ApiRequests::getEvents()
{
    co_return co_await fetchBareList(kEvents, &EventModel::fromMap, {}, ReplyText::Repaired);
}

QCoro::Task<std::optional<std::vector<TicketModel>>> ApiRequests::getEventTickets(QString eventId)
{
    co_return co_await fetchBareList(kEventTickets, &TicketModel::fromMap, PathSuffix::identifier(eventId),
                                     ReplyText::Repaired, "Error ingetEventTicketss: ");
}

// Passes on the record alone, so a refused sale and one with an unknown outcome look the same
// here. A caller that must tell them apart, for instance before trying again, needs
// sendTicketSale.
QCoro::Task<std::optional<SellResponseModel>> ApiRequests::sellTicket(rec::Number totalAmount,
                                                                      DirectPaymentModel payment)
{
    const WriteLookUp<SellResponseModel> sent = co_await sendTicketSale(totalAmount, std::move(payment));
    co_return sent.record;
}

// Sorts a sale into three outcomes: found with the decoded reply, absent when the sale surely did
// not happen, and noAnswer when it may have. Keep the last two apart, since repeating a sale after
// noAnswer could sell twice.
QCoro::Task<WriteLookUp<SellResponseModel>> ApiRequests::sendTicketSale(rec::Number totalAmount, DirectPaymentModel payment)
{
    Json body;
    // Building the body has its own try because a failure here comes before any sending and is
    // surely absent, while a general exception in the next block ends as noAnswer.
    try {
        body = ticketSaleBody(totalAmount, payment);
    } catch (const std::exception& error) {
        // No order to sell: nothing was sent.
        RequestFrame::logException(kSellTicket.name, error);
        co_return WriteLookUp<SellResponseModel>::absent();
    }
    try {
        // The trace gets a copy passed through withoutOneTimeCodes; the request below still sends
        // the full body.
        developerTrace(rec::dump(RequestFrame::withoutOneTimeCodes(body)));
        const FrameReply r = co_await RequestFrame::call(kSellTicket, {}, RequestFrame::jsonBody(body));
        // If decoding a successful reply throws, control reaches the std::exception handler and
        // ends in noAnswer, not absent, because the server had already accepted the sale.
        if (r.ok)
            co_return WriteLookUp<SellResponseModel>::found(SellResponseModel::fromJson(ReplyDecoder::declaredText(r.reply)));
        // A gateway status falls through to noAnswer: an intermediary may have replied after the
        // sale was passed on, so it proves nothing either way.
        if (!isGatewayStatus(r.reply.status))
            co_return WriteLookUp<SellResponseModel>::absent(); // an answered refusal: not sold
    } catch (const TransportError& error) {
        RequestFrame::logException(kSellTicket.name, error);
        if (error.neverSent())
            co_return WriteLookUp<SellResponseModel>::absent(); // it never left
    } catch (const std::exception& error) {
        RequestFrame::logException(kSellTicket.name, error);
    }
    // Reached after a gateway status, a transport error that may have struck after sending, or any
    // other exception from the block above.
    co_return WriteLookUp<SellResponseModel>::noAnswer();
}

// Like sellTicket, this drops the difference between a refusal and an unknown outcome;
// sendTicketCheckIn keeps it.
QCoro::Task<std::optional<ScanTicketResponseModel>> ApiRequests::verifyTicket(VerifyEventTicketModel ticket)
{
    const WriteLookUp<ScanTicketResponseModel> sent = co_await sendTicketCheckIn(std::move(ticket));
    co_return sent.record;
}

// Follows the same three outcomes as sendTicketSale. Here noAnswer means the ticket may already be
// counted as used, so a second check-in could be refused for a valid holder.
QCoro::Task<WriteLookUp<ScanTicketResponseModel>> ApiRequests::sendTicketCheckIn(VerifyEventTicketModel ticket)
{
    try {
        const QString body = ticket.toJson();
        developerTrace(body);
        // The shared row is const, so the time limit is set on a copy made for this call.
        Endpoint endpoint = kVerifyTicket;
        endpoint.timeout = ticketCheckInTimeLimit;
        const QByteArray payload = body.toUtf8();
        const FrameReply r = co_await RequestFrame::call(endpoint, {}, payload);
        if (r.ok)
            co_return WriteLookUp<ScanTicketResponseModel>::found(ScanTicketResponseModel::fromJson(ReplyDecoder::declaredText(r.reply)));
        if (!isGatewayStatus(r.reply.status))
            co_return WriteLookUp<ScanTicketResponseModel>::absent(); // an answered refusal: not counted
    } catch (const TransportError& error) {
        RequestFrame::logException(kVerifyTicket.name, error);
        if (error.neverSent())
            co_return WriteLookUp<ScanTicketResponseModel>::absent(); // it never left
    } catch (const std::exception& error) {
        // An unreadable success reply also lands here and becomes noAnswer, as the check-in may
        // have been counted.
        RequestFrame::logException(kVerifyTicket.name, error);
    }
    co_return WriteLookUp<ScanTicketResponseModel>::noAnswer();
}

QCoro::Task<std::optional<std::vector<TicketOrderHistoryModel>>> ApiRequests::getTicketSales()
{
    co_return co_await fetchBareList(kTicketSales, &TicketOrderHistoryModel::fromMap, {}, ReplyText::Declared,
                                     "Error in ingetTicketSales: ");
}

// Returns nullopt both for a reply that is not ok and for an exception; only the exception is
// logged here.
QCoro::Task<std::optional<TicketOrderDetailModel>> ApiRequests::getTicketSaleDetails(QString ticketSaleId)
{
    try {
        const FrameReply r = co_await RequestFrame::call(kTicketSaleDetails, RequestFrame::segment(ticketSaleId));
        if (r.ok)
            co_return TicketOrderDetailModel::fromJson(ReplyDecoder::declaredText(r.reply));
    } catch (const std::exception& error) {
        RequestFrame::logException(kTicketSaleDetails.name, error);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<std::vector<TicketOrderDetailItemModel>>> ApiRequests::getScannedTickets()
{
    co_return co_await fetchBareList(kScannedTickets, &TicketOrderDetailItemModel::fromMap);
}

// The event id travels as a path suffix, built the same way as in getEventTickets.
QCoro::Task<std::optional<std::vector<StatisticsTicketModel>>> ApiRequests::getStatisticsTicketsByEvent(QString eventId)
{
    co_return co_await fetchBareList(kTicketStatistics, &StatisticsTicketModel::fromMap,
                                     PathSuffix::identifier(eventId));
}

QCoro::Task<std::optional<std::vector<StatisticsEventModel>>> ApiRequests::getStatisticsEvents()
{
    co_return co_await fetchBareList(kEventStatistics, &StatisticsEventModel::fromMap);
}
