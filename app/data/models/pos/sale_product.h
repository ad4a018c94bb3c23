#pragma once

#include "app/data/models/record.h"

#include <QString>

#include <optional>

// One line of a cart, a saved cart or a sale request. Written under the backend's own keys. On
// reading, the line's amount becomes the lowest positive price among the promo price, the amount
// and the selling price, so a line with a promo price below its amount reads back with the promo
// price as its amount (the price charged stays the same).
class SaleProduct {
public:
    QString productId; // for a package or service-package line, the package's code or id
    QString name;
    rec::Number quantity;
    double productAmount = 0; // unit price
    bool isFromPos = true;    // false for a package added as a whole
    std::optional<double> promoPrice;
    bool withConsigne = false; // sold with a returnable container on deposit
    std::optional<QString> containerProductId;
    std::optional<double> unitDeposit;

    // Fails when "Productid" is missing or a value has the wrong kind.
    static SaleProduct fromMap(const rec::Json& map);
    RECORD_READER(SaleProduct::fromMap(json))

    rec::Json toMap() const;
    QString toJson() const;

    // An unset member keeps the current value.
    SaleProduct copyWith(std::optional<double> newProductAmount, std::optional<rec::Number> newQuantity) const;

    bool operator==(const SaleProduct& other) const = default; // quantity by value: 2 equals 2.0
    size_t hashCode() const;
    QString toString() const;
};
