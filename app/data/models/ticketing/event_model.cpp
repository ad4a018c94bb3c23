/*
 * Converts an event to and from its JSON map, and compares, hashes and prints it. The class is a
 * base, so the writer, the comparison, the hash and the text form are virtual, while reading is
 * static and builds a plain event. Comparison and hash both draw on eventFields(), which keeps
 * them in step; the reader, the writer and the text form each name the fields themselves and have
 * to be extended by hand.
 */
#include "app/data/models/ticketing/event_model.h"

// Returns a plain EventModel by value, so keys that a derived record adds are not looked up here,
// and such a record needs a reader of its own.
EventModel EventModel::fromMap(const rec::Json& m)
{
    EventModel r;
    r.id = rec::text(rec::at(m, "id"));
    r.name = rec::text(rec::at(m, "name"));
    r.lieu = rec::text(rec::at(m, "lieu"));
    r.description = rec::text(rec::at(m, "description"));
    r.beneficiaryName = rec::text(rec::at(m, "beneficiaryName"));
    r.imagesUrls = rec::requiredTextList(rec::at(m, "imagesUrls"));
    r.dateStart = rec::text(rec::at(m, "dateStart"));
    r.dateEnd = rec::optText(rec::at(m, "dateEnd"));
    r.edition = rec::optText(rec::at(m, "edition"));
    r.period = rec::text(rec::at(m, "period"));
    r.isTop = rec::boolean(rec::at(m, "isTop"));
    r.isFixTessalyCommission = rec::boolean(rec::at(m, "isFixTessalyCommission"));
    r.tessalyCommissionValue = rec::unsignedAmount(rec::at(m, "tessalyCommissionValue"));
    r.image = rec::text(rec::at(m, "image"));
    r.beneficiaryId = rec::optText(rec::at(m, "beneficiaryId"));
    r.ticketDateStart = rec::text(rec::at(m, "ticketDateStart"));
    r.ticketDateEnd = rec::text(rec::at(m, "ticketDateEnd"));
    r.postponedDateStart = rec::optText(rec::at(m, "postponedDateStart"));
    r.postponedDateEnd = rec::optText(rec::at(m, "postponedDateEnd"));
    r.isPostponed = rec::boolean(rec::at(m, "isPostponed"));
    r.isSoldOut = rec::boolean(rec::at(m, "isSoldOut"));
    // The check wraps the lookup and so runs before the conversion to text: a missing "eventHour"
    // is refused there instead of reaching rec::text.
    r.eventHour = rec::text(rec::requiredKey(rec::at(m, "eventHour")));
    return r;
}

rec::Json EventModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["id"] = rec::json(id);
    m["name"] = rec::json(name);
    m["lieu"] = rec::json(lieu);
    m["description"] = rec::json(description);
    m["beneficiaryName"] = rec::json(beneficiaryName);
    m["imagesUrls"] = rec::json(imagesUrls);
    m["dateStart"] = rec::json(dateStart);
    m["dateEnd"] = rec::json(dateEnd);
    m["edition"] = rec::json(edition);
    m["period"] = rec::json(period);
    m["isTop"] = rec::json(isTop);
    m["isFixTessalyCommission"] = rec::json(isFixTessalyCommission);
    m["tessalyCommissionValue"] = rec::json(tessalyCommissionValue);
    m["image"] = rec::json(image);
    m["beneficiaryId"] = rec::json(beneficiaryId);
    m["ticketDateStart"] = rec::json(ticketDateStart);
    m["ticketDateEnd"] = rec::json(ticketDateEnd);
    m["postponedDateStart"] = rec::json(postponedDateStart);
    m["postponedDateEnd"] = rec::json(postponedDateEnd);
    m["isPostponed"] = rec::json(isPostponed);
    m["isSoldOut"] = rec::json(isSoldOut);
    m["eventHour"] = rec::json(eventHour);
    return m;
}

// Not virtual itself, but it calls the virtual toMap: on a derived event, even through an
// EventModel reference, the JSON comes from the derived map.
QString EventModel::toJson() const
{
    return rec::dump(toMap());
}

// Compares two tuples of references field by field, stopping at the first difference and copying
// nothing. Only the event fields of the other side are seen, so whatever a derived event adds does
// not count when the left side is a plain event.
bool EventModel::equals(const EventModel& other) const
{
    return eventFields() == other.eventFields();
}

// std::apply spreads the tuple into separate arguments, as if hashAll(id, name, lieu, ...) had
// been written out. A field added to eventFields() therefore enters the hash and the comparison at
// once, and events with equal fields hash alike.
size_t EventModel::hashCode() const
{
    return std::apply([](const auto&... field) { return rec::hashAll(field...); }, eventFields());
}

// Texts go in without rec::quoted, unlike in the order records, whose text serves as a key; events
// are told apart by equals instead.
QString EventModel::toString() const
{
    return rec::TextForm("EventModel")
        .field("id", id)
        .field("name", name)
        .field("lieu", lieu)
        .field("description", description)
        .field("beneficiaryName", beneficiaryName)
        .field("imagesUrls", imagesUrls)
        .field("dateStart", dateStart)
        .field("dateEnd", dateEnd)
        .field("edition", edition)
        .field("period", period)
        .field("isTop", isTop)
        .field("isFixTessalyCommission", isFixTessalyCommission)
        .field("tessalyCommissionValue", tessalyCommissionValue)
        .field("image", image)
        .field("beneficiaryId", beneficiaryId)
        .field("ticketDateStart", ticketDateStart)
        .field("ticketDateEnd", ticketDateEnd)
        .field("postponedDateStart", postponedDateStart)
        .field("postponedDateEnd", postponedDateEnd)
        .field("isPostponed", isPostponed)
        .field("isSoldOut", isSoldOut)
        .field("eventHour", eventHour)
        .str();
}
