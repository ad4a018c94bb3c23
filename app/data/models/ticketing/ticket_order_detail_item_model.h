#pragma once

#include "app/data/models/record.h"
#include "app/data/models/ticketing/ticket_order_detail_status_model.h"

#include <QString>

#include <optional>
#include <vector>

// One issued ticket, sold or validated: read from a sale detail, from the answer of a ticket
// sale and from the list of validated tickets. Its reference is the content of its QR code;
// the saleStatus of a sale's first ticket gives the sale's state ("03" awaiting validation,
// "04" failed, anything else validated).
class TicketOrderDetailItemModel {
public:
    rec::Number quantity;
    QString eventTicketId;
    QString name;
    std::optional<QString> description;
    rec::Number sellingprice;
    bool shared = false;
    rec::Number ticketAmount;
    qint64 sharedQuantity = 0; // a JSON integer only
    QString checksum;
    QString status;
    QString code;
    QString date;
    std::optional<std::vector<TicketOrderDetailStatusModel>> ticketSaleDetailStatusHistories;
    QString eventDateEnd;
    QString eventDateStart;
    double locationLong = 0;
    double locationLat = 0;
    QString eventImage;
    QString eventSaleDetailId;
    QString eventId;
    std::optional<QString> beneficiaryId;
    QString beneficiaryName;
    QString eventName;
    rec::Number tessalyCommissionValue;
    QString reference;
    QString saleStatus;

    static TicketOrderDetailItemModel fromMap(const rec::Json& map);
    RECORD_READER(TicketOrderDetailItemModel::fromMap(json))
    rec::Json toMap() const;
    QString toJson() const;

    bool operator==(const TicketOrderDetailItemModel& other) const = default;
    size_t hashCode() const;
    QString toString() const;
};
