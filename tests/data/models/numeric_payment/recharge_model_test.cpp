/*
 * Fills in a recharge form and checks the JSON it sends, its text form and its equality. The three
 * views differ on purpose-relevant fields: the JSON carries the account key and site, the text
 * leaves them out, and equality ignores the key and the destination number.
 */
#include "app/data/models/numeric_payment/recharge_model.h"

#include "support/record_asserts.h"

#include <gtest/gtest.h>

TEST(RechargeModel, WritesTheFormUnderTheServiceKeysAndHidesTheAccountInItsTextForm)
{
    RechargeModel form;
    form.amount = "1500";
    form.customerName = "Mensah";
    form.customerSurname = "Kossi";
    form.customerCity = "Lomé";
    form.customerEmail = "kossi@example.test";
    form.customerAddress = "Rue 12";
    form.customerZipCode = "00228";
    form.apikey = "account-key-from-settings";
    form.siteId = 123456;
    // The amount travels under short_name, not under number. The empty number and the CARTE
    // BANCAIRE method are defaults, since the form never sets them, and unset optional fields are
    // written as null, not dropped.
    expectSameJson(form.toMap(), rec::Json::parse(R"({"number":"","short_name":"1500","method":"CARTE BANCAIRE",
        "customer_name":"Mensah","customer_surname":"Kossi","customer_city":"Lomé",
        "customer_email":"kossi@example.test","customer_address":"Rue 12","customer_zip_code":"00228",
        "apikey":"account-key-from-settings","site_id":123456,"customer_country":null,"service_provider_id":null,
        "isTranferMoney":false,"isSupported":null,"transferFees":null,"toOperatorId":null,"toOperator":null,
        "toNumber":null,"fromOperator":null,"fromOperatorId":null})"));

    const QString text = form.toString();
    EXPECT_TRUE(text.startsWith("RechargeModel(number: , amount: 1500, method: CARTE BANCAIRE, customerName: Mensah,"));
    EXPECT_FALSE(text.contains("account-key-from-settings"));
    EXPECT_FALSE(text.contains("123456"));

    RechargeModel same = form;
    same.apikey = nullptr;
    same.toNumber = "90000000";
    // Two forms for different destination numbers compare equal, so equality does not show that
    // the payment is the same.
    EXPECT_EQ(same, form) << "only the amount and the customer's details count";
    EXPECT_EQ(same.hashCode(), form.hashCode());
    same.customerCity = "Kara";
    EXPECT_NE(same, form);
}
