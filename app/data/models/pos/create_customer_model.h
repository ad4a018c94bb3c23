#pragma once

#include "app/data/models/record.h"

#include <QString>

#include <optional>

// The body of the requests that create and update a customer. Every field is written as held,
// an unset one as null.
class CreateCustomerModel {
public:
    std::optional<QString> firstname;
    std::optional<QString> address;
    std::optional<QString> dateofbirth; // yyyy-MM-dd, or empty
    std::optional<QString> tel1;
    std::optional<QString> mob1;
    std::optional<QString> email1;
    std::optional<QString> gendercode;
    std::optional<QString> name; // family name
    std::optional<QString> nationality;

    rec::Json toMap() const;
    QString toJson() const;

    bool operator==(const CreateCustomerModel& other) const = default;
    size_t hashCode() const;
    QString toString() const;
};
