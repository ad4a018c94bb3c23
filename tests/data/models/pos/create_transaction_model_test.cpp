/*
 * Checks how a sale passes between its object form, its map form and its JSON text, as a queued
 * offline sale must before upload. The tests start from a sale built in code or from the
 * queued-sale fixture with one edit applied, send it through toMap, toJson and fromMap, and
 * compare the results as JSON or with the model's own equality. That equality skips the
 * transaction date, so the date is compared on its own where it matters.
 */
#include "app/data/models/pos/create_transaction_model.h"

#include "support/json_cases.h"
#include "support/record_asserts.h"

#include <gtest/gtest.h>

using rec::Json;

namespace {

Json storedWith(const JsonEdit& edit)
{
    return applied(fixtureJson("pos/queued_sale_request.json"), edit);
}

// A sale made at the counter while online, as the selling screen builds it.
CreateTransactionModel counterSale()
{
    CreateTransactionModel r;
    r.beneficiaryId = "B-7";
    r.transactionTypeCode = "03";
    r.amount = 3500;
    r.method = "Cash";
    r.storageLocationId = "S-1";
    r.customerId = "C-3";
    // The amount of 3500 is 2 x 1000 for the rice plus 1 x 1500 for the gas; the deposit of 5000
    // is not counted in it and the pack sets no amount. The gas line's promo price equals its
    // amount on purpose for the round trip: a line reads back with the promo as its amount, so two
    // different prices would make the sales unequal.
    r.salesProducts = {SaleProduct{.productId = "P-1", .name = "Riz 1kg", .quantity = 2, .productAmount = 1000},
                       SaleProduct{.productId = "P-9", .name = "Gaz 12kg", .quantity = 1, .productAmount = 1500,
                                   .promoPrice = 1500, .withConsigne = true, .containerProductId = "P-90",
                                   .unitDeposit = 5000},
                       SaleProduct{.productId = "PK-1", .name = "Pack petit-déjeuner", .quantity = 0.5,
                                   .isFromPos = false}};
    r.taxeCodes = {"TVA"};
    return r;
}

} // namespace

TEST(CreateTransactionModel, AQueuedSaleWrittenAndReadBackIsTheSameSale)
{
    const CreateTransactionModel queued =
        counterSale().copyWith({.isOffline = true,
                                .reference = QString("48151623"),
                                .referenceTicket = QString("48151623"),
                                .salesId = QString("5b6f3c2e-d7a1-11ee-9c1b-8f3a5e7d2c41"),
                                .transactiondate = QString("2024-03-01T14:05:00.000")});
    expectSameJson(queued.toMap(), fixtureJson("pos/queued_sale_request.json"));

    const CreateTransactionModel back = CreateTransactionModel::fromMap(rec::parse(queued.toJson()));
    EXPECT_EQ(back, queued);
    EXPECT_EQ(back.hashCode(), queued.hashCode());
    // Needs its own check, because the equality above would still hold if the date were lost.
    EXPECT_EQ(back.transactiondate, queued.transactiondate);
    expectSameJson(back.toMap(), queued.toMap());
}

TEST(CreateTransactionModel, WriterDropsUnsetAndEmptyTextsButKeepsFalseZeroAndEmptyLists)
{
    CreateTransactionModel gift;
    gift.transactionTypeCode = "03";
    expectSameJson(gift.toMap(), Json::parse(R"({"Transactiontypecode":"03","Amount":0.0,"SalesProducts":[],
                                                 "TaxeCodes":[],"IsGift":false,"IsOffline":false})"));

    CreateTransactionModel noSession = counterSale();
    noSession.beneficiaryId.clear();
    noSession.storageLocationId.clear();
    // Set but empty is treated like unset: no Customerid key is written.
    noSession.customerId = QString();
    const Json written = noSession.toMap();
    for (const char* key : {"BeneficiaryId", "Storagelocationid", "Customerid", "Reference"})
        EXPECT_FALSE(written.contains(key)) << key;
    const CreateTransactionModel back = CreateTransactionModel::fromMap(written);
    EXPECT_EQ(back.beneficiaryId, QString());
    EXPECT_EQ(back.storageLocationId, QString());
    expectSameJson(back.toMap(), written);
}

