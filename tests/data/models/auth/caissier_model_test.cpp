/*
 * Checks that a seller record survives a trip through its map and its JSON text, with defaults for
 * missing keys and a refusal of wrong kinds.
 */
#include "app/data/models/auth/caissier_model.h"

#include <gtest/gtest.h>

using rec::Json;

TEST(CaissierModel, RoundTripsWithDefaultsEqualityAndTextForm)
{
    const Json seller = Json::parse(
        R"({"beneficiaryUserAccountId":"U-1","firstName":"Awa","lastName":"K","login":"awa","phone":"9","email":"a@b.tg"})");
    const CaissierModel c = CaissierModel::fromMap(seller);
    EXPECT_EQ(c.toMap(), seller);
    // Equal records must also hash alike, so the next check repeats the same trip through text.
    EXPECT_EQ(CaissierModel::fromMap(rec::parse(c.toJson())), c);
    EXPECT_EQ(CaissierModel::fromMap(rec::parse(c.toJson())).hashCode(), c.hashCode());
    EXPECT_EQ(c.toString(), "CaissierModel(beneficiaryUserAccountId: U-1, firstName: Awa, lastName: K, login: awa, "
                            "phone: 9, email: a@b.tg)");

    const CaissierModel empty = CaissierModel::fromMap(Json::object());
    EXPECT_EQ(empty.toMap(), Json::parse(
        R"({"beneficiaryUserAccountId":"","firstName":"","lastName":"","login":"","phone":"","email":""})"));
    // A phone sent as a number is refused, not turned into text.
    EXPECT_THROW(CaissierModel::fromMap(Json::parse(R"({"phone":90000000})")), rec::TypeError);
}
