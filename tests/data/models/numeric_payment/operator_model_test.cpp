#include "app/data/models/numeric_payment/operator_model.h"

#include "support/record_asserts.h"

#include <gtest/gtest.h>

using rec::Json;

namespace {

Json operatorWith(const char* key, const Json& value)
{
    return withEntry(fixtureJson("numeric_payment/operator_reply.json"), key, value);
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
    struct Case {
        const char* key;
        Json value;
    };
    const Case cases[] = {
        {"otpLength", removedEntry}, {"otpLength", 4.0},     {"otpLength", "4"}, {"otpRequired", removedEntry},
        {"otpRequired", "true"},     {"siteId", "605123"},   {"siteId", 6.5},    {"id", "7"},
        {"serviceProviderId", true}, {"name", 3},            {"active", 1},
    };
    for (const Case& c : cases)
        EXPECT_THROW((void)OperatorModel::fromMap(operatorWith(c.key, c.value)), rec::TypeError)
            << c.key << " = " << c.value.dump();
    EXPECT_EQ(OperatorModel::fromMap(operatorWith("id", 7.9)).id, 7);
    EXPECT_EQ(OperatorModel::fromMap(operatorWith("siteId", 605123)).siteId, 605123);
}

TEST(OperatorModel, EqualityLeavesOutTheCodeRulesAndTheSite)
{
    const OperatorModel o = OperatorModel::fromMap(fixtureJson("numeric_payment/operator_reply.json"));
    OperatorModel other = o;
    other.instructions = "autre";
    other.otpLength = 6;
    other.otpRequired = false;
    other.siteId = 1;
    EXPECT_EQ(other, o);
    EXPECT_EQ(other.hashCode(), o.hashCode());
    other.img = "https://cdn.example.test/other.png";
    EXPECT_NE(other, o);
    EXPECT_EQ(o.toString(), "OperatorModel(id: 7, name: Moov Money, code: MOOV, serviceProviderId: 4, "
                            R"(serviceProvider: {"id":4,"name":"Hub"}, active: true, )"
                            "img: https://cdn.example.test/moov.png, operator: MOOV, countryCode: TG)");
}
