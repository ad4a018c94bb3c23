/*
 * Lays one order line out as the JSON object of a ticket order: toJson() writes out what toMap()
 * builds, and the hash covers the same two fields that equality compares.
 */
#include "app/data/models/ticketing/ticket_request_model.h"

#include <utility>

TicketRequestModel::TicketRequestModel(QString ticketId, qint64 count)
    : eventTicketId(std::move(ticketId)), quantity(count)
{
}

rec::Json TicketRequestModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["EventTicketId"] = rec::json(eventTicketId);
    m["Quantity"] = rec::json(quantity);
    return m;
}

QString TicketRequestModel::toJson() const
{
    return rec::dump(toMap());
}

size_t TicketRequestModel::hashCode() const
{
    return rec::hashAll(eventTicketId, quantity);
}

QString TicketRequestModel::toString() const
{
    return rec::TextForm("TicketRequestModel").field("eventTicketId", eventTicketId).field("quantity", quantity).str();
}
