#pragma once

#include "app/data/models/auth/storage_location_beneficiary_model.h"
#include "app/data/models/record.h"

#include <QString>

#include <optional>
#include <vector>

// The backend's answer to the look-up of a merchant by login e-mail during terminal enrolment:
// the merchant account id and the points of sale the user picks one from.
class StorageLocationModel {
public:
    QString message;
    rec::Json status; // kept as read
    bool isSuccess = false;
    QString beneficiairyAccountId; // the merchant account id
    QString idTransaction;
    QString transactionDate;
    std::optional<QString> reference;
    std::optional<QString> serialNumber;
    rec::Number amountCard;
    rec::Number balanceAmountCard;
    QString storageLocationId;
    rec::Number cardSold;
    rec::Number resteTransaction;
    QString salesId;
    rec::Json card; // kept as read
    // Read from and written under "storagelocationBeneficiary"; absent when the key is missing or null.
    std::optional<std::vector<StorageLocationBeneficiaryModel>> storageLocationBeneficiary;

    static StorageLocationModel fromMap(const rec::Json& map);
    RECORD_READER(StorageLocationModel::fromMap(json))
    rec::Json toMap() const;
    QString toJson() const;

    bool operator==(const StorageLocationModel&) const = default;
    size_t hashCode() const;
    QString toString() const;
};
