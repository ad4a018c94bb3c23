#pragma once

// Event ticketing: events and ticket types, ticket sale and check-in, sales history and figures.
// One coroutine per endpoint; each returns its records, a flag, a number or a decoded map, or its
// failure value, and never throws to its caller. The request frame (request_frame.h) holds what
// they share: addresses, headers, 401 rules, logs.

#include "app/data/models/numeric_payment/direct_payment_model.h"
#include "app/data/models/record.h"
#include "app/data/models/ticketing/event_model.h"
#include "app/data/models/ticketing/statistics_event_model.h"
#include "app/data/models/ticketing/statistics_ticket_model.h"
#include "app/data/models/ticketing/ticket_model.h"
#include "app/data/models/ticketing/ticket_order_detail_item_model.h"
#include "app/data/models/ticketing/ticket_order_detail_model.h"
#include "app/data/models/ticketing/ticket_order_history_model.h"
#include "app/data/models/ticketing/ticket_order_model.h"
#include "app/data/models/ticketing/verify_event_ticket_model.h"
#include "app/data/requests/read_result.h"
#include "app/data/writes/write_reply.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace TicketingRequests {

// Event ticketing: the merchant's events and an event's ticket types.
QCoro::Task<ReadResult<std::vector<EventModel>>> readEvents();
QCoro::Task<std::optional<std::vector<TicketModel>>> getEventTickets(QString eventId);
// Sells the ticket order for this total with this payment, as the write pipeline sends it: a "success" false is a refusal with its message
// (write_reply.h judges the rest); a sale whose reply was lost may have been recorded.
QCoro::Task<SentWrite> sendTicketSale(TicketOrderModel order, rec::Number totalAmount, DirectPaymentModel payment);
// Checks a scanned ticket in, as the write pipeline sends it: a "success" false is a refusal with its message
// (write_reply.h judges the rest); a check-in whose reply was lost may have been counted.
QCoro::Task<SentWrite> sendTicketCheckIn(VerifyEventTicketModel ticket);
QCoro::Task<std::optional<std::vector<TicketOrderHistoryModel>>> getTicketSales();
QCoro::Task<ReadResult<std::vector<TicketOrderHistoryModel>>> readTicketSales();
QCoro::Task<std::optional<TicketOrderDetailModel>> getTicketSaleDetails(QString ticketSaleId);
QCoro::Task<std::optional<std::vector<TicketOrderDetailItemModel>>> getScannedTickets();
QCoro::Task<ReadResult<std::vector<TicketOrderDetailItemModel>>> readScannedTickets();
QCoro::Task<std::optional<std::vector<StatisticsTicketModel>>> getStatisticsTicketsByEvent(QString eventId);
QCoro::Task<std::optional<std::vector<StatisticsEventModel>>> getStatisticsEvents();

} // namespace TicketingRequests
