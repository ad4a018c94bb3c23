/*
 * Maps a country entry to and from JSON, one key for each member, with toJson serialising the
 * object toMap builds. The key names in fromMap and toMap have to stay identical, or a written
 * country would not read back the same.
 */
#include "app/data/models/auth/country_model.h"

CountryModel CountryModel::fromMap(const rec::Json& m)
{
    CountryModel r;
    r.id = rec::truncInt(rec::at(m, "id"));
    r.dial_code = rec::text(rec::at(m, "dial_code"));
    r.name = rec::text(rec::at(m, "name"));
    r.code = rec::text(rec::at(m, "code"));
    // The one optional member: an unset flag stays distinct from an empty text, also in
    // operator==.
    r.flag = rec::optText(rec::at(m, "flag"));
    r.dial_min_length = rec::truncInt(rec::at(m, "dial_min_length"));
    r.dial_max_length = rec::truncInt(rec::at(m, "dial_max_length"));
    r.active = rec::boolean(rec::at(m, "active"), false);
    // "default" is a reserved word in C++, so the member cannot carry the key's name; toMap and
    // toString still use "default".
    r.isDefault = rec::boolean(rec::at(m, "default"), false);
    return r;
}

rec::Json CountryModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["id"] = rec::json(id);
    m["dial_code"] = rec::json(dial_code);
    m["name"] = rec::json(name);
    m["code"] = rec::json(code);
    m["flag"] = rec::json(flag);
    m["dial_min_length"] = rec::json(dial_min_length);
    m["dial_max_length"] = rec::json(dial_max_length);
    m["active"] = rec::json(active);
    m["default"] = rec::json(isDefault);
    return m;
}

QString CountryModel::toJson() const
{
    return rec::dump(toMap());
}

size_t CountryModel::hashCode() const
{
    return rec::hashAll(id, dial_code, name, code, flag, dial_min_length, dial_max_length, active, isDefault);
}

QString CountryModel::toString() const
{
    return rec::TextForm("CountryModel")
        .field("id", id)
        .field("dial_code", dial_code)
        .field("name", name)
        .field("code", code)
        .field("flag", flag)
        .field("dial_min_length", dial_min_length)
        .field("dial_max_length", dial_max_length)
        .field("active", active)
        .field("default", isDefault)
        .str();
}
