/*
 * Verifies how taxes are read from a merchant's reply and turned into the amount added to a cart.
 * The taxes are first filtered down to the applied ones, and that filtered list then feeds both
 * the total and the codes to send, so the two agree. The remaining cases cover the JSON form,
 * equality, the text form and the refusal of wrong kinds.
 */
#include "app/data/models/pos/tax_model.h"

#include <gtest/gtest.h>

using rec::Json;

namespace {

std::vector<TaxModel> merchantTaxes(bool fixedTaxApplied)
{
    Json reply = Json::parse(R"([
        {"code": "TVA", "label": "TVA 18 %", "isFixAmount": false, "taxeValue": 18, "isGlobalTax": true, "isApply": true},
        {"code": "TIMBRE", "label": "Timbre", "isFixAmount": true, "taxeValue": 500, "isGlobalTax": false, "isApply": true}
    ])");
    // Index 1 is the fixed-amount tax, so the order of the two entries above matters.
    reply[1]["isApply"] = fixedTaxApplied;
    return rec::list(reply, TaxModel::fromMap);
}

} // namespace

TEST(TaxModel, CartTaxAddsPercentagesOfTheTotalAndFixedAmountsOfAppliedTaxesOnly)
{
    struct Case {
        bool fixedTaxApplied;
        double cartTotal;
        double taxAmount;
        QStringList codesSent;
    };
    // For 10000 the percentage gives 10000 * 18 / 100 = 1800 and the fixed tax adds 500, hence
    // 2300, or 1800 when it is not applied. An empty cart still owes the fixed 500.
    const Case cases[] = {
        {true, 10000, 2300, {"TVA", "TIMBRE"}},
        {false, 10000, 1800, {"TVA"}},
        {true, 0, 500, {"TVA", "TIMBRE"}},
        {true, 2500.5, 2500.5 * 18 / 100 + 500, {"TVA", "TIMBRE"}},
    };
    for (const Case& c : cases) {
        const std::vector<TaxModel> applied = TaxModel::appliedTaxes(merchantTaxes(c.fixedTaxApplied));
        EXPECT_DOUBLE_EQ(TaxModel::totalFor(applied, c.cartTotal), c.taxAmount) << c.cartTotal;
        EXPECT_EQ(TaxModel::codesOf(applied), c.codesSent);
    }
    EXPECT_EQ(TaxModel::totalFor({}, 10000), 0);
}

// The literal texts fix the order of the keys as well as their values, and an empty object still
// writes all six.
TEST(TaxModel, RoundTripsSixKeysAndComparesEveryField)
{
    const TaxModel tax = merchantTaxes(true)[0];
    EXPECT_EQ(tax.toJson(), R"({"code":"TVA","label":"TVA 18 %","isFixAmount":false,"taxeValue":18,"isGlobalTax":true,"isApply":true})");
    EXPECT_EQ(TaxModel::fromMap(tax.toMap()), tax);
    TaxModel global = tax;
    global.isGlobalTax = false;
    EXPECT_NE(global, tax);
    EXPECT_EQ(TaxModel::fromMap(tax.toMap()).hashCode(), tax.hashCode());
    EXPECT_EQ(tax.toString(), QStringLiteral("TaxModel(code: TVA, label: TVA 18 %, isFixAmount: false, taxeValue: 18, "
                                             "isGlobalTax: true, isApply: true)"));
    EXPECT_EQ(TaxModel::fromMap(Json::object()).toJson(),
              R"({"code":"","label":"","isFixAmount":false,"taxeValue":0,"isGlobalTax":false,"isApply":false})");
}

TEST(TaxModel, WrongKindsFailTheRead)
{
    const char* bad[] = {
        R"({"code": 1})",
        R"({"label": null, "isApply": "true"})",
        R"({"isFixAmount": 0})",
        R"({"taxeValue": "18"})",
    };
    for (const char* text : bad)
        EXPECT_THROW((void)TaxModel::fromMap(Json::parse(text)), rec::TypeError) << text;
}