TEST(CreateTransactionModel, APromoLineComesBackWithThePromoAsItsAmount)
{
    CreateTransactionModel r = counterSale();
    r.salesProducts = {SaleProduct{.productId = "P-2", .quantity = 1, .productAmount = 1500, .promoPrice = 1200}};
    const CreateTransactionModel once = CreateTransactionModel::fromMap(r.toMap());
    // A line of 1500 with a promo of 1200 comes back as 1200 with a promo of 1200, so the regular
    // price does not survive the round trip.
    EXPECT_EQ(once.salesProducts[0].productAmount, 1200.0);
    EXPECT_EQ(once.salesProducts[0].promoPrice, 1200.0);
    EXPECT_EQ(CreateTransactionModel::fromMap(once.toMap()), once) << "and then stays as it is";
}

TEST(CreateTransactionModel, WrongKindsFailTheWholeRead)
{
    // Each case spoils one place of a readable sale. A fourth member of true takes the key away,
    // while nullptr without it puts a null there.
    const JsonEdit cases[] = {
        {"Amount as text", "/Amount", "1500"},
        {"no Amount", "/Amount", nullptr, true},
        {"Reference a number", "/Reference", 48151623},
        {"Customerid a number", "/Customerid", 3},
        {"TessalyByRetail as text", "/TessalyByRetail", "true"},
        {"IsGift a number", "/IsGift", 0},
        {"IsOffline as text", "/IsOffline", "false"},
        {"SalesProducts as text", "/SalesProducts", "P-1"},
        {"a line that is a number", "/SalesProducts/0", 1},
        {"a line without Productid", "/SalesProducts/0/Productid", nullptr, true},
        {"TaxeCodes as text", "/TaxeCodes", "TVA"},
        {"a tax code that is a number", "/TaxeCodes/0", 18},
        {"a tax code that is null", "/TaxeCodes/0", nullptr},
    };
    for (const JsonEdit& c : cases)
        EXPECT_THROW((void)CreateTransactionModel::fromMap(storedWith(c)), rec::TypeError) << c.name;
    // A null list counts as empty, unlike the text in its place that throws above.
    EXPECT_TRUE(CreateTransactionModel::fromMap(storedWith({"SalesProducts null", "/SalesProducts", nullptr})).salesProducts.empty());
}

TEST(CreateTransactionModel, AWholeNumberAmountStillReadsSoTheQueuedSaleCanBeUploaded)
{
    const CreateTransactionModel r = CreateTransactionModel::fromMap(storedWith({"Amount an integer", "/Amount", 1500}));
    EXPECT_EQ(r.amount, 1500.0);
    // The integer 1500 has become a real, and it must be written as one.
    EXPECT_TRUE(r.toMap()["Amount"].is_number_float());
}

TEST(CreateTransactionModel, CopyWithReplacesTheGivenFieldsOnly)
{
    const CreateTransactionModel r = counterSale();
    EXPECT_EQ(r.copyWith({}), r);
    // An empty list is a given value and replaces the three products; a field left unset in the
    // argument keeps the old value.
    const CreateTransactionModel rest = r.copyWith({.amount = 500.0, .salesProducts = std::vector<SaleProduct>{}});
    EXPECT_EQ(rest.amount, 500.0);
    EXPECT_TRUE(rest.salesProducts.empty());
    EXPECT_EQ(rest.taxeCodes, r.taxeCodes);
    EXPECT_EQ(rest.customerId, r.customerId);
}

TEST(CreateTransactionModel, EqualityAndTextFormLeaveOutTheTransactionDate)
{
    const CreateTransactionModel r = counterSale();
    const CreateTransactionModel dated = r.copyWith({.transactiondate = QString("2024-03-01T14:05:00.000")});
    EXPECT_EQ(dated, r);
    // Equal objects must hash alike, so the hash has to skip the same date that the equality
    // skips.
    EXPECT_EQ(dated.hashCode(), r.hashCode());
    EXPECT_NE(r.copyWith({.reference = QString("1")}), r);

    // The unset reference prints as empty text, while the unset paymentReference prints as null.
    const QString text = dated.toString();
    EXPECT_TRUE(text.startsWith("CreateTransactionModel(transactionTypeCode: 03, amount: 3500.0, reference: , "
                                "method: Cash, paymentReference: null,"));
    EXPECT_TRUE(text.contains("beneficiaryId: B-7, loyaltyCardId: null, salesId: null, storageLocationId: S-1"));
    EXPECT_TRUE(text.endsWith("taxeCodes: [TVA], isGift: false, isOffline: false, referenceticket: null)"));
    // No other value of this sale contains 2024, so finding it would mean the date was printed.
    EXPECT_FALSE(text.contains("2024"));
}
