#pragma once

#include "app/data/models/record.h"

#include <QString>

// One supplement, an extra added to an order line. The first three keys are spelled with one p.
class SupplementModel {
public:
    QString suplementProductId;
    QString suplementProductName;
    rec::Number suplementProductSellingprice;
    QString imgUrl;
    rec::Number supplementAmount;
    rec::Number quantity;

    static SupplementModel fromMap(const rec::Json& map);
    RECORD_READER(SupplementModel::fromMap(json))
    rec::Json toMap() const;
    QString toJson() const;

    bool operator==(const SupplementModel& other) const = default;
    size_t hashCode() const;
    // Texts quoted, so that it tells every value apart (it is part of an order's key).
    QString toString() const;
};
