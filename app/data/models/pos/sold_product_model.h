#pragma once

#include "app/data/models/record.h"

#include <QString>

#include <optional>

// One product line of a recorded sale. The backend sends the line's price before any promotion
// (under several names) with the promotion rate; the reader settles one effective unit price and
// keeps it in both productAmount and sellingprice.
//
// The writer gives those effective prices with the rate, and marks them with
// "pricesAfterPromotion": true so that reading the written map takes them as they are instead of
// applying the rate a second time. Only local copies (the cache of today's sales) are written;
// the backend never receives this map.
class SoldProductModel {
public:
    static constexpr const char* pricesAfterPromotionKey = "pricesAfterPromotion";

    rec::Number quantity;
    bool isGift = false;
    std::optional<QString> giftReason;
    rec::Number productAmount; // effective unit price
    rec::Number sellingprice;  // effective unit price
    QString productId;
    std::optional<QString> image;
    QString productName;
    bool isservice = false;
    QString productComment;
    rec::Json variant; // as delivered, never interpreted; null when none
    bool isSupplement = false;
    QString saleDetailId;
    bool isNew = false;
    bool isUpdate = false;
    bool isCancelled = false;
    std::optional<QString> status;
    rec::Number promoRate; // percent, as read

    // Fails only on a quantity or price that cannot be one (below zero, beyond the shared bound,
    // not a number).
    static SoldProductModel fromMap(const rec::Json& map);
    RECORD_READER(SoldProductModel::fromMap(json))

    // The effective unit price from the amount, the selling price and the promotion rate.
    static rec::Number effectivePrice(const rec::Number& amount, const rec::Number& sellingPrice,
                                      const rec::Number& promoRate);

    rec::Json toMap() const;
    QString toJson() const;

    // The displayed unit price; unset keeps the current one.
    SoldProductModel copyWith(std::optional<double> newSellingprice) const;

    bool operator==(const SoldProductModel& other) const = default;
    size_t hashCode() const;
    QString toString() const;
};
