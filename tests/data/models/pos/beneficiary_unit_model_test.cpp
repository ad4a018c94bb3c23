/*
 * Reads units of measure, one at a time or as a list, and checks that the id alone decides
 * equality. Text fields accept other JSON kinds and convert them, whereas the decimal flag must be
 * a real boolean. The list reader is lenient and returns fewer or no units where the single read
 * would throw.
 */
#include "app/data/models/pos/beneficiary_unit_model.h"

#include <gtest/gtest.h>

using rec::Json;

TEST(BeneficiaryUnitModel, ReadsAnyValueAsTextAndIsIdentifiedByItsId)
{
    const BeneficiaryUnitModel unit = BeneficiaryUnitModel::fromMap(Json::parse(R"({"id": 7, "code": true, "value": "Litre", "isDecimal": true})"));
    EXPECT_EQ(unit.id, QString("7"));
    EXPECT_EQ(unit.code, QString("true"));
    EXPECT_EQ(unit.toJson(), R"({"id":"7","code":"true","value":"Litre","isDecimal":true})");
    EXPECT_EQ(BeneficiaryUnitModel::fromMap(unit.toMap()).toMap(), unit.toMap());

    // Same id but a different value and flag: the units are equal and must hash alike.
    const BeneficiaryUnitModel sameId = BeneficiaryUnitModel::fromMap(Json::parse(R"({"id": "7", "value": "Kilo"})"));
    EXPECT_EQ(sameId, unit);
    EXPECT_EQ(sameId.hashCode(), unit.hashCode());
    EXPECT_NE(BeneficiaryUnitModel::fromMap(Json::parse(R"({"id": "8", "value": "Litre", "isDecimal": true})")), unit);

    const BeneficiaryUnitModel empty = BeneficiaryUnitModel::fromMap(Json::object());
    EXPECT_EQ(empty.toString(), QStringLiteral("BeneficiaryUnitModel(id: , code: , value: , isDecimal: false)"));
    EXPECT_THROW((void)BeneficiaryUnitModel::fromMap(Json::parse(R"({"isDecimal": "true"})")), rec::TypeError);
}

TEST(BeneficiaryUnitModel, UnitListSkipsNonObjectsAndNeedsAnArray)
{
    // The 5 and "x" are skipped, so the second unit comes from the fourth entry.
    const auto units = BeneficiaryUnitModel::listFromReply(Json::parse(R"([{"id": "1"}, 5, "x", {"id": "2"}])"));
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[1].id, QString("2"));
    // An array wrapped in a data object is not unwrapped; it gives an empty list.
    EXPECT_TRUE(BeneficiaryUnitModel::listFromReply(Json::parse(R"({"data": [{"id": "1"}]})")).empty());
    EXPECT_TRUE(BeneficiaryUnitModel::listFromReply(Json()).empty());
}
