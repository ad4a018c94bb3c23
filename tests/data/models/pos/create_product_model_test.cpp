/*
 * Checks the JSON body that creates a product, starting from one minimal product that the tests
 * extend. Fixed and required entries are always expected, while optional ones appear only when
 * set. The bodies are compared as text, so key order and number formatting matter too. Later tests
 * fix the blank rule for the cost price and the fields that equality leaves out.
 */
#include "app/data/models/pos/create_product_model.h"

#include <gtest/gtest.h>

using rec::Json;

namespace {

// What the creation form sends for a product with nothing optional filled in.
CreateProductModel minimalProduct()
{
    // The selling price is written as a real number, 500 becoming 500.0, while quantity keeps its
    // kind: 0 stays 0 here and 2.5 stays 2.5 in the full body.
    CreateProductModel p;
    p.reference = "R-1";
    p.name = QStringLiteral("Eau");
    p.productCategoryCode = QStringLiteral("BOISSONS");
    p.sellingPrice = 500;
    p.quantity = 0;
    p.storageLocationId = "S-1";
    return p;
}

} // namespace

TEST(CreateProductModel, MinimalBodyHasExactlyTheFixedAndRequiredEntries)
{
    // Unset optional entries such as Description are left out, not written as null. Alertstock is
    // the exception, sent as empty text, and the cooking time goes out as the text "0" without
    // being set.
    EXPECT_EQ(minimalProduct().toJson(),
              R"({"Reference":"R-1","Name":"Eau","Productcategorycode":"BOISSONS","Sellingprice":500.0,"Quantity":0,)"
              R"("EstimatedCookingTime":"0","Storagelocationid":"S-1","Alertstock":"","Isservice":false,)"
              R"("IsSupplement":false,"MustBeBooking":false,"IsSellable":false,"Storagelocation":[],"Supplements":[],)"
              R"("IsDecimal":false,"IsConsigne":false})");
}

TEST(CreateProductModel, FullBodyKeepsTheBackendKeysInOrder)
{
    CreateProductModel p = minimalProduct();
    p.description = QStringLiteral("Bouteille");
    p.minimumPrice = 450;
    p.quantity = 2.5;
    p.coastPrice = QStringLiteral("1500.0");
    p.loyalityPoint = 3;
    p.alertStock = QStringLiteral("5");
    p.isService = true;
    p.isSellable = true;
    p.beneficiaryUnitId = QStringLiteral("U-1");
    p.isDecimal = true;
    p.isConsigne = true;
    // A deposit of 0 is still written, as 0.0: being set decides, not being above zero.
    p.consigneAmount = 0;
    p.containerProductId = QStringLiteral("P-9");
    p.parentProductId = QStringLiteral("P-1");
    EXPECT_EQ(p.toJson(),
              R"({"Reference":"R-1","Name":"Eau","Description":"Bouteille","Productcategorycode":"BOISSONS",)"
              R"("Sellingprice":500.0,"MinimumPrice":450.0,"Quantity":2.5,"EstimatedCookingTime":"0",)"
              R"("Coastprice":"1500.0","Storagelocationid":"S-1","Loyalitypoint":3,"Alertstock":"5","Isservice":true,)"
              R"("IsSupplement":false,"MustBeBooking":false,"IsSellable":true,"Storagelocation":[],"Supplements":[],)"
              R"("BeneficiaryUnitId":"U-1","IsDecimal":true,"IsConsigne":true,"ConsigneAmount":0.0,)"
              R"("ContainerProductId":"P-9","ParentProductId":"P-1"})");
}

TEST(CreateProductModel, CostPriceIsSentAsHeldOnlyWhenNotBlank)
{
    // An absent, null or whitespace-only cost is not sent. Any other text goes out untouched: "
    // 12,5 " keeps its spaces and its comma, so blanks are tested for but not trimmed.
    const std::pair<std::optional<QString>, const char*> cases[] = {
        {std::nullopt, nullptr},
        {QString(), nullptr},
        {QStringLiteral("   "), nullptr},
        {QStringLiteral("1500.0"), "1500.0"},
        {QStringLiteral(" 12,5 "), " 12,5 "},
    };
    for (const auto& [cost, sent] : cases) {
        CreateProductModel p = minimalProduct();
        p.coastPrice = cost;
        const Json body = p.toMap();
        // A null expectation means the key must be missing altogether. Otherwise the lookup falls
        // back to a JSON null, so a missing key shows up as a failed comparison.
        if (sent)
            EXPECT_EQ(body.value("Coastprice", Json()), Json(sent));
        else
            EXPECT_FALSE(body.contains("Coastprice")) << cost.value_or("<absent>").toStdString();
    }
}

TEST(CreateProductModel, EqualityIgnoresUnitDepositAndParent)
{
    // Unit, deposit flag and parent can change without making the products unequal, and the hash
    // has to agree. A new selling price does make them differ.
    const CreateProductModel p = minimalProduct();
    CreateProductModel withUnit = p;
    withUnit.beneficiaryUnitId = QStringLiteral("U-1");
    withUnit.isConsigne = true;
    withUnit.parentProductId = QStringLiteral("P-1");
    EXPECT_EQ(withUnit, p);
    EXPECT_EQ(withUnit.hashCode(), p.hashCode());
    CreateProductModel repriced = p;
    repriced.sellingPrice = 600;
    EXPECT_NE(repriced, p);
    // Only the start and end of the text form are checked. An unset description prints as null
    // although the JSON body omits it.
    EXPECT_TRUE(p.toString().startsWith(QStringLiteral("CreateProductModel(reference: R-1, name: Eau, description: null, variants: , ")));
    EXPECT_TRUE(p.toString().endsWith(QStringLiteral("isSellable: false, storageLocations: [], supplements: [])")));
}
