/*
 * Fixes the exact body that a sign-up sends: which keys are present, in what order and with what
 * values. Both tests start from the same minimal model; the second adds the optional values and
 * looks at where their keys land.
 */
#include "app/data/models/auth/register_model.h"

#include <gtest/gtest.h>

using rec::Json;

namespace {

RegisterModel minimal()
{
    RegisterModel m;
    m.address = "Rue 1";
    m.name = "Awa";
    m.mob1 = "90000000";
    m.email1 = "awa@shop.tg";
    m.desiredCountryIsoCode = "BJ";
    m.defaultCountryIsoCode = "TG";
    return m;
}

} // namespace

TEST(RegisterModel, WritesTheSignUpBodyWithItsFixedValues)
{
    // Comparing text rather than parsed JSON also pins key order. Tel1, Image and the nulls come
    // from fields that minimal() leaves unset.
    EXPECT_EQ(minimal().toJson(),
              R"({"Address":"Rue 1","Name":"Awa","Tel1":"","Mob1":"90000000","ReversalNum1":"","LoyaltyPointValue":0,)"
              R"("Isactive":null,"LocationLong":null,"LocationLat":null,"Image":"","Email1":"awa@shop.tg",)"
              R"("DesiredCountryIsoCode":"BJ","DefaultCountryIsoCode":"TG","Channel":"windows"})");
}

TEST(RegisterModel, WritesTheOptionalKeysInTheirPlacesOnlyWhenKnown)
{
    RegisterModel m = minimal();
    m.beneficiaryCategoryCode = "01";
    m.deviceModelCode = "PC";
    m.serialNumber = "SN-1";
    m.emei = "";
    m.androidVersion = "Windows 11";
    std::vector<std::string> keys;
    // Kept in a named variable because items() only refers to the map, which must outlive the
    // loop.
    const Json map = m.toMap();
    for (const auto& item : map.items())
        keys.push_back(item.key());
    // The 14 keys of the minimal body plus the five optional ones, with Channel still last.
    EXPECT_EQ(keys, (std::vector<std::string>{"Address", "Name", "Tel1", "Mob1", "ReversalNum1", "LoyaltyPointValue",
                                              "Isactive", "LocationLong", "LocationLat", "Image", "Email1",
                                              "Beneficiarycategorycode", "DesiredCountryIsoCode",
                                              "DefaultCountryIsoCode", "DeviceModelCode", "SerialNumber", "Emei",
                                              "AndroidVersion", "Channel"}));
    EXPECT_EQ(map["Emei"], "") << "known but empty is still written";
}
