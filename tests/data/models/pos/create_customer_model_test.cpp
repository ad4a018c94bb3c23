/*
 * Builds a customer creation body and checks its JSON, equality and text form. All nine keys are
 * written, with null for fields left unset, so an empty text and an unset field stay
 * distinguishable.
 */
#include "app/data/models/pos/create_customer_model.h"

#include "support/record_asserts.h"

#include <gtest/gtest.h>

TEST(CreateCustomerModel, WritesTheNineKeysInOrderWithUnsetOnesAsNull)
{
    CreateCustomerModel body;
    body.firstname = "Kossi";
    body.dateofbirth = "1990-04-07";
    body.tel1 = "90000001";
    // Set to empty on purpose: it is written as "" while the untouched Mob1 is null, and the text
    // form shows the same difference.
    body.email1 = "";
    body.name = "Mensah";
    expectSameJson(body.toMap(), rec::Json::parse(R"({"Firstname":"Kossi","Address":null,"Dateofbirth":"1990-04-07",
        "Tel1":"90000001","Mob1":null,"Email1":"","Gendercode":null,"Name":"Mensah","Nationality":null})"));
    EXPECT_EQ(rec::parse(body.toJson()), body.toMap());

    CreateCustomerModel other = body;
    EXPECT_EQ(other, body);
    EXPECT_EQ(other.hashCode(), body.hashCode());
    other.nationality = "TG";
    EXPECT_NE(other, body);

    EXPECT_EQ(body.toString(), "CreateCustomerModel(Firstname: Kossi, Address: null, Dateofbirth: 1990-04-07, "
                               "Tel1: 90000001, Mob1: null, Email1: , Gendercode: null, Name: Mensah, "
                               "Nationality: null)");
}
