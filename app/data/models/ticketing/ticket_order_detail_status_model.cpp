/*
 * Converts an entry of a ticket's status history between JSON and four text fields.
 * TicketOrderDetailItemModel passes fromMap to its list reader to build the history.
 */
#include "app/data/models/ticketing/ticket_order_detail_status_model.h"

TicketOrderDetailStatusModel TicketOrderDetailStatusModel::fromMap(const rec::Json& m)
{
    TicketOrderDetailStatusModel r;
    // This key names the single ticket of a sale; TicketOrderStatusModel has a similar one for the
    // whole sale, spelled "benificiary", so the two maps cannot be swapped.
    r.beneficiaryEventTicketSaleDetailId = rec::text(rec::at(m, "beneficiaryEventTicketSaleDetailId"));
    r.label = rec::text(rec::at(m, "label"));
    // The date stays text, so it has to be parsed before it is compared as a date.
    r.statusDate = rec::text(rec::at(m, "statusDate"));
    r.code = rec::text(rec::at(m, "code"));
    return r;
}

rec::Json TicketOrderDetailStatusModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["beneficiaryEventTicketSaleDetailId"] = rec::json(beneficiaryEventTicketSaleDetailId);
    m["label"] = rec::json(label);
    m["statusDate"] = rec::json(statusDate);
    m["code"] = rec::json(code);
    return m;
}

QString TicketOrderDetailStatusModel::toJson() const
{
    return rec::dump(toMap());
}

QString TicketOrderDetailStatusModel::toString() const
{
    return rec::TextForm("TicketOrderDetailStatusModel")
        .field("beneficiaryEventTicketSaleDetailId", beneficiaryEventTicketSaleDetailId)
        .field("label", label)
        .field("statusDate", statusDate)
        .field("code", code)
        .str();
}
