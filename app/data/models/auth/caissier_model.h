/*
 * Declares a plain value record that is built from JSON, written back to it, compared and hashed.
 */
#pragma once

#include "app/data/models/record.h"

#include <QString>

// One seller account, as the sales-by-seller view lists them.
class CaissierModel {
public:
    QString beneficiaryUserAccountId;
    QString firstName;
    QString lastName;
    QString login;
    QString phone;
    QString email;

    static CaissierModel fromMap(const rec::Json& map);
    RECORD_READER(CaissierModel::fromMap(json))
    rec::Json toMap() const;
    QString toJson() const;

    // Compares the members in declaration order and stops at the first difference.
    bool operator==(const CaissierModel&) const = default;
    size_t hashCode() const;
    QString toString() const;
};
