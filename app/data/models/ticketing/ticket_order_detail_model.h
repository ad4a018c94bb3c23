#pragma once

#include "app/data/models/record.h"
#include "app/data/models/ticketing/ticket_order_detail_item_model.h"
#include "app/data/models/ticketing/ticket_order_status_model.h"

#include <QString>

#include <memory>
#include <vector>

// One ticket sale with its tickets and its status history. Both lists are required.
class TicketOrderDetailModel {
public:
    using Tickets = std::shared_ptr<const std::vector<TicketOrderDetailItemModel>>;
    using StatusHistory = std::shared_ptr<const std::vector<TicketOrderStatusModel>>;

    Tickets salesEventTickets = std::make_shared<const std::vector<TicketOrderDetailItemModel>>();
    // read and written under "eventTicketSalestatusHistories" (lower-case s in "Salestatus")
    StatusHistory eventTicketSaleStatusHistories = std::make_shared<const std::vector<TicketOrderStatusModel>>();
    rec::Number totalAmount;

    static TicketOrderDetailModel fromMap(const rec::Json& map);
    RECORD_READER(TicketOrderDetailModel::fromMap(json))
    // The text must hold a JSON object; throws rec::FormatError otherwise.
    static TicketOrderDetailModel fromJson(const QString& text);
    RECORD_READER(TicketOrderDetailModel::fromJson(text))
    rec::Json toMap() const;
    QString toJson() const;

    // The two lists compare by identity (the very same lists), the total by value.
    bool operator==(const TicketOrderDetailModel& other) const = default;
    size_t hashCode() const;
    QString toString() const;
};
