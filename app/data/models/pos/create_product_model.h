#pragma once

#include "app/data/models/record.h"

#include <QString>

#include <optional>
#include <tuple>

// The body of the requests that create and update a product, in the backend's own keys.
// Entries whose value is absent are left out of the body; empty texts, false and empty
// arrays stay.
class CreateProductModel {
public:
    rec::Json reference;
    QString name;
    std::optional<QString> description;
    QString variants; // never sent
    QString productCategoryCode;
    double sellingPrice = 0;
    std::optional<double> minimumPrice;
    rec::Number quantity; // an integer, or a real for a unit with decimals
    QString estimatedCookingTime = QStringLiteral("0");
    std::optional<QString> coastPrice; // sent as held, only when it is not blank
    rec::Json storageLocationId;
    std::optional<qint64> loyalityPoint;
    rec::Json code;                 // never set
    rec::Json mustBeBookingMessage; // never set
    QString alertStock;
    bool isService = false;
    bool isSupplement = false;
    bool mustBeBooking = false;
    bool isSellable = false;
    rec::Json storageLocations = rec::Json::array();
    rec::Json supplements = rec::Json::array();
    std::optional<QString> beneficiaryUnitId;
    bool isDecimal = false;
    bool isConsigne = false;
    std::optional<double> consigneAmount; // set only while the deposit switch is on
    std::optional<QString> containerProductId;
    std::optional<QString> parentProductId;

    rec::Json toMap() const;
    QString toJson() const;

    // The fixed fields, the unit, deposit and parent fields take no part.
    bool operator==(const CreateProductModel& other) const;
    size_t hashCode() const;
    QString toString() const;

private:
    auto comparedFields() const
    {
        return std::tie(reference, name, description, productCategoryCode, sellingPrice, minimumPrice, coastPrice,
                        storageLocationId, loyalityPoint, quantity, alertStock, isService, isSellable);
    }
};
