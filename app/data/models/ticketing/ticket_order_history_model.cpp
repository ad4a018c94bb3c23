/*
 * Converts a row of the sales list between JSON and a record of eight texts. fromMap and toMap use
 * the same keys, named like the members, and toJson dumps the map. The tickets of a sale are not
 * part of it; they are held by TicketOrderDetailModel.
 */
#include "app/data/models/ticketing/ticket_order_history_model.h"

TicketOrderHistoryModel TicketOrderHistoryModel::fromMap(const rec::Json& m)
{
    TicketOrderHistoryModel r;
    // The id of the sale itself, kept apart from the event's id below and from the reference.
    r.eventTicketSaleId = rec::text(rec::at(m, "eventTicketSaleId"));
    r.eventId = rec::text(rec::at(m, "eventId"));
    r.beneficiaryName = rec::text(rec::at(m, "beneficiaryName"));
    r.eventName = rec::text(rec::at(m, "eventName"));
    r.reference = rec::text(rec::at(m, "reference"));
    r.status = rec::text(rec::at(m, "status"));
    r.code = rec::text(rec::at(m, "code"));
    // Held as text like the other fields; the record does no sorting, so the order of the list is
    // that of its source.
    r.date = rec::text(rec::at(m, "date"));
    return r;
}

rec::Json TicketOrderHistoryModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["eventTicketSaleId"] = rec::json(eventTicketSaleId);
    m["eventId"] = rec::json(eventId);
    m["beneficiaryName"] = rec::json(beneficiaryName);
    m["eventName"] = rec::json(eventName);
    m["reference"] = rec::json(reference);
    m["status"] = rec::json(status);
    m["code"] = rec::json(code);
    m["date"] = rec::json(date);
    return m;
}

QString TicketOrderHistoryModel::toJson() const
{
    return rec::dump(toMap());
}

size_t TicketOrderHistoryModel::hashCode() const
{
    // Takes in all eight fields that the defaulted equality compares, so equal rows hash alike.
    return rec::hashAll(eventTicketSaleId, eventId, beneficiaryName, eventName, reference, status, code, date);
}

QString TicketOrderHistoryModel::toString() const
{
    return rec::TextForm("TicketOrderHistoryModel")
        .field("eventTicketSaleId", eventTicketSaleId)
        .field("eventId", eventId)
        .field("beneficiaryName", beneficiaryName)
        .field("eventName", eventName)
        .field("reference", reference)
        .field("status", status)
        .field("code", code)
        .field("date", date)
        .str();
}
