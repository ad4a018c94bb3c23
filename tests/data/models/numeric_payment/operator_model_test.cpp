/*
 * Builds operator records from a shared JSON reply and checks what is written back, which values
 * are refused and which fields count in a comparison. The refusal cases go through operatorWith,
 * which applies one edit to the reply that the first test reads successfully, so a throw can be
 * traced to the edited field.
 */
#include "app/data/models/numeric_payment/operator_model.h"

#include "support/json_cases.h"
#include "support/record_asserts.h"

#include <gtest/gtest.h>

using rec::Json;

namespace {

Json operatorWith(const JsonEdit& edit)
{
    return applied(fixtureJson("numeric_payment/operator_reply.json"), edit);
}

} // namespace

TEST(OperatorModel, ReadsTheImageAddressAndWritesItUnderImg)
{
    const OperatorModel o = OperatorModel::fromMap(fixtureJson("numeric_payment/operator_reply.json"));
    const Json written = o.toMap();
    expectSameJson(written, fixtureJson("numeric_payment/operator_written.json"));
    EXPECT_FALSE(written.contains("image"));
    EXPECT_EQ(o.otpLength, 4);
    EXPECT_TRUE(o.otpRequired);
    EXPECT_EQ(rec::parse(o.toJson()), written);
}

TEST(OperatorModel, WrongKindsAndMissingOtpRulesFailTheRead)
{
    // The two cases ending in true are named for an absent key: both code rules must be present.
    // Numbers are held to their kind as well, so 4.0 is refused for otpLength although it is
    // whole.
    const JsonEdit cases[] = {
        {"no otpLength", "/otpLength", nullptr, true},
        {"otpLength a real", "/otpLength", 4.0},
        {"otpLength as text", "/otpLength", "4"},
        {"no otpRequired", "/otpRequired", nullptr, true},
        {"otpRequired as text", "/otpRequired", "true"},
        {"siteId as text", "/siteId", "605123"},
        {"siteId a real", "/siteId", 6.5},
        {"id as text", "/id", "7"},
        {"serviceProviderId a boolean", "/serviceProviderId", true},
        {"name a number", "/name", 3},
        {"active a number", "/active", 1},
    };
    for (const JsonEdit& c : cases)
        EXPECT_THROW((void)OperatorModel::fromMap(operatorWith(c)), rec::TypeError) << c.name;
    // id is looser than siteId: 7.9 is accepted and cut to 7, while 6.5 for siteId throws.
    EXPECT_EQ(OperatorModel::fromMap(operatorWith({"id a real", "/id", 7.9})).id, 7);
    EXPECT_EQ(OperatorModel::fromMap(operatorWith({"siteId an integer", "/siteId", 605123})).siteId, 605123);
}

TEST(OperatorModel, EqualityLeavesOutTheCodeRulesAndTheSite)
{
    const OperatorModel o = OperatorModel::fromMap(fixtureJson("numeric_payment/operator_reply.json"));
    OperatorModel other = o;
    other.instructions = "autre";
    other.otpLength = 6;
    other.otpRequired = false;
    other.siteId = 1;
    // Four fields differ here and the records still compare equal, so equality cannot be used to
    // detect a changed code rule or site.
    EXPECT_EQ(other, o);
    EXPECT_EQ(other.hashCode(), o.hashCode());
    other.img = "https://cdn.example.test/other.png";
    EXPECT_NE(other, o);
    EXPECT_EQ(o.toString(), "OperatorModel(id: 7, name: Moov Money, code: MOOV, serviceProviderId: 4, "
                            R"(serviceProvider: {"id":4,"name":"Hub"}, active: true, )"
                            "img: https://cdn.example.test/moov.png, operator: MOOV, countryCode: TG)");
}
