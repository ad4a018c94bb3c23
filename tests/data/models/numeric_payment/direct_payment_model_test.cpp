/*
 * Checks that a direct payment survives the trip through its map and JSON forms, and how tolerant
 * its reader is. Fields are optional, and an unset one is left out of the written map while an
 * empty one is kept. The reader converts loosely typed values for most fields but insists on text
 * for the one-time code.
 */
#include "app/data/models/numeric_payment/direct_payment_model.h"

#include "support/record_asserts.h"

#include <gtest/gtest.h>

using rec::Json;

TEST(DirectPaymentModel, AStoredPaymentReadsBackIntoTheSameMap)
{
    const Json stored = fixtureJson("numeric_payment/direct_payment_stored.json");
    const DirectPaymentModel p = DirectPaymentModel::fromMap(stored);
    EXPECT_EQ(p.paidMode, PaidMode::cardOrMobileMoney);
    // The writer puts the phone and the code under two keys each, so the fixture must hold both
    // spellings of both for the maps to match.
    expectSameJson(p.toMap(), stored);
    const DirectPaymentModel back = DirectPaymentModel::fromMap(rec::parse(p.toJson()));
    EXPECT_EQ(back, p);
    EXPECT_EQ(back.hashCode(), p.hashCode());
}

TEST(DirectPaymentModel, WriterDuplicatesPhoneAndCodeAndDropsOnlyUnsetEntries)
{
    struct Case {
        const char* name;
        DirectPaymentModel payment;
        const char* written;
    };
    // An empty code still counts as set and is written under both of its keys, whereas the payment
    // with nothing set gives an empty map.
    const Case cases[] = {
        {"phone, no code", {.transactionPhoneNumber = "22890000000"},
         R"({"TransactionPhoneNumber":"22890000000","Number":"22890000000"})"},
        {"empty code", {.codeOtp = ""}, R"({"codeOtp":"","CodeOtp":""})"},
        {"nothing set", {}, "{}"},
        {"card", {.reference = "R", .serviceProviderId = 1, .operatorName = "CARTE BANCAIRE", .statusCode = "00"},
         R"({"Reference":"R","ServiceProviderId":1,"Operator":"CARTE BANCAIRE","StatusCode":"00"})"},
        {"mode", {.paidMode = PaidMode::cash}, R"({"PaidMode":1})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectSameJson(c.payment.toMap(), Json::parse(c.written));
    }
}

TEST(DirectPaymentModel, ProviderIdAndPaidModeReadLeniently)
{
    struct Case {
        Json value;
        std::optional<qint64> providerId;
        std::optional<PaidMode> mode;
    };
    // Each value is read both as provider id and as paid mode. 3.9 is cut to 3 for the id but
    // gives no mode, " 2 " is read without its spaces, and 12 or 42 are valid ids that match no
    // mode. Values that can't be read leave the field unset instead of throwing.
    const Case cases[] = {
        {3.9, 3, std::nullopt},
        {"12", 12, std::nullopt},
        {3, 3, PaidMode::cardOrMobileMoney},
        {"3", 3, PaidMode::cardOrMobileMoney},
        {" 2 ", 2, PaidMode::wallet},
        {"abc", std::nullopt, std::nullopt},
        {true, std::nullopt, std::nullopt},
        {42, 42, std::nullopt},
        {nullptr, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const DirectPaymentModel p =
            DirectPaymentModel::fromMap(Json{{"ServiceProviderId", c.value}, {"PaidMode", c.value}});
        EXPECT_EQ(p.serviceProviderId, c.providerId) << c.value.dump();
        EXPECT_EQ(p.paidMode, c.mode) << c.value.dump();
    }
    EXPECT_FALSE(DirectPaymentModel::fromMap(Json::object()).toMap().contains("PaidMode"));
}

TEST(DirectPaymentModel, AnyValueBecomesTextExceptTheCode)
{
    const DirectPaymentModel p =
        DirectPaymentModel::fromMap(Json::parse(R"({"Reference": 12, "Operator": false, "TransactionPhoneNumber": 228,
                                                    "StatusCode": {"code": 0}})"));
    EXPECT_EQ(p.reference, QString("12"));
    EXPECT_EQ(p.operatorName, QString("false"));
    EXPECT_EQ(p.transactionPhoneNumber, QString("228"));
    // The status code keeps its JSON value, here an object, where the fields above turn 12 and
    // false into text.
    EXPECT_EQ(p.statusCode, Json::parse(R"({"code": 0})"));
    // A number is not converted here: the code must arrive as text, or reading the whole payment
    // throws.
    EXPECT_THROW((void)DirectPaymentModel::fromMap(Json{{"codeOtp", 1234}}), rec::TypeError);
    EXPECT_FALSE(DirectPaymentModel::fromMap(Json{{"CodeOtp", "1"}}).codeOtp.has_value()) << "only codeOtp is read";
}

TEST(DirectPaymentModel, TextForm)
{
    const DirectPaymentModel p =
        DirectPaymentModel::fromMap(fixtureJson("numeric_payment/direct_payment_stored.json"));
    // The mode is printed by its enumerator name, though the map stores it as a number.
    EXPECT_EQ(p.toString(), "DirectPaymentModel(reference: 5b6f3c2e-d7a1-11ee-9c1b-8f3a5e7d2c41, "
                            "serviceProviderId: 4, operator: MOOV, transactionPhoneNumber: 22899000000, "
                            "paidMode: PaidMode.cardOrMobileMoney, statusCode: 00, codeOtp: 123456)");
}
