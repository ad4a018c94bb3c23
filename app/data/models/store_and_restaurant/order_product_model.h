#pragma once

#include "app/data/models/record.h"
#include "app/data/models/store_and_restaurant/supplement_model.h"

#include <QString>

#include <optional>
#include <vector>

// One product line of a store or restaurant order. A comment "Pas de commentaire" means none.
class OrderProductModel {
public:
    rec::Number quantity;
    bool isGift = false;
    std::optional<QString> giftReason;
    rec::Number productAmount; // the line's total
    QString productId;
    std::optional<QString> image;
    QString productName;
    bool isservice = false;
    QString productComment;
    std::optional<QString> variant;
    bool isSupplement = false;
    rec::Number sellingprice;
    QString supplementFormatage;
    std::vector<SupplementModel> supplements;

    // "supplements" must be an array of objects; a line without it cannot be read.
    static OrderProductModel fromMap(const rec::Json& map);
    RECORD_READER(OrderProductModel::fromMap(json))
    rec::Json toMap() const;
    QString toJson() const;

    bool operator==(const OrderProductModel& other) const = default;
    size_t hashCode() const;
    // Texts quoted, so that it tells every value apart (it is part of an order's key).
    QString toString() const;
};
