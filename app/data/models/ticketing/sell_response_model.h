#pragma once

#include "app/data/models/record.h"
#include "app/data/models/ticketing/ticket_order_detail_item_model.h"

#include <QString>

#include <optional>
#include <vector>

// The backend's answer to a ticket sale, with the issued tickets.
class SellResponseModel {
public:
    bool success = false;
    QString message; // shown when the sale failed
    std::optional<std::vector<TicketOrderDetailItemModel>> data;

    static SellResponseModel fromMap(const rec::Json& map);
    RECORD_READER(SellResponseModel::fromMap(json))
    // The text must hold a JSON object; throws rec::FormatError otherwise.
    static SellResponseModel fromJson(const QString& text);
    RECORD_READER(SellResponseModel::fromJson(text))
    rec::Json toMap() const;
    QString toJson() const;

    bool operator==(const SellResponseModel& other) const = default;
    size_t hashCode() const;
    QString toString() const;
};
