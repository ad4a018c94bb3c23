#pragma once

#include "app/data/models/record.h"

#include <QString>

// One entry of a ticket sale's status history.
class TicketOrderStatusModel {
public:
    QString benificiaryEventTicketSaleId; // spelled so on the wire
    QString label;
    QString statusDate;
    QString code;

    static TicketOrderStatusModel fromMap(const rec::Json& map);
    RECORD_READER(TicketOrderStatusModel::fromMap(json))
    rec::Json toMap() const;
    QString toJson() const;

    bool operator==(const TicketOrderStatusModel& other) const = default;
    size_t hashCode() const;
    QString toString() const;
};
