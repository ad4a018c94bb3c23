/*
 * Converts the answer to a ticket check-in between JSON and a value object. Text enters through
 * fromJson, which parses it and passes the object to fromMap; toJson goes the other way through
 * toMap, so the JSON keys are spelled in the two map methods alone.
 */
#include "app/data/models/ticketing/scan_ticket_response_model.h"

ScanTicketResponseModel ScanTicketResponseModel::fromMap(const rec::Json& m)
{
    ScanTicketResponseModel r;
    r.success = rec::boolean(rec::at(m, "success"));
    r.message = rec::text(rec::at(m, "message"));
    // This and the next three fields land in std::optional members, so an answer without a value
    // stays distinct from one holding 0 or an empty text.
    r.sellingPrice = rec::optUnsignedAmount(rec::at(m, "sellingPrice"));
    r.ticket = rec::optText(rec::at(m, "ticket"));
    r.firstValidationDate = rec::optText(rec::at(m, "firstValidationDate"));
    r.validationCount = rec::optCount(rec::at(m, "validationCount"));
    return r;
}

ScanTicketResponseModel ScanTicketResponseModel::fromJson(const QString& text)
{
    return fromMap(rec::parseObject(text));
}

rec::Json ScanTicketResponseModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["success"] = rec::json(success);
    m["message"] = rec::json(message);
    // The key is assigned whether or not the optional holds a value, so every map written has the
    // same six keys.
    m["sellingPrice"] = rec::json(sellingPrice);
    m["ticket"] = rec::json(ticket);
    m["firstValidationDate"] = rec::json(firstValidationDate);
    m["validationCount"] = rec::json(validationCount);
    return m;
}

QString ScanTicketResponseModel::toJson() const
{
    return rec::dump(toMap());
}

size_t ScanTicketResponseModel::hashCode() const
{
    return rec::hashAll(success, message, sellingPrice, ticket, firstValidationDate, validationCount);
}

QString ScanTicketResponseModel::toString() const
{
    return rec::TextForm("ScanTicketResponseModel")
        .field("success", success)
        .field("message", message)
        .field("sellingPrice", sellingPrice)
        .field("ticket", ticket)
        .field("firstValidationDate", firstValidationDate)
        .field("validationCount", validationCount)
        .str();
}
