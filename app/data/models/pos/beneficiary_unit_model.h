#pragma once

#include "app/data/models/record.h"

#include <QString>

#include <vector>

// One of the merchant's sale units (a weight, a volume...); products refer to it by id.
class BeneficiaryUnitModel {
public:
    QString id;
    QString code;
    QString value; // the unit's name as shown
    bool isDecimal = false; // quantities in this unit may have decimals

    static BeneficiaryUnitModel fromMap(const rec::Json& map);
    RECORD_READER(BeneficiaryUnitModel::fromMap(json))
    rec::Json toMap() const;
    QString toJson() const;

    // The unit list reply: an array whose non-object elements are skipped; anything else
    // gives no units.
    static std::vector<BeneficiaryUnitModel> listFromReply(const rec::Json& reply);
    RECORD_READER(BeneficiaryUnitModel::listFromReply(json))

    // Two units are the same unit when their ids are equal, whatever their names.
    bool operator==(const BeneficiaryUnitModel& other) const { return id == other.id; }
    size_t hashCode() const;
    QString toString() const;
};
