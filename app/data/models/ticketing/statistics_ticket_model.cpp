/*
 * Carries the sales figures of a ticket type between JSON, memory and a readable text form.
 * fromMap and toMap mirror each other key by key, toJson dumps the result of toMap, and equality
 * is the defaulted comparison of all fields.
 */
#include "app/data/models/ticketing/statistics_ticket_model.h"

StatisticsTicketModel StatisticsTicketModel::fromMap(const rec::Json& m)
{
    StatisticsTicketModel r;
    r.quantity = rec::count(rec::at(m, "quantity"));
    r.totalQuantity = rec::count(rec::at(m, "totalQuantity"));
    r.remainingQuantity = rec::count(rec::at(m, "remainingQuantity"));
    // The amounts of this record are kept as double, whereas TicketModel holds its prices as
    // rec::Number.
    r.preventeprice = rec::realUnsignedAmount(rec::at(m, "preventeprice"));
    r.name = rec::text(rec::at(m, "name"));
    r.sellingprice = rec::realUnsignedAmount(rec::at(m, "sellingprice"));
    r.ticketAmount = rec::realUnsignedAmount(rec::at(m, "ticketAmount"));
    return r;
}

rec::Json StatisticsTicketModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["quantity"] = rec::json(quantity);
    m["totalQuantity"] = rec::json(totalQuantity);
    m["remainingQuantity"] = rec::json(remainingQuantity);
    m["preventeprice"] = rec::json(preventeprice);
    m["name"] = rec::json(name);
    m["sellingprice"] = rec::json(sellingprice);
    m["ticketAmount"] = rec::json(ticketAmount);
    return m;
}

QString StatisticsTicketModel::toJson() const
{
    return rec::dump(toMap());
}

size_t StatisticsTicketModel::hashCode() const
{
    // A field added to the class joins the defaulted equality by itself, but has to be added by
    // hand here and in fromMap, toMap and toString; missing from one of the map methods, it would
    // be lost on a round trip.
    return rec::hashAll(quantity, totalQuantity, remainingQuantity, preventeprice, name, sellingprice, ticketAmount);
}

QString StatisticsTicketModel::toString() const
{
    return rec::TextForm("StatisticsTicketModel")
        .field("quantity", quantity)
        .field("totalQuantity", totalQuantity)
        .field("remainingQuantity", remainingQuantity)
        .field("preventeprice", preventeprice)
        .field("name", name)
        .field("sellingprice", sellingprice)
        .field("ticketAmount", ticketAmount)
        .str();
}
