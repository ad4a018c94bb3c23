/*
 * Reads finance operations and their totals from JSON and checks that they can be written and read
 * again without loss. The storage location is accepted under two spellings but leaves under the
 * lowercase one, which the reader tries first, so a written record reads back equal. The remaining
 * tests fix which operations count as income and which kinds are refused.
 */
#include "app/data/models/pos/beneficiary_finance_model.h"

#include "support/json_cases.h"
#include "support/record_asserts.h"

#include <gtest/gtest.h>

using rec::Json;

TEST(BeneficiaryFinanceModel, ReadsTheHistoryAndWritesTheStorageLocationUnderOneKey)
{
    const Json list = fixtureJson("pos/finance_operations.json");
    const BeneficiaryFinanceModel income = BeneficiaryFinanceModel::fromMap(list.at(0));
    expectSameJson(income.toMap(), list.at(0));
    EXPECT_EQ(BeneficiaryFinanceModel::fromMap(rec::parse(income.toJson())), income);

    // The second entry covers what the first does not: an amount with a fraction and optional
    // texts that are null.
    const BeneficiaryFinanceModel expense = BeneficiaryFinanceModel::fromMap(list.at(1));
    EXPECT_EQ(expense.storageLocationId, QString("S-2"));
    EXPECT_FALSE(expense.amount.isInteger());
    const Json written = expense.toMap();
    // The list fixes both the names and the order of the keys. The lowercase storagelocationid is
    // the only spelling of the location written.
    EXPECT_EQ(keysOf(written), (std::vector<std::string>{"beneficiaryFinanceId", "date", "amount", "type", "category",
                                                         "description", "reference", "storagelocationid",
                                                         "storageLocationName"}));
    EXPECT_EQ(written["storagelocationid"], Json("S-2"));
    EXPECT_TRUE(written["category"].is_null());
    EXPECT_EQ(BeneficiaryFinanceModel::fromMap(written), expense);
    EXPECT_EQ(expense.toString(),
              QStringLiteral("BeneficiaryFinanceModel(beneficiaryFinanceId: F-2, date: 2024-03-01T18:00:00, "
                             "amount: 1500.5, type: depense, category: null, description: null, reference: null, "
                             "storageLocationId: S-2, storageLocationName: null)"));
}

TEST(BeneficiaryFinanceModel, StorageLocationFallsBackPastNull)
{
    struct Case {
        const char* map;
        std::optional<QString> expected;
    };
    // The lowercase key wins when it holds text: "S-1" is kept over "S-2". A null there counts as
    // absent and lets the other spelling through, and with neither key the field stays empty.
    const Case cases[] = {
        {R"({"storageLocationId": "S-2"})", QString("S-2")},
        {R"({"storagelocationid": null, "storageLocationId": "S-2"})", QString("S-2")},
        {R"({"storagelocationid": "S-1", "storageLocationId": "S-2"})", QString("S-1")},
        {R"({})", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BeneficiaryFinanceModel::fromMap(Json::parse(c.map)).storageLocationId, c.expected) << c.map;
}

TEST(BeneficiaryFinanceModel, OnlyRecetteInAnyCaseIsAnIncome)
{
    // The comparison ignores case but needs the whole word, so "recettes" is not an income, and
    // neither is an empty type.
    const std::pair<const char*, bool> cases[] = {
        {"Recette", true}, {"RECETTE", true}, {"recette", true}, {"depense", false}, {"", false}, {"recettes", false},
    };
    for (const auto& [type, income] : cases) {
        BeneficiaryFinanceModel operation;
        operation.type = QString::fromUtf8(type);
        EXPECT_EQ(operation.isIncome(), income) << type;
    }
}

TEST(BeneficiaryFinanceModel, WrongKindsFailTheRead)
{
    // An amount given as text is refused even when it reads as a number, and a wrong kind under
    // the second location spelling fails too.
    const char* bad[] = {
        R"({"amount": "1500"})",
        R"({"type": 1})",
        R"({"category": 3})",
        R"({"storageLocationId": 7})",
    };
    for (const char* text : bad)
        EXPECT_THROW((void)BeneficiaryFinanceModel::fromMap(Json::parse(text)), rec::TypeError) << text;
}

TEST(BeneficiaryFinanceSummary, KeepsNumberKindsAndDefaultsToZero)
{
    const Json source = Json::parse(R"({"totalRecettes": 25000, "totalDepenses": 1500.5, "balance": 23499.5})");
    expectSameJson(BeneficiaryFinanceSummary::fromMap(source).toMap(), source);
    // Missing totals become 0, not null, but a total present as the text "0" still throws: the
    // default covers absence, not a wrong kind.
    expectSameJson(BeneficiaryFinanceSummary::fromMap(Json::object()).toMap(),
                   Json::parse(R"({"totalRecettes": 0, "totalDepenses": 0, "balance": 0})"));
    EXPECT_THROW((void)BeneficiaryFinanceSummary::fromMap(Json::parse(R"({"balance": "0"})")), rec::TypeError);
}
