/*
 * Parses small payment replies and checks how the status code is chosen, which kinds are refused,
 * and how a reply can be given a success flag afterwards. The flag stays empty when the reply
 * lacks it, and copyWith then returns a marked copy, leaving the original as it was.
 */
#include "app/data/models/numeric_payment/payment_response_model.h"

#include <gtest/gtest.h>

using rec::Json;

TEST(PaymentResponseModel, StatusCodeComesFromCodeElseStatusCode)
{
    struct Case {
        const char* reply;
        std::optional<QString> statusCode;
    };
    // A null code counts as absent, so the read moves on to statusCode; when both hold text, code
    // wins and "201" is ignored.
    const Case cases[] = {
        {R"({"code": "00"})", QString("00")},
        {R"({"statusCode": "201"})", QString("201")},
        {R"({"code": "00", "statusCode": "201"})", QString("00")},
        {R"({"code": null, "statusCode": "201"})", QString("201")},
        {R"({})", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaymentResponseModel::fromMap(Json::parse(c.reply)).statusCode, c.statusCode) << c.reply;
}

TEST(PaymentResponseModel, WrongKindsFailTheRead)
{
    // Numeric codes such as 0 and 201 are refused, not turned into text.
    for (const char* reply : {R"({"success": "true"})", R"({"ourReference": 12})", R"({"message": []})",
                              R"({"code": 0})", R"({"statusCode": 201})"})
        EXPECT_THROW((void)PaymentResponseModel::fromMap(Json::parse(reply)), rec::TypeError) << reply;
}

TEST(PaymentResponseModel, AReplyWithoutSuccessCanBeMarkedSuccessful)
{
    const PaymentResponseModel reply =
        PaymentResponseModel::fromMap(Json::parse(R"({"ourReference": "OR-1", "message": "CREATED", "code": "201"})"));
    EXPECT_FALSE(reply.success.has_value());
    const PaymentResponseModel marked = reply.copyWith(true);
    EXPECT_EQ(marked.success, true);
    // Passing nullopt keeps the current flag, so copyWith cannot clear a success already set.
    EXPECT_EQ(marked.copyWith(std::nullopt), marked);
    EXPECT_NE(marked, reply);
    EXPECT_EQ(marked.toString(), "PaiementApiResponse(success: true, ourReference: OR-1, message: CREATED, "
                                 "statusCode: 201)");
}
