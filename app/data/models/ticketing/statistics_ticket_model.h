#pragma once

#include "app/data/models/record.h"

#include <QString>

// The sales figures of one ticket type of an event. The pre-sale price key is "preventeprice"
// here (the ticket type record reads "preventprice").
class StatisticsTicketModel {
public:
    qint64 quantity = 0;          // tickets of the type
    qint64 totalQuantity = 0;     // tickets sold
    qint64 remainingQuantity = 0; // tickets left for sale
    double preventeprice = 0;
    QString name;
    double sellingprice = 0;
    double ticketAmount = 0; // the price the tickets were sold at

    static StatisticsTicketModel fromMap(const rec::Json& map);
    RECORD_READER(StatisticsTicketModel::fromMap(json))
    rec::Json toMap() const;
    QString toJson() const;

    bool operator==(const StatisticsTicketModel& other) const = default;
    size_t hashCode() const;
    QString toString() const;
};
