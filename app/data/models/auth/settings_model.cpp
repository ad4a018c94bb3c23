/*
 * Maps a settings entry to and from JSON. Most members are fixed to a number or text, while two
 * keep whatever JSON they held, so their type has to be checked by whoever uses them. toMap writes
 * the keys fromMap reads, and toJson serialises its result.
 */
#include "app/data/models/auth/settings_model.h"

SettingsModel SettingsModel::fromMap(const rec::Json& m)
{
    // Filled as a local and returned at the end, so a reader that throws midway leaves the caller
    // without a half-filled entry.
    SettingsModel r;
    r.id = rec::truncInt(rec::at(m, "id"));
    r.name = rec::text(rec::at(m, "name"));
    r.field = rec::text(rec::at(m, "field"));
    r.category = rec::text(rec::at(m, "category"));
    // Held as text whatever the setting means; no conversion to a number or flag happens in this
    // class.
    r.value = rec::text(rec::at(m, "value"));
    r.optionValue = rec::untyped(rec::at(m, "optionValue"));
    r.groupName = rec::untyped(rec::at(m, "groupName"));
    // Both dates stay as the texts received, so comparing two entries compares the spelling of the
    // dates, not the moments.
    r.createdAt = rec::text(rec::at(m, "createdAt"));
    r.updatedAt = rec::text(rec::at(m, "updatedAt"));
    return r;
}

rec::Json SettingsModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["id"] = rec::json(id);
    m["name"] = rec::json(name);
    m["field"] = rec::json(field);
    m["category"] = rec::json(category);
    m["value"] = rec::json(value);
    m["optionValue"] = rec::json(optionValue);
    m["groupName"] = rec::json(groupName);
    m["createdAt"] = rec::json(createdAt);
    m["updatedAt"] = rec::json(updatedAt);
    return m;
}

QString SettingsModel::toJson() const
{
    return rec::dump(toMap());
}

size_t SettingsModel::hashCode() const
{
    return rec::hashAll(id, name, field, category, value, optionValue, groupName, createdAt, updatedAt);
}

QString SettingsModel::toString() const
{
    return rec::TextForm("SettingsModel")
        .field("id", id)
        .field("name", name)
        .field("field", field)
        .field("category", category)
        .field("value", value)
        .field("optionValue", optionValue)
        .field("groupName", groupName)
        .field("createdAt", createdAt)
        .field("updatedAt", updatedAt)
        .str();
}
