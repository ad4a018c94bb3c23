#pragma once

#include "app/data/models/record.h"

#include <QString>

#include <optional>

// One ticket type of an event: its prices and the stock left.
class TicketModel {
public:
    QString id; // the eventTicketId of an order line
    QString beneficiaryEventId;
    QString name;
    std::optional<QString> description;
    qint64 quantity = 0;
    qint64 remainingQuantity = 0; // the sale cart never holds more of this type
    bool isFixTessalyCommission = false;
    rec::Number tessalyCommissionValue;
    std::optional<QString> image;
    rec::Number sellingprice;
    rec::Number promoPrice; // read and written under "promoprice"
    QString dateEndPrevente;
    rec::Number preventprice; // pre-sale price

    static TicketModel fromMap(const rec::Json& map);
    RECORD_READER(TicketModel::fromMap(json))
    rec::Json toMap() const;
    QString toJson() const;

    bool operator==(const TicketModel& other) const = default;
    size_t hashCode() const;
    QString toString() const;
};
