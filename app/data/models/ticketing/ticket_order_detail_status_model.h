/*
 * Declares a plain value of four texts, converted to and from JSON and compared field by field.
 */
#pragma once

#include "app/data/models/record.h"

#include <QString>

// One entry of a single ticket's status history.
class TicketOrderDetailStatusModel {
public:
    QString beneficiaryEventTicketSaleDetailId;
    QString label;
    QString statusDate;
    QString code;

    static TicketOrderDetailStatusModel fromMap(const rec::Json& map);
    RECORD_READER(TicketOrderDetailStatusModel::fromMap(json))
    rec::Json toMap() const;
    QString toJson() const;

    // Comparing two tickets' histories comes down to this, entry by entry, since the ticket's own
    // equality is defaulted too.
    bool operator==(const TicketOrderDetailStatusModel& other) const = default;
    QString toString() const;
};
