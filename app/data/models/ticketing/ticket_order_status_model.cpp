/*
 * Converts an entry of a sale's status history between JSON and four text fields.
 * TicketOrderDetailModel passes fromMap to its list reader to build that history.
 */
#include "app/data/models/ticketing/ticket_order_status_model.h"

TicketOrderStatusModel TicketOrderStatusModel::fromMap(const rec::Json& m)
{
    TicketOrderStatusModel r;
    // The spelling "benificiary" is part of the JSON key; it must be the same here and in toMap,
    // or a written entry could not be read back with its sale id.
    r.benificiaryEventTicketSaleId = rec::text(rec::at(m, "benificiaryEventTicketSaleId"));
    r.label = rec::text(rec::at(m, "label"));
    r.statusDate = rec::text(rec::at(m, "statusDate"));
    r.code = rec::text(rec::at(m, "code"));
    return r;
}

rec::Json TicketOrderStatusModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["benificiaryEventTicketSaleId"] = rec::json(benificiaryEventTicketSaleId);
    m["label"] = rec::json(label);
    m["statusDate"] = rec::json(statusDate);
    m["code"] = rec::json(code);
    return m;
}

QString TicketOrderStatusModel::toJson() const
{
    return rec::dump(toMap());
}

size_t TicketOrderStatusModel::hashCode() const
{
    // Covers the four fields of the record, whereas the entries of a single ticket's history have
    // no hash.
    return rec::hashAll(benificiaryEventTicketSaleId, label, statusDate, code);
}

QString TicketOrderStatusModel::toString() const
{
    return rec::TextForm("TicketOrderStatusModel")
        .field("benificiaryEventTicketSaleId", benificiaryEventTicketSaleId)
        .field("label", label)
        .field("statusDate", statusDate)
        .field("code", code)
        .str();
}
