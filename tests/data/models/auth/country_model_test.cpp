/*
 * Checks how a country entry is read from JSON, written back and printed, and which loose values
 * the reader accepts: fractions are cut and absent keys get defaults, while text in place of a
 * number or flag fails.
 */
#include "app/data/models/auth/country_model.h"

#include <gtest/gtest.h>

using rec::Json;

TEST(CountryModel, ReadsAndWritesEveryKeyInOrder)
{
    const Json entry = Json::parse(
        R"({"id":228,"dial_code":"+228","name":"Togo","code":"tg","flag":"🇹🇬","dial_min_length":8,"dial_max_length":8,"active":true,"default":true})");
    const CountryModel c = CountryModel::fromMap(entry);
    EXPECT_TRUE(c.isDefault);
    EXPECT_EQ(c.toMap(), entry);
    EXPECT_EQ(CountryModel::fromMap(rec::parse(c.toJson())), c);
    EXPECT_EQ(c.toString(), "CountryModel(id: 228, dial_code: +228, name: Togo, code: tg, flag: 🇹🇬, dial_min_length: 8, "
                            "dial_max_length: 8, active: true, default: true)");
}

TEST(CountryModel, TruncatesNumbersDefaultsAbsentKeysAndRefusesText)
{
    // The fraction is dropped, not rounded: 9.7 gives 9, and 8.0 gives 8.
    const CountryModel c = CountryModel::fromMap(Json::parse(R"({"dial_min_length":8.0,"dial_max_length":9.7})"));
    EXPECT_EQ(c.dial_min_length, 8);
    EXPECT_EQ(c.dial_max_length, 9);
    EXPECT_FALSE(c.isDefault);
    EXPECT_FALSE(c.active);
    EXPECT_FALSE(c.flag);
    EXPECT_EQ(c.toMap()["flag"], nullptr);
    // The refusal works both ways: "228" is no id, and 228 is no code.
    for (const char* entry : {R"({"id":"228"})", R"({"dial_min_length":"8"})", R"({"default":"true"})", R"({"code":228})"})
        EXPECT_THROW(CountryModel::fromMap(Json::parse(entry)), rec::TypeError) << entry;
}
