#pragma once

#include "app/data/models/record.h"

#include <QString>

#include <optional>

// One country of the countries service: dialling rules and whether it is active or the default.
class CountryModel {
public:
    qint64 id = 0;
    QString dial_code; // international dialling prefix
    QString name;
    QString code; // compared with the current country code
    std::optional<QString> flag;
    qint64 dial_min_length = 0; // shortest accepted phone number
    qint64 dial_max_length = 0; // longest accepted phone number
    bool active = false;
    bool isDefault = false; // key "default"

    static CountryModel fromMap(const rec::Json& map);
    RECORD_READER(CountryModel::fromMap(json))
    rec::Json toMap() const;
    QString toJson() const;

    bool operator==(const CountryModel&) const = default;
    size_t hashCode() const;
    QString toString() const;
};
