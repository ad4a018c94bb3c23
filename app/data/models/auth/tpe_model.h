#pragma once

#include "app/data/models/record.h"

#include <QString>

#include <optional>

// One terminal user account, as the terminal management screen lists them.
class TpeModel {
public:
    QString id;
    std::optional<QString> firstName;
    std::optional<QString> lastname;
    std::optional<QString> serialNumber; // never read: always absent, written as null
    bool isActive = true;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> login;
    std::optional<QString> role; // a role name such as "Caissier"
    bool isEmployee = false;

    static TpeModel fromMap(const rec::Json& map);
    RECORD_READER(TpeModel::fromMap(json))
    rec::Json toMap() const;
    QString toJson() const;
};
