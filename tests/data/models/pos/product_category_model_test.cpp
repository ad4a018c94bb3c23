/*
 * Checks the product category tree and the request that creates a category. A category holds its
 * children as full categories, so reading, writing, comparing and failing all have to work through
 * the nested levels. The tests send a three-level fixture through the map form, the JSON text and
 * the offline cache, then look at defaults, accent repair and wrong kinds on small inputs. Reading
 * needs the category code and supplies defaults for other missing keys.
 */
#include "app/data/models/pos/product_category_model.h"

#include "support/fixtures.h"
#include "support/mojibake.h"

#include <gtest/gtest.h>

using rec::Json;

namespace {

Json j(const char* text)
{
    return Json::parse(text);
}

Json fixture()
{
    return rec::parse(readFixture("pos/category_tree.json"));
}

// The codes of a tree, depth first, with their depth: "BOISSONS/0 JUS/1 ...".
QString shape(const ProductCategoryModel& category, int depth = 0)
{
    // Writes the category's own code first and then calls itself for each child one level deeper,
    // so a single text shows both order and nesting.
    QString out = category.categoryCode + QLatin1Char('/') + QString::number(depth);
    for (const ProductCategoryModel& child : category.childProductCategories)
        out += QLatin1Char(' ') + shape(child, depth + 1);
    return out;
}

} // namespace

TEST(ProductCategoryModel, RoundTripsAThreeLevelTreeWithItsOrderAndNesting)
{
    const ProductCategoryModel tree = ProductCategoryModel::fromMap(fixture());
    EXPECT_EQ(shape(tree), QStringLiteral("BOISSONS/0 JUS/1 JUS-LOCAL/2 EAUX/1"));
    EXPECT_EQ(tree.promoRate, 10.5);
    EXPECT_EQ(tree.childProductCategories[0].description, QStringLiteral("Jus frais"));
    // Comparing the texts also catches a changed key order or number form, which comparing the
    // values might let through.
    EXPECT_EQ(tree.toJson(), rec::dump(fixture())) << "same keys, order and values at every level";

    const ProductCategoryModel restored = ProductCategoryModel::fromJson(tree.toJson());
    EXPECT_EQ(restored, tree);
    EXPECT_EQ(restored.hashCode(), tree.hashCode());

    ProductCategoryModel changedDeepDown = tree;
    // The change is made two levels down, to JUS-LOCAL, so the trees differ only if the equality
    // descends through JUS.
    changedDeepDown.childProductCategories[0].childProductCategories[0].isActive = true;
    EXPECT_NE(changedDeepDown, tree) << "children compare category by category, to any depth";
}

TEST(ProductCategoryModel, PromoRateTakesAnyNumberAndIsWrittenAsAReal)
{
    struct Case {
        const char* input;
        std::optional<double> rate;
        const char* written;
    };
    // A missing rate and a null rate both read as no value and are written as null, not as 0. The
    // whole number 10 is written as 10.0.
    const Case cases[] = {
        {R"({"productcategorycode": "C", "promoRate": 10.5})", 10.5, "10.5"},
        {R"({"productcategorycode": "C", "promoRate": 10})", 10.0, "10.0"},
        {R"({"productcategorycode": "C", "promoRate": null})", std::nullopt, "null"},
        {R"({"productcategorycode": "C"})", std::nullopt, "null"},
    };
    for (const Case& c : cases) {
        const ProductCategoryModel category = ProductCategoryModel::fromMap(j(c.input));
        EXPECT_EQ(category.promoRate, c.rate) << c.input;
        EXPECT_EQ(category.toMap()["promoRate"].dump(), c.written) << c.input;
    }
}

TEST(ProductCategoryModel, MissingKeysGiveDefaultsAndEveryKeyIsStillWritten)
{
    const ProductCategoryModel category = ProductCategoryModel::fromMap(j(R"({"productcategorycode": "C"})"));
    EXPECT_EQ(category.name, QString());
    EXPECT_FALSE(category.description.has_value());
    EXPECT_TRUE(category.childProductCategories.empty());
    const Json written = category.toMap();
    // One key was read and 18 are written. The missing name becomes empty text, while the missing
    // description and istop become null and the children an empty array.
    EXPECT_EQ(written.size(), 18u);
    EXPECT_EQ(written["name"], Json(""));
    EXPECT_TRUE(written["description"].is_null());
    EXPECT_TRUE(written["istop"].is_null());
    EXPECT_EQ(written["childProductCategories"], Json::array());
}

TEST(ProductCategoryModel, RepairsNamesReadAsLatin1AndKeepsCleanText)
{
    // The description is already correct and must pass through the repair unchanged; the name and
    // the parent's name are garbled below.
    Json map = j(R"({"productcategorycode": "C", "description": "Thé à la menthe"})");
    map["name"] = rec::toStd(latin1ReadingOfUtf8(QStringLiteral("Café crème")));
    map["productcategoryparentName"] = rec::toStd(latin1ReadingOfUtf8(QStringLiteral("Épicerie fine")));
    const ProductCategoryModel category = ProductCategoryModel::fromMap(map);
    EXPECT_EQ(category.name, QStringLiteral("Café crème"));
    EXPECT_EQ(category.parentName, QStringLiteral("Épicerie fine"));
    EXPECT_EQ(category.description, QStringLiteral("Thé à la menthe"));
}

