/*
 * Converts an issued ticket between JSON and a flat record that joins the ticket, its event, its
 * beneficiary and its sale. The status history is the one nested part: fromMap hands its entries
 * to TicketOrderDetailStatusModel, and toMap writes the list back under the same key.
 * SellResponseModel and TicketOrderDetailModel both pass this fromMap to their list readers, so a
 * change to how a field is read here affects sale answers and sale details alike.
 */
#include "app/data/models/ticketing/ticket_order_detail_item_model.h"

TicketOrderDetailItemModel TicketOrderDetailItemModel::fromMap(const rec::Json& m)
{
    TicketOrderDetailItemModel r;
    // Held as rec::Number, unlike sharedQuantity below, which is a qint64; the two need different
    // readers.
    r.quantity = rec::unsignedQuantity(rec::at(m, "quantity"));
    r.eventTicketId = rec::text(rec::at(m, "eventTicketId"));
    r.name = rec::text(rec::at(m, "name"));
    r.description = rec::optText(rec::at(m, "description"));
    r.sellingprice = rec::unsignedAmount(rec::at(m, "sellingprice"));
    r.shared = rec::boolean(rec::at(m, "shared"));
    r.ticketAmount = rec::unsignedAmount(rec::at(m, "ticketAmount"));
    (void)rec::optInteger(rec::at(m, "sharedQuantity")); // a JSON integer only
    // The stored value comes from this second read. The call above is there only for its check on
    // the same key, its result being discarded, so removing it would loosen what is accepted.
    r.sharedQuantity = rec::count(rec::at(m, "sharedQuantity"));
    r.checksum = rec::text(rec::at(m, "checksum"));
    r.status = rec::text(rec::at(m, "status"));
    r.code = rec::text(rec::at(m, "code"));
    r.date = rec::text(rec::at(m, "date"));
    // The list is optional, so a ticket that came without a history stays distinct from one whose
    // history is empty; test the member before going through it.
    r.ticketSaleDetailStatusHistories =
        rec::optStrictList(rec::at(m, "ticketSaleDetailStatusHistories"), TicketOrderDetailStatusModel::fromMap);
    r.eventDateEnd = rec::text(rec::at(m, "eventDateEnd"));
    r.eventDateStart = rec::text(rec::at(m, "eventDateStart"));
    // Coordinates are signed, west longitudes and south latitudes being negative, so they do not
    // go through the unsigned readers used for the amounts.
    r.locationLong = rec::real(rec::at(m, "locationLong"));
    r.locationLat = rec::real(rec::at(m, "locationLat"));
    r.eventImage = rec::text(rec::at(m, "eventImage"));
    // Not interchangeable with eventTicketId, which names the ticket type, or with eventId, which
    // names the event.
    r.eventSaleDetailId = rec::text(rec::at(m, "eventSaleDetailId"));
    r.eventId = rec::text(rec::at(m, "eventId"));
    // The id may be absent while the name below is stored as a plain text, so code must not take a
    // name as a sign that an id is there.
    r.beneficiaryId = rec::optText(rec::at(m, "beneficiaryId"));
    r.beneficiaryName = rec::text(rec::at(m, "beneficiaryName"));
    r.eventName = rec::text(rec::at(m, "eventName"));
    r.tessalyCommissionValue = rec::unsignedAmount(rec::at(m, "tessalyCommissionValue"));
    r.reference = rec::text(rec::at(m, "reference"));
    // Kept apart from status, which is read from its own key. It stays text because its codes have
    // a leading zero: "03" turned into the number 3 would no longer match.
    r.saleStatus = rec::text(rec::at(m, "saleStatus"));
    return r;
}

rec::Json TicketOrderDetailItemModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["quantity"] = rec::json(quantity);
    m["eventTicketId"] = rec::json(eventTicketId);
    m["name"] = rec::json(name);
    m["description"] = rec::json(description);
    m["sellingprice"] = rec::json(sellingprice);
    m["shared"] = rec::json(shared);
    m["ticketAmount"] = rec::json(ticketAmount);
    m["sharedQuantity"] = rec::json(sharedQuantity);
    m["checksum"] = rec::json(checksum);
    m["status"] = rec::json(status);
    m["code"] = rec::json(code);
    m["date"] = rec::json(date);
    // The key is written even when the ticket has no history, so the key set does not depend on
    // the ticket.
    m["ticketSaleDetailStatusHistories"] = rec::json(ticketSaleDetailStatusHistories);
    m["eventDateEnd"] = rec::json(eventDateEnd);
    m["eventDateStart"] = rec::json(eventDateStart);
    m["locationLong"] = rec::json(locationLong);
    m["locationLat"] = rec::json(locationLat);
    m["eventImage"] = rec::json(eventImage);
    m["eventSaleDetailId"] = rec::json(eventSaleDetailId);
    m["eventId"] = rec::json(eventId);
    m["beneficiaryId"] = rec::json(beneficiaryId);
    m["beneficiaryName"] = rec::json(beneficiaryName);
    m["eventName"] = rec::json(eventName);
    m["tessalyCommissionValue"] = rec::json(tessalyCommissionValue);
    m["reference"] = rec::json(reference);
    m["saleStatus"] = rec::json(saleStatus);
    return m;
}

QString TicketOrderDetailItemModel::toJson() const
{
    return rec::dump(toMap());
}

size_t TicketOrderDetailItemModel::hashCode() const
{
    // The status history entries have no hash of their own; their count keeps the hash consistent
    // with equality, which compares them one by one.
    const std::optional<size_t> historyCount =
        ticketSaleDetailStatusHistories ? std::optional<size_t>(ticketSaleDetailStatusHistories->size())
                                        : std::nullopt;
    // The history enters as its count alone: no list gives nullopt, an empty list 0 and three
    // entries 3. Two tickets whose three entries differ only in a label get the same hash yet
    // compare unequal, which a hash allows; equal tickets have equal counts, so they hash alike.
    return rec::hashAll(quantity, eventTicketId, name, description, sellingprice, shared, ticketAmount, sharedQuantity,
                        checksum, status, code, date, historyCount, eventDateEnd, eventDateStart, locationLong,
                        locationLat, eventImage, eventSaleDetailId, eventId, beneficiaryId, beneficiaryName, eventName,
                        tessalyCommissionValue, reference, saleStatus);
}

QString TicketOrderDetailItemModel::toString() const
{
    // Fields follow the order of the class, and the history is passed whole, not as the count that
    // hashCode uses.
    return rec::TextForm("TicketOrderDetailItemModel")
        .field("quantity", quantity)
        .field("eventTicketId", eventTicketId)
        .field("name", name)
        .field("description", description)
        .field("sellingprice", sellingprice)
        .field("shared", shared)
        .field("ticketAmount", ticketAmount)
        .field("sharedQuantity", sharedQuantity)
        .field("checksum", checksum)
        .field("status", status)
        .field("code", code)
        .field("date", date)
        .field("ticketSaleDetailStatusHistories", ticketSaleDetailStatusHistories)
        .field("eventDateEnd", eventDateEnd)
        .field("eventDateStart", eventDateStart)
        .field("locationLong", locationLong)
        .field("locationLat", locationLat)
        .field("eventImage", eventImage)
        .field("eventSaleDetailId", eventSaleDetailId)
        .field("eventId", eventId)
        .field("beneficiaryId", beneficiaryId)
        .field("beneficiaryName", beneficiaryName)
        .field("eventName", eventName)
        .field("tessalyCommissionValue", tessalyCommissionValue)
        .field("reference", reference)
        .field("saleStatus", saleStatus)
        .str();
}
