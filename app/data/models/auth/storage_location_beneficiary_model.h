#pragma once

#include "app/data/models/record.h"

#include <QString>

// One point of sale of a merchant, as the look-up by e-mail lists them. The one the user picks
// is merged into the body of the terminal enrolment request.
class StorageLocationBeneficiaryModel {
public:
    QString storagelocationid; // the point of sale's id
    QString beneficiaryId;     // the merchant's id
    QString name;

    static StorageLocationBeneficiaryModel fromMap(const rec::Json& map);
    RECORD_READER(StorageLocationBeneficiaryModel::fromMap(json))
    rec::Json toMap() const;
    QString toJson() const;

    bool operator==(const StorageLocationBeneficiaryModel&) const = default;
    size_t hashCode() const;
    QString toString() const;
};