TEST(ProductCategoryModel, WrongKindsAnywhereInTheTreeFailTheRead)
{
    // The code is the one key whose absence fails the read. Flags take neither texts nor numbers,
    // the rate takes no numeric text, and the last case hides its fault in a grandchild to show
    // that errors rise from any level shown here.
    const char* bad[] = {
        R"({})",
        R"({"productcategorycode": null})",
        R"({"productcategorycode": 12})",
        R"({"productcategorycode": "C", "image": 1})",
        R"({"productcategorycode": "C", "istop": "true"})",
        R"({"productcategorycode": "C", "isOnPromo": 1})",
        R"({"productcategorycode": "C", "promoRate": "10"})",
        R"({"productcategorycode": "C", "childProductCategories": {}})",
        R"({"productcategorycode": "C", "childProductCategories": ["D"]})",
        R"({"productcategorycode": "C", "childProductCategories": [{"productcategorycode": "D",
            "childProductCategories": [{"productcategorycode": "E", "isActive": "yes"}]}]})",
    };
    for (const char* text : bad)
        EXPECT_THROW((void)ProductCategoryModel::fromMap(j(text)), rec::TypeError) << text;
    // Valid JSON, but a text instead of an object at the top, so it is a format error and not a
    // type error.
    EXPECT_THROW((void)ProductCategoryModel::fromJson(QStringLiteral("\"C\"")), rec::FormatError);
}

TEST(ProductCategoryModel, OfflineCacheHoldsTheTopCategoriesTextsAndReadsThemBackEqual)
{
    const ProductCategoryModel tree = ProductCategoryModel::fromMap(fixture());
    const ProductCategoryModel single = ProductCategoryModel::fromMap(j(R"({"productcategorycode": "X", "promoRate": 5})"));
    const QString cache = ProductCategoryModel::toCacheText({tree, single});
    // The cache is an array of texts, each holding the JSON of one top category with its children
    // inside. Reading it back therefore parses twice: first the array, then each text.
    ASSERT_TRUE(rec::parse(cache)[0].is_string());
    const std::vector<ProductCategoryModel> restored = ProductCategoryModel::fromCacheText(cache);
    ASSERT_EQ(restored.size(), 2u);
    // The equality covers the children, so the nested levels must have survived the second parse
    // as well.
    EXPECT_EQ(restored[0], tree);
    EXPECT_EQ(restored[1], single);
    EXPECT_EQ(ProductCategoryModel::toCacheText({}), QStringLiteral("[]"));
    // The outer array is fine; the fault is in the inner object, which has no code and fails when
    // its text is read.
    EXPECT_THROW((void)ProductCategoryModel::fromCacheText(QStringLiteral(R"(["{\"name\": \"no code\"}"])")), rec::TypeError);
}

TEST(ProductCategoryModel, TextFormFollowsItsLabelOrder)
{
    const ProductCategoryModel leaf = ProductCategoryModel::fromMap(
        j(R"({"productcategorycode": "C", "name": "Jus", "promoRate": 2})"));
    // The labels differ from the map keys in places: the code is printed as categoryCode though it
    // is read from productcategorycode. Absent values print as null and the rate 2 as 2.0.
    EXPECT_EQ(leaf.toString(),
              QStringLiteral("ProductCategoryModel(categoryCode: C, parentName: null, productcategoryparentcode: null, "
                             "createdby: null, creationdate: null, updatedby: null, updatedate: null, beneficiaryId: null, "
                             "istop: null, isActive: null, image: null, isOnPromo: null, promoRate: 2.0, "
                             "promoDateEnd: null, promoDateStart: null, name: Jus, description: null, "
                             "childProductCategories: [])"));
}

TEST(CreateCategoryModel, WritesSevenKeysWithNullsForWhatIsAbsent)
{
    // The description is set but empty and is written as "", while the parent and the image are
    // not set and are written as null. The keys start with capitals, unlike those the category
    // itself is read from.
    const CreateCategoryModel created{.productcategorycode = QStringLiteral("JUS"),
                                      .name = QStringLiteral("Jus"),
                                      .description = QString(),
                                      .istop = true,
                                      .isActive = true};
    EXPECT_EQ(created.toJson(), R"({"Productcategorycode":"JUS","Name":"Jus","Description":"","Istop":true,)"
                                R"("IsActive":true,"Productcategoryparentcode":null,"Image":null})");
    CreateCategoryModel withParent = created;
    withParent.parentCategoryCode = QStringLiteral("BOISSONS");
    // The parent alone makes the two requests unequal, so it takes part in the equality.
    EXPECT_NE(withParent, created);
    EXPECT_EQ(withParent, withParent);
    EXPECT_EQ(created.toString(), QStringLiteral("CreateCategoryModel(Productcategorycode: JUS, Name: Jus, Description: , "
                                                 "Istop: true, IsActive: true, parentCategoryCode: null, Image: null)"));
}
