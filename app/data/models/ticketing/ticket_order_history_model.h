#pragma once

#include "app/data/models/record.h"

#include <QString>

// One ticket sale in the list of sales, newest first.
class TicketOrderHistoryModel {
public:
    QString eventTicketSaleId; // the id the sale detail request takes
    QString eventId;
    QString beneficiaryName;
    QString eventName;
    QString reference;
    QString status;
    QString code;
    QString date;

    static TicketOrderHistoryModel fromMap(const rec::Json& map);
    RECORD_READER(TicketOrderHistoryModel::fromMap(json))
    rec::Json toMap() const;
    QString toJson() const;

    bool operator==(const TicketOrderHistoryModel& other) const = default;
    size_t hashCode() const;
    QString toString() const;
};
