/*
 * Converts a ticket sale between JSON and a record whose two lists are shared and read-only.
 * Copying the record copies the pointers and not the entries, so copies stay cheap and equal to
 * their source.
 */
#include "app/data/models/ticketing/ticket_order_detail_model.h"

TicketOrderDetailModel TicketOrderDetailModel::fromMap(const rec::Json& m)
{
    TicketOrderDetailModel r;
    // A new list is made on each call. Two records read from the same map therefore hold different
    // pointers and compare unequal, even with the same tickets and total.
    r.salesEventTickets = std::make_shared<const std::vector<TicketOrderDetailItemModel>>(
        rec::requiredList(rec::at(m, "salesEventTickets"), TicketOrderDetailItemModel::fromMap));
    // The key has a lower-case s in "Salestatus" where the member has a capital; toMap has to
    // repeat the key's spelling.
    r.eventTicketSaleStatusHistories = std::make_shared<const std::vector<TicketOrderStatusModel>>(
        rec::requiredList(rec::at(m, "eventTicketSalestatusHistories"), TicketOrderStatusModel::fromMap));
    r.totalAmount = rec::unsignedAmount(rec::at(m, "totalAmount"));
    return r;
}

TicketOrderDetailModel TicketOrderDetailModel::fromJson(const QString& text)
{
    return fromMap(rec::parseObject(text));
}

rec::Json TicketOrderDetailModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["salesEventTickets"] = rec::json(salesEventTickets);
    m["eventTicketSalestatusHistories"] = rec::json(eventTicketSaleStatusHistories);
    m["totalAmount"] = rec::json(totalAmount);
    return m;
}

QString TicketOrderDetailModel::toJson() const
{
    return rec::dump(toMap());
}

size_t TicketOrderDetailModel::hashCode() const
{
    return rec::hashAll(salesEventTickets, eventTicketSaleStatusHistories, totalAmount);
}

QString TicketOrderDetailModel::toString() const
{
    return rec::TextForm("TicketOrderDetailModel")
        .field("salesEventTickets", salesEventTickets)
        .field("eventTicketSaleStatusHistories", eventTicketSaleStatusHistories)
        .field("totalAmount", totalAmount)
        .str();
}
