#pragma once

#include "app/data/models/record.h"

#include <QString>

// One reversal: a request of the merchant to have collected money paid out, as the pending and
// finished reversal lists give it.
class ReversalModel {
public:
    QString beneficiaryReversalId;
    QString beneficiaryId;
    QString beneficiaryNumber; // the number the money is paid out to
    QString beneficiaryName;
    rec::Number reversalAmount;
    QString reversalstatus;
    QString date;
    QString dateRevesal; // spelled so on the wire

    static ReversalModel fromMap(const rec::Json& map);
    RECORD_READER(ReversalModel::fromMap(json))
    rec::Json toMap() const;
    QString toJson() const;

    bool operator==(const ReversalModel& other) const = default;
    size_t hashCode() const;
    QString toString() const;
};
