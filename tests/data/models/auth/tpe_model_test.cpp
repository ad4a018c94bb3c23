/*
 * Checks how a user entry's active flag is chosen between two spellings of its key, and the exact
 * JSON text written back.
 */
#include "app/data/models/auth/tpe_model.h"

#include <gtest/gtest.h>

using rec::Json;

TEST(TpeModel, ActiveFlagFallsBackToTheLowerCaseKeyAndDefaultsToActive)
{
    // isActive wins unless it is missing or null; then isactive decides, and with neither the user
    // is active.
    struct Case {
        const char* user;
        bool active;
    } cases[] = {
        {R"({"id":"U-1"})", true},
        {R"({"id":"U-1","isActive":null,"isactive":false})", false},
        {R"({"id":"U-1","isActive":true,"isactive":false})", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TpeModel::fromMap(Json::parse(c.user)).isActive, c.active) << c.user;
    EXPECT_THROW(TpeModel::fromMap(Json::parse(R"({"isActive":"yes"})")), rec::TypeError);
}

TEST(TpeModel, WritesItsKeysInOrderWithTheSerialNumberAlwaysNull)
{
    // The input differs from the output on purpose: SN-1 is written as null, and isactive comes
    // back as isActive.
    const TpeModel t = TpeModel::fromMap(Json::parse(
        R"({"id":"U-1","firstName":"Awa","lastname":"K","serialNumber":"SN-1","isactive":false,"phone":"9","email":"a@b.tg","login":"awa","role":"Caissier","isEmployee":true})"));
    EXPECT_EQ(t.toJson(), R"({"id":"U-1","firstName":"Awa","lastname":"K","serialNumber":null,"isActive":false,)"
                          R"("phone":"9","email":"a@b.tg","login":"awa","role":"Caissier","isEmployee":true})");
}
