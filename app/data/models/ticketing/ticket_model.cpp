/*
 * Reads and writes a ticket type of an event, with its stock, prices and commission. fromMap and
 * toMap use the same thirteen keys, which match the member names except for the promotional price.
 * toJson builds on toMap, while hashCode and toString work on the members directly.
 */
#include "app/data/models/ticketing/ticket_model.h"

TicketModel TicketModel::fromMap(const rec::Json& m)
{
    TicketModel r;
    r.id = rec::text(rec::at(m, "id"));
    r.beneficiaryEventId = rec::text(rec::at(m, "beneficiaryEventId"));
    r.name = rec::text(rec::at(m, "name"));
    // Description and image are the two optional members; the other texts are plain QStrings and
    // cannot record that a value was absent.
    r.description = rec::optText(rec::at(m, "description"));
    r.quantity = rec::count(rec::at(m, "quantity"));
    r.remainingQuantity = rec::count(rec::at(m, "remainingQuantity"));
    r.isFixTessalyCommission = rec::boolean(rec::at(m, "isFixTessalyCommission"));
    r.tessalyCommissionValue = rec::unsignedAmount(rec::at(m, "tessalyCommissionValue"));
    r.image = rec::optText(rec::at(m, "image"));
    r.sellingprice = rec::unsignedAmount(rec::at(m, "sellingprice"));
    // The key is all lower case although the member is promoPrice; JSON keys are matched by case,
    // so the two spellings are not interchangeable.
    r.promoPrice = rec::unsignedAmount(rec::at(m, "promoprice"));
    // The end date stays text in the record, so code that compares it with another date has to
    // parse it first.
    r.dateEndPrevente = rec::text(rec::at(m, "dateEndPrevente"));
    r.preventprice = rec::unsignedAmount(rec::at(m, "preventprice"));
    return r;
}

rec::Json TicketModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["id"] = rec::json(id);
    m["beneficiaryEventId"] = rec::json(beneficiaryEventId);
    m["name"] = rec::json(name);
    m["description"] = rec::json(description);
    m["quantity"] = rec::json(quantity);
    m["remainingQuantity"] = rec::json(remainingQuantity);
    m["isFixTessalyCommission"] = rec::json(isFixTessalyCommission);
    m["tessalyCommissionValue"] = rec::json(tessalyCommissionValue);
    m["image"] = rec::json(image);
    m["sellingprice"] = rec::json(sellingprice);
    // Must stay the key that fromMap reads; under "promoPrice" the price would not be found when
    // the map is read back.
    m["promoprice"] = rec::json(promoPrice);
    m["dateEndPrevente"] = rec::json(dateEndPrevente);
    m["preventprice"] = rec::json(preventprice);
    return m;
}

QString TicketModel::toJson() const
{
    return rec::dump(toMap());
}

size_t TicketModel::hashCode() const
{
    // Covers the same thirteen members as the defaulted equality, so equal ticket types hash
    // alike.
    return rec::hashAll(id, beneficiaryEventId, name, description, quantity, remainingQuantity, isFixTessalyCommission,
                        tessalyCommissionValue, image, sellingprice, promoPrice, dateEndPrevente, preventprice);
}

QString TicketModel::toString() const
{
    // The labels here are member names, hence "promoPrice" and not the JSON key.
    return rec::TextForm("TicketModel")
        .field("id", id)
        .field("beneficiaryEventId", beneficiaryEventId)
        .field("name", name)
        .field("description", description)
        .field("quantity", quantity)
        .field("remainingQuantity", remainingQuantity)
        .field("isFixTessalyCommission", isFixTessalyCommission)
        .field("tessalyCommissionValue", tessalyCommissionValue)
        .field("image", image)
        .field("sellingprice", sellingprice)
        .field("promoPrice", promoPrice)
        .field("dateEndPrevente", dateEndPrevente)
        .field("preventprice", preventprice)
        .str();
}
