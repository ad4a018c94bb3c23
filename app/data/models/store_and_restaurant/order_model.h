#pragma once

#include "app/data/models/record.h"
#include "app/data/models/store_and_restaurant/order_product_model.h"

#include <QString>

#include <optional>
#include <vector>

// One store or restaurant order as the order lists give it. Its text form is the key by which
// new-order detection recognises an order it has already seen: it holds every field, quotes
// every text, and is the same for two orders read from the same JSON.
class OrderModel {
public:
    QString saleid; // the id the accept, refuse, ready and collected actions send
    std::optional<QString> reference;
    std::optional<QString> pointOfSaleName;
    QString date; // ISO-8601 text
    QString status;
    QString code; // status code: "02", "07", "08" choose the badge colour
    QString orderComment;
    rec::Number totalAmount;
    std::optional<QString> driverName;
    std::optional<QString> driverContact;
    QString orderCollectsBy;
    qint64 paidMode = 0;
    QString paidModeLibelle;
    std::vector<OrderProductModel> salesProducts;
    bool isForLater = false;

    // "salesProducts" must be an array of objects; an order without it cannot be read.
    static OrderModel fromMap(const rec::Json& map);
    RECORD_READER(OrderModel::fromMap(json))
    rec::Json toMap() const;
    QString toJson() const;

    bool operator==(const OrderModel& other) const = default;
    size_t hashCode() const;
    QString toString() const;
};
