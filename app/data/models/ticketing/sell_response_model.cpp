/*
 * Converts the answer to a ticket sale between JSON and a value object. The issued tickets are
 * converted one by one by TicketOrderDetailItemModel::fromMap, so the rules for a ticket's fields
 * live in that class.
 */
#include "app/data/models/ticketing/sell_response_model.h"

SellResponseModel SellResponseModel::fromMap(const rec::Json& m)
{
    SellResponseModel r;
    r.success = rec::boolean(rec::at(m, "success"));
    r.message = rec::text(rec::at(m, "message"));
    // An answer without a ticket list can be told from one with an empty list; check that data
    // holds a value before using it.
    r.data = rec::optStrictList(rec::at(m, "data"), TicketOrderDetailItemModel::fromMap);
    return r;
}

SellResponseModel SellResponseModel::fromJson(const QString& text)
{
    return fromMap(rec::parseObject(text));
}

rec::Json SellResponseModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["success"] = rec::json(success);
    m["message"] = rec::json(message);
    m["data"] = rec::json(data);
    return m;
}

QString SellResponseModel::toJson() const
{
    return rec::dump(toMap());
}

size_t SellResponseModel::hashCode() const
{
    return rec::hashAll(success, message, data);
}

QString SellResponseModel::toString() const
{
    return rec::TextForm("SellResponseModel")
        .field("success", success)
        .field("message", message)
        .field("data", data)
        .str();
}
