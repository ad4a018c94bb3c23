/*
 * Builds the sign-up request body: a fixed set of keys, some holding constants, plus five keys
 * that appear only when their value is set.
 */
#include "app/data/models/auth/register_model.h"

namespace {

// Leaves the key out entirely when the value is unset. An empty text counts as set and is written.
void putWhenKnown(rec::Json& m, const char* key, const std::optional<QString>& value)
{
    if (value)
        m[key] = rec::json(*value);
}

} // namespace

rec::Json RegisterModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["Address"] = rec::json(address);
    m["Name"] = rec::json(name);
    m["Tel1"] = "";
    m["Mob1"] = rec::json(mob1);
    m["ReversalNum1"] = "";
    m["LoyaltyPointValue"] = 0;
    m["Isactive"] = nullptr;
    // Assigned directly and not through putWhenKnown, so both coordinate keys are in the body even
    // when the coordinates are unset.
    m["LocationLong"] = rec::json(locationLong);
    m["LocationLat"] = rec::json(locationLat);
    m["Image"] = "";
    m["Email1"] = rec::json(email1);
    putWhenKnown(m, "Beneficiarycategorycode", beneficiaryCategoryCode);
    m["DesiredCountryIsoCode"] = rec::json(desiredCountryIsoCode);
    m["DefaultCountryIsoCode"] = rec::json(defaultCountryIsoCode);
    putWhenKnown(m, "DeviceModelCode", deviceModelCode);
    putWhenKnown(m, "SerialNumber", serialNumber);
    putWhenKnown(m, "Emei", emei);
    putWhenKnown(m, "AndroidVersion", androidVersion);
    m["Channel"] = "windows";
    return m;
}

QString RegisterModel::toJson() const
{
    return rec::dump(toMap());
}
