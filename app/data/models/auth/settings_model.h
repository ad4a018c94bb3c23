#pragma once

#include "app/data/models/record.h"

#include <QString>

// One entry of the backend's public settings list; the settings request picks entries by name.
class SettingsModel {
public:
    qint64 id = 0;
    QString name;
    QString field;
    QString category;
    QString value;
    rec::Json optionValue; // kept as read
    rec::Json groupName;   // kept as read
    QString createdAt;
    QString updatedAt;

    static SettingsModel fromMap(const rec::Json& map);
    RECORD_READER(SettingsModel::fromMap(json))
    rec::Json toMap() const;
    QString toJson() const;

    bool operator==(const SettingsModel&) const = default;
    size_t hashCode() const;
    QString toString() const;
};
