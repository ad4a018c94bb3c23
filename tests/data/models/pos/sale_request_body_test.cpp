/*
 * Checks how a sale request and its direct payment merge into one body. The request is written
 * first and the payment's set fields are laid over it, so a key both supply keeps the request's
 * position with the payment's value, and a new key goes to the end. Key order is therefore part of
 * the expected result, along with which unset values leave no key at all.
 */
#include "app/data/models/pos/sale_request_body.h"

#include "support/json_cases.h"
#include "support/record_asserts.h"

#include <gtest/gtest.h>

using rec::Json;

namespace {

// A small cash sale in which only the reference varies, because an empty one leaves no key for the
// payment to replace.
CreateTransactionModel cashSale(const QString& reference)
{
    CreateTransactionModel r;
    r.beneficiaryId = "B-7";
    r.transactionTypeCode = "03";
    r.amount = 1000;
    r.reference = reference;
    r.method = "Cash";
    r.storageLocationId = "S-1";
    return r;
}

} // namespace

TEST(SaleRequestBody, ThePaymentMapIsLaidOverTheRequestMap)
{
    struct Case {
        const char* name;
        CreateTransactionModel request;
        DirectPaymentModel payment;
        const char* body;
    };
    // With the request's reference empty, "U-1" is appended after IsOffline; with "48151623"
    // present, "U-2" takes its place before Method. The phone is written twice, as
    // TransactionPhoneNumber and as Number. A default request still writes its amount, its two
    // empty lists and its two flags.
    const Case cases[] = {
        {"empty reference and method, no payment",
         CreateTransactionModel{},
         {},
         R"({"Amount":0.0,"SalesProducts":[],"TaxeCodes":[],"IsGift":false,"IsOffline":false})"},
        {"the payment's reference follows the request's keys",
         cashSale(""),
         {.reference = "U-1"},
         R"({"BeneficiaryId":"B-7","Transactiontypecode":"03","Amount":1000.0,"Method":"Cash",
             "Storagelocationid":"S-1","SalesProducts":[],"TaxeCodes":[],"IsGift":false,"IsOffline":false,
             "Reference":"U-1"})"},
        {"an unset payment reference keeps the request's in its place",
         cashSale("48151623"),
         {.serviceProviderId = 4},
         R"({"BeneficiaryId":"B-7","Transactiontypecode":"03","Amount":1000.0,"Reference":"48151623",
             "Method":"Cash","Storagelocationid":"S-1","SalesProducts":[],"TaxeCodes":[],"IsGift":false,
             "IsOffline":false,"ServiceProviderId":4})"},
        {"a set payment reference and phone replace the request's in place",
         cashSale("48151623"),
         {.reference = "U-2", .transactionPhoneNumber = "22899000000"},
         R"({"BeneficiaryId":"B-7","Transactiontypecode":"03","Amount":1000.0,"Reference":"U-2",
             "Method":"Cash","Storagelocationid":"S-1","SalesProducts":[],"TaxeCodes":[],"IsGift":false,
             "IsOffline":false,"TransactionPhoneNumber":"22899000000","Number":"22899000000"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectSameJson(saleRequestBody(c.request, c.payment), Json::parse(c.body));
    }
}

TEST(SaleRequestBody, TheLargestBodyHoldsEveryKeyInOrder)
{
    CreateTransactionModel r;
    r.beneficiaryId = "B-7";
    r.transactionTypeCode = "01";
    r.amount = 2500;
    r.reference = "48151623";
    r.method = "MobileMoney";
    r.paymentReference = "PR-1";
    r.number = "90000000";
    r.provider = "Hub";
    r.otp = "1111";
    r.tessalyByRetail = false;
    r.loyaltyCardReference = "FID-0001";
    r.loyaltyCardId = "L-1";
    r.salesId = "S-1";
    r.storageLocationId = "S-1";
    r.customerId = "C-3";
    r.salesProducts = {SaleProduct{.productId = "P-1", .name = "Riz 1kg", .quantity = 1, .productAmount = 2500}};
    r.isOffline = true;
    r.referenceTicket = "48151623";
    r.transactiondate = "2024-03-01T14:05:00.000";
    // The payment reference differs from the request's, so the expected body can show which of
    // them won.
    const DirectPaymentModel payment{.reference = "5b6f3c2e-d7a1-11ee-9c1b-8f3a5e7d2c41",
                                     .serviceProviderId = 4,
                                     .operatorName = "MOOV",
                                     .transactionPhoneNumber = "22899000000",
                                     .paidMode = PaidMode::cardOrMobileMoney,
                                     .statusCode = "00",
                                     .codeOtp = "123456"};
    const Json body = saleRequestBody(r, payment);
    expectSameJson(body, fixtureJson("pos/sale_request_body_full.json"));
    // Dumping to UTF-8 and parsing again must lose nothing from the body.
    EXPECT_EQ(rec::parse(rec::dumpUtf8(body)), body);

    DirectPaymentModel cleared = payment;
    // An unset mode must drop the key altogether; a null under PaidMode would still be found by
    // contains.
    cleared.paidMode.reset();
    const Json saleBody = saleRequestBody(r, cleared);
    EXPECT_FALSE(saleBody.contains("PaidMode"));
    std::vector<std::string> keysWithoutMode = keysOf(body);
    // Removing the last key works because PaidMode is written last. The vector comparison also
    // pins the order of the remaining keys, so a key added after PaidMode breaks this test.
    keysWithoutMode.pop_back();
    EXPECT_EQ(keysOf(saleBody), keysWithoutMode);
}
