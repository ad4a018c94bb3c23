/*
 * Checks that a settings entry is kept as read, including a mixed list and a null, and that
 * equality looks at the untyped values too.
 */
#include "app/data/models/auth/settings_model.h"

#include <gtest/gtest.h>

using rec::Json;

TEST(SettingsModel, KeepsUntypedValuesAsReadAndComparesEveryField)
{
    const Json entry = Json::parse(
        R"({"id":4,"name":"MarchandWindowsVersion","field":"version","category":"app","value":"2.1.0","optionValue":[1,"a"],"groupName":null,"createdAt":"2024-01-01","updatedAt":"2024-02-01"})");
    const SettingsModel s = SettingsModel::fromMap(entry);
    EXPECT_EQ(s.toMap(), entry);
    EXPECT_EQ(SettingsModel::fromMap(rec::parse(s.toJson())), s);

    SettingsModel other = s;
    // Only one element inside the list changes, which is enough to make the records differ.
    other.optionValue = Json::parse(R"([1,"b"])");
    EXPECT_NE(other, s);
    EXPECT_TRUE(s.toString().startsWith("SettingsModel(id: 4, name: MarchandWindowsVersion, field: version"));

    // The id is cut from 4.9 to 4, and a null value reads as empty text, though true in its place
    // is refused below.
    const SettingsModel bare = SettingsModel::fromMap(Json::parse(R"({"id":4.9,"value":null})"));
    EXPECT_EQ(bare.id, 4);
    EXPECT_EQ(bare.value, "");
    for (const char* bad : {R"({"id":"4"})", R"({"value":true})", R"({"name":3})"})
        EXPECT_THROW(SettingsModel::fromMap(Json::parse(bad)), rec::TypeError) << bad;
}
