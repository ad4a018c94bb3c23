#pragma once

#include "app/data/models/record.h"

#include <QString>

// One line of a ticket order: a ticket type and how many of it. Written, never read.
class TicketRequestModel {
public:
    QString eventTicketId; // a TicketModel id
    qint64 quantity = 0;   // above 0

    TicketRequestModel() = default;
    TicketRequestModel(QString eventTicketId, qint64 quantity);

    // {"EventTicketId", "Quantity"}
    rec::Json toMap() const;
    QString toJson() const;

    bool operator==(const TicketRequestModel& other) const = default;
    size_t hashCode() const;
    QString toString() const;
};
