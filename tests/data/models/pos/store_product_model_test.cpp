/*
 * Pins down how a catalogue product is read from JSON, written back, compared, printed and cached
 * as text. Small helpers parse literals and load a fixture, and most cases go through fromMap and
 * check either the fields or the map that toMap writes. Some keys accept several shapes and kinds
 * while others reject anything unexpected with a TypeError, and the tables fix which is which. The
 * last part compares the one-pass cache scan with the reader that builds the whole tree, by
 * reducing both results to comparable strings.
 */
#include "app/data/models/pos/store_product_model.h"

#include "app/data/models/record_cache.h"
#include "app/data/models/record_stream.h"
#include "app/utils/parallel_parts.h"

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
    return rec::parse(readFixture("pos/product.json"));
}

// Puts the number's kind in front of its text, so a table can tell 300 from 300.0 ("int 300"
// against "real 300.0") and a missing amount from zero.
std::string describe(const std::optional<rec::Number>& n)
{
    if (!n)
        return "absent";
    return (n->isInteger() ? "int " : "real ") + n->toString().toStdString();
}

} // namespace

// The fixture has to list its keys in the order toMap writes them, because the written text is
// compared as a whole and not key by key.
TEST(ProductModel, RoundTripsTheCatalogueProductKeyForKey)
{
    const ProductModel product = ProductModel::fromMap(fixture());
    EXPECT_EQ(product.productId, QString("P-100"));
    ASSERT_TRUE(product.variant.has_value());
    ASSERT_EQ(product.variant->size(), 2u);
    EXPECT_EQ(product.variant->at(0).values, QStringList({"S", "M", "L"}));
    EXPECT_TRUE(product.variant->at(1).values.isEmpty());
    EXPECT_EQ(product.keyFeatures, QStringList({"frais", "local"}));
    EXPECT_TRUE(product.isConsigne);
    EXPECT_TRUE(product.hasVariants);
    EXPECT_EQ(product.toJson(), rec::dump(fixture())) << "same keys, order, values, kinds and embedded variants text";

    // Equality skips several fields, so the maps are compared as well; a field lost on the way
    // through text could otherwise go unnoticed.
    const ProductModel restored = ProductModel::fromJson(product.toJson());
    EXPECT_EQ(restored, product);
    EXPECT_EQ(restored.hashCode(), product.hashCode());
    EXPECT_EQ(restored.toMap(), product.toMap()) << "unit, deposit and link fields survive too";
}

// The list may come bare or under a "Variant" key, and either form may be real JSON or JSON held
// in a string. Input with no such list gives no variants instead of an error.
TEST(ProductModel, VariantsAreReadFromEveryShapeTheyArriveIn)
{
    // The number is the expected count of variants. 0 and -1 differ on purpose: an empty "Variant"
    // list is a list that is present, while an empty string, a 5 or a missing key leaves the
    // optional unset.
    const std::pair<const char*, int> cases[] = {
        // -1: no variants
        {R"({"variants": "{\"Variant\":[{\"type\":\"T\",\"values\":\"S\",\"text\":\"x\"}]}"})", 1},
        {R"({"variants": "[{\"type\":\"T\",\"values\":\"S\",\"text\":\"x\"}]"})", 1},
        {R"({"variants": [{"type":"T","values":"S","text":"x"}, {"type":"U","values":"","text":""}]})", 2},
        {R"({"variants": {"Variant": [{"type":"T","values":"S","text":"x"}]}})", 1},
        {R"({"variants": "{\"Variant\":[]}"})", 0},
        {R"({"variants": ""})", -1},
        {R"({"variants": "not json"})", -1},
        {R"({"variants": "{\"other\":[]}"})", -1},
        {R"({"variants": "{\"Variant\":\"x\"}"})", -1},
        {R"({"variants": 5})", -1},
        {R"({"variants": null})", -1},
        {R"({})", -1},
    };
    for (const auto& [input, count] : cases) {
        const ProductModel product = ProductModel::fromMap(j(input));
        EXPECT_EQ(product.variant ? int(product.variant->size()) : -1, count) << input;
        // Whatever shape came in, the output has one form: null without variants, otherwise a
        // string. An empty list is therefore still written as text.
        const Json written = product.toMap()["variants"];
        if (count < 0) {
            EXPECT_TRUE(written.is_null()) << input;
        } else {
            ASSERT_TRUE(written.is_string()) << input;
            // Reading the written text again must give the same optional, so an empty list may not
            // come back as none.
            EXPECT_EQ(ProductModel::fromMap(product.toMap()).variant, product.variant) << input;
        }
    }
}

// Text is split at commas and the gaps are kept: "a,b,,c" gives four entries, the third empty. An
// empty string gives no entries, not one empty entry. Array elements are turned into text, so [1,
// 2] is written as "1,2", and a value that is neither text nor array counts as no features.
TEST(ProductModel, KeyFeaturesComeFromTextOrArrayAndAreWrittenAsOneText)
{
    struct Case {
        const char* input;
        QStringList features;
        const char* written;
    };
    const Case cases[] = {
        {R"({"keyFeatures": "a,b,,c"})", {"a", "b", "", "c"}, "a,b,,c"},
        {R"({"keyFeatures": [1, 2]})", {"1", "2"}, "1,2"},
        {R"({"keyFeatures": ""})", {}, ""},
        {R"({"keyFeatures": 5})", {}, ""},
        {R"({})", {}, ""},
    };
    for (const Case& c : cases) {
        const ProductModel product = ProductModel::fromMap(j(c.input));
        EXPECT_EQ(product.keyFeatures, c.features) << c.input;
        EXPECT_EQ(product.toMap()["keyFeatures"], Json(c.written)) << c.input;
    }
}

// These keys are looked up under two spellings, the capitalised one first, and a null there lets
// the second spelling speak. Flags given as text are trimmed and matched without regard to case,
// and what is not recognised, such as "yes" or [1], reads as false.
TEST(ProductModel, LenientDepositAndLinkFieldsReadTextAndRefuseWhatIsNoAmount)
{
    struct Case {
        const char* input;
        bool isConsigne;
        std::string consigneAmount;
        std::optional<QString> containerProductId;
    };
    // In the last two rows an empty ContainerProductId ends the lookup and means no container,
    // hiding "P-9" under the other spelling, while a null one lets "P-9" through.
    const Case cases[] = {
        {R"({"IsConsigne": "1", "ConsigneAmount": "250"})", true, "int 250", std::nullopt},
        {R"({"isConsigne": " True ", "consigneAmount": " 12.5 "})", true, "real 12.5", std::nullopt},
        {R"({"IsConsigne": null, "isConsigne": true, "ConsigneAmount": 300.0})", true, "real 300.0", std::nullopt},
        {R"({"IsConsigne": "yes"})", false, "absent", std::nullopt},
        {R"({"IsConsigne": [1]})", false, "absent", std::nullopt},
        {R"({"containerProductId": 17})", false, "absent", QString("17")},
        {R"({"ContainerProductId": "", "containerProductId": "P-9"})", false, "absent", std::nullopt},
        {R"({"ContainerProductId": null, "containerProductId": "P-9"})", false, "absent", QString("P-9")},
    };
    for (const Case& c : cases) {
        const ProductModel product = ProductModel::fromMap(j(c.input));
        EXPECT_EQ(product.isConsigne, c.isConsigne) << c.input;
        // Comparing kind and value together shows that "250" becomes an integer, while 300.0 stays
        // a real although it has no fraction.
        EXPECT_EQ(describe(product.consigneAmount), c.consigneAmount) << c.input;
        EXPECT_EQ(product.containerProductId, c.containerProductId) << c.input;
    }
    // A deposit goes into the cart line: one that is no amount fails the read (the catalogue's
    // reply is then not whole, and its saved copy stays).
    for (const char* input : {R"({"ConsigneAmount": "abc"})", R"({"ConsigneAmount": true})", R"({"ContainerConsigneAmount": 1e-9})",
                              R"({"containerConsigneAmount": -250})"})
        EXPECT_THROW((void)ProductModel::fromMap(j(input)), rec::TypeError) << input;
}

// An empty object is a valid product. Flags such as hasVariants default to false, but isSellable
// defaults to true, so a product that says nothing about it can be sold.
TEST(ProductModel, MissingKeysGiveDefaultsAndEveryKeyIsStillWritten)
{
    const ProductModel product = ProductModel::fromMap(Json::object());
    EXPECT_TRUE(product.isSellable);
    EXPECT_FALSE(product.description.has_value());
    EXPECT_FALSE(product.containerProductName.has_value());
    EXPECT_FALSE(product.beneficiaryUnitId.has_value());
    const Json written = product.toMap();
    // The count changes as soon as a key is added to or dropped from the written form, so update
    // it together with toMap.
    EXPECT_EQ(written.size(), 40u);
    EXPECT_EQ(written["name"], Json(""));
    EXPECT_TRUE(written["description"].is_null());
    EXPECT_EQ(written["sellingprice"], Json(0));
    EXPECT_EQ(written["isSellable"], Json(true));
    EXPECT_TRUE(written["ParentProductId"].is_null());
    EXPECT_EQ(written["HasVariants"], Json(false));
    // Unlike productid, which must be text, this id also accepts a number and keeps it as text.
    EXPECT_EQ(ProductModel::fromMap(j(R"({"beneficiaryUnitId": 7})")).beneficiaryUnitId, QString("7"));
}

TEST(ProductModel, RepairsTextReadAsLatin1AndLeavesCleanTextAlone)
{
    // In UTF-8 "é" is the two bytes C3 A9. Read one byte at a time as Latin-1 they show as "Ã©",
    // which is the damage the reader has to undo.
    const QString broken = latin1ReadingOfUtf8(QStringLiteral("Café crème"));
    Json map = Json::object();
    map["name"] = rec::toStd(broken);
    map["description"] = rec::toStd(broken);
    map["ContainerProductName"] = rec::toStd(broken);
    // This text is already right and must come through unchanged, accent included; a repair
    // applied blindly would damage it.
    map["discountLabel"] = "Prix cassé";
    const ProductModel product = ProductModel::fromMap(map);
    EXPECT_EQ(product.name, QStringLiteral("Café crème"));
    EXPECT_EQ(product.description, QStringLiteral("Café crème"));
    EXPECT_EQ(product.containerProductName, QStringLiteral("Café crème"));
    EXPECT_EQ(product.discountLabel, QStringLiteral("Prix cassé"));
    EXPECT_EQ(ProductModel::fromMap(j(R"({"reference": 6111234})")).reference, QString("6111234"));
}

// The strict side of the reader: for these keys the text "true" is no flag, 1 is no flag and
// "1500" is no price. Compare the deposit keys, which accept such text.
TEST(ProductModel, WrongKindsFailTheRead)
{
    // The two variants rows show where leniency ends. Once a list has been found, its elements
    // must be proper variants: [1] fails, and so does one without "values", whereas text that is
    // no JSON at all just means no variants.
    const char* bad[] = {
        R"({"productid": 100})",
        R"({"storagelocationid": 1})",
        R"({"imageUrl": false})",
        R"({"isservice": "true"})",
        R"({"isSellable": 1})",
        R"({"sellingprice": "1500"})",
        R"({"townId": "3"})",
        R"({"variants": "[1]"})",
        R"({"variants": [{"type": "T", "text": "x"}]})",
    };
    for (const char* text : bad)
        EXPECT_THROW((void)ProductModel::fromMap(j(text)), rec::TypeError) << text;
    // Text that parses but is not an object is reported as a FormatError, not as the TypeError
    // used for a value of the wrong kind.
    EXPECT_THROW((void)ProductModel::fromJson(QStringLiteral("[1]")), rec::FormatError);
}

// Two products that differ only in these fields count as equal. Code that must notice a changed
// deposit has to compare toMap instead of relying on ==.
TEST(ProductModel, EqualityLeavesOutUnitDepositAndLinkFields)
{
    const ProductModel product = ProductModel::fromMap(fixture());
    ProductModel deposit = product;
    deposit.isConsigne = false;
    deposit.consigneAmount.reset();
    deposit.beneficiaryUnitId = QStringLiteral("8");
    deposit.hasVariants = false;
    EXPECT_EQ(deposit, product);
    // Equal products must hash alike, so a field left out of the comparison has to stay out of the
    // hash too.
    EXPECT_EQ(deposit.hashCode(), product.hashCode());

    const ProductModel unsellable = product.copyWith({.isSellable = false});
    EXPECT_FALSE(unsellable.isSellable);
    EXPECT_NE(unsellable, product);
    // An empty change keeps the false set just before. A field that is not given must be told
    // apart from one given as false, and must not fall back to the default of true.
    EXPECT_EQ(unsellable.copyWith({}), unsellable);
    ProductModel renamed = product;
    // Comparison reaches into the variants. The copy also owns its list, otherwise this edit would
    // change both products and they would still be equal.
    renamed.variant->at(1).text = QStringLiteral("Avec");
    EXPECT_NE(renamed, product);
}

// The label printed for a variant is not the name of its class. The exact spelling is part of the
// expected text, so renaming the class should not alter it.
TEST(ProductModel, TextFormListsItsLabelsUpToTheDecimalFlag)
{
    const QString text = ProductModel::fromMap(fixture()).toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("ProductModel(reference: 6111234567890, name: Jus de bissap, description: ")));
    EXPECT_TRUE(text.contains(QStringLiteral("variant: [ProducCategoryVariantModel(type: Taille, values: [S, M, L], text: Choisir), ")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("beneficiaryUnitValue: Bouteille, isDecimal: false)")));
}

// Here the three keys are required and must be text: null is refused too, although a null key of a
// product merely gives its default. Splitting does not trim, so " S,M" keeps the leading space of
// its first value.
TEST(VariantModel, ValuesTravelAsOneTextAndRequiredKeysMustBeText)
{
    const VariantModel none = VariantModel::fromMap(j(R"({"type": "T", "values": "", "text": "x"})"));
    EXPECT_TRUE(none.values.isEmpty());
    EXPECT_EQ(none.toJson(), R"({"type":"T","values":"","text":"x"})");
    EXPECT_EQ(VariantModel::fromMap(j(R"({"type": "T", "values": " S,M", "text": ""})")).values, QStringList({" S", "M"}));

    const char* bad[] = {
        R"({"values": "S", "text": "x"})",
        R"({"type": "T", "values": null, "text": "x"})",
        R"({"type": "T", "values": ["S"], "text": "x"})",
        R"({"type": "T", "values": "S", "text": 1})",
    };
    for (const char* text : bad)
        EXPECT_THROW((void)VariantModel::fromMap(j(text)), rec::TypeError) << text;
}

// The cache is a JSON array whose elements are strings, each holding a product's complete JSON.
// The products are thus encoded twice, and unescaping one element must give exactly what toJson
// returned.
TEST(ProductModel, OfflineCacheHoldsTheProductsTextsAndReadsThemBack)
{
    const ProductModel product = ProductModel::fromMap(fixture());
    const ProductModel plain = ProductModel::fromMap(j(R"({"productid": "P-2", "name": "Eau"})"));
    const QString cache = ProductModel::toCacheText({product, plain});
    const Json array = rec::parse(cache);
    ASSERT_TRUE(array.is_array());
    ASSERT_TRUE(array[0].is_string()) << "each element is the product's own JSON text";
    EXPECT_EQ(rec::fromStd(array[0].get<std::string>()), product.toJson());

    const std::vector<ProductModel> restored = ProductModel::fromCacheText(cache);
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(restored[0].toMap(), product.toMap());
    EXPECT_EQ(restored[0].imageUrl, product.imageUrl);
    EXPECT_TRUE(restored[0].hasVariants);
    EXPECT_EQ(restored[1], plain);
    EXPECT_TRUE(ProductModel::fromCacheText(QStringLiteral("[]")).empty());

    // An element that is a real object is a TypeError, while broken text or a top level that is no
    // array is a FormatError.
    EXPECT_THROW((void)ProductModel::fromCacheText(QStringLiteral(R"([{"productid": "P-1"}])")), rec::TypeError)
        << "objects instead of texts";
    EXPECT_THROW((void)ProductModel::fromCacheText(QStringLiteral("{broken")), rec::FormatError);
    EXPECT_THROW((void)ProductModel::fromCacheText(QStringLiteral(R"({"a": 1})")), rec::FormatError);
}

namespace {

// Everything a read gives: each product's written form, text form and lists, or the error.
template <typename Read>
std::string outcomeOf(const Read& read)
{
    // The read runs inside the try, so a failure becomes a string as well. One comparison then
    // covers products, kind of error and message.
    try {
        std::string out;
        for (const ProductModel& product : read()) {
            // The features are added once more with a separator that does not occur in the test
            // data. The written form joins them with commas, so {"a,b"} and {"a", "b"} would look
            // the same there.
            out += rec::dump(product.toMap()).toStdString() + "\n" + product.toString().toStdString() + "\n"
                   + product.keyFeatures.join(QChar(0x1F)).toStdString() + "\n";
        }
        return out;
    } catch (const rec::TypeError& error) {
        return std::string("TypeError: ") + error.what();
    } catch (const rec::FormatError& error) {
        return std::string("FormatError: ") + error.what();
    }
}

// A cache text of the given product texts (each a JSON object's text).
QString cacheOf(std::initializer_list<std::string> products)
{
    // Each text is pushed as a string, not parsed, so dumping escapes it: cacheOf({"{}"}) gives
    // ["{}"] and not [{}].
    Json array = Json::array();
    for (const std::string& product : products)
        array.push_back(product);
    return rec::dump(array);
}

} // namespace

// The cache is read in one pass; the products, and the error for a cache that cannot be read,
// are those of the reader of the whole tree.
TEST(ProductModel, CacheReadInOnePassGivesWhatTheTreeReaderGives)
{
    const std::string full = rec::dump(fixture()).toStdString();
    // Spliced unescaped into JSON literals below, which works because the misread text contains no
    // quote and no backslash.
    const std::string moji = rec::toStd(latin1ReadingOfUtf8(QStringLiteral("Café crème")));
    const QString whole = cacheOf({full, R"({"productid": "P-2", "name": "Eau"})"});
    struct Case {
        const char* name;
        QString text;
        bool scanned; // read in one pass, not left to the tree reader
    };
    // The limits are chosen closely: 18446744073709551615 is the largest unsigned 64-bit integer
    // and is scanned, one more is left to the tree reader. In the last row the first text ends in
    // an escaped quote and a comma, so its raw characters contain the same "," sequence that
    // separates two texts. Cutting there would split inside a string.
    const Case cases[] = {
        {"the fixture and a plain product", whole, true},
        {"no product", QStringLiteral(" [ ] "), true},
        {"every key missing", cacheOf({"{}"}), true},
        {"every key null", cacheOf({R"({"reference":null,"name":null,"description":null,"productid":null,"isservice":null,
            "loyalitypoint":null,"sellingprice":null,"coastPrice":null,"quantity":null,"code":null,"townId":null,
            "variants":null,"keyFeatures":null,"isSellable":null,"minimumPrice":null,"beneficiaryUnitId":null,
            "IsConsigne":null,"isConsigne":null,"ConsigneAmount":null,"ContainerProductId":null,"HasVariants":null})"}), true},
        {"lenient numbers and flags as text", cacheOf({R"({"IsConsigne":"1","ConsigneAmount":" 12.5 ","containerConsigneAmount":"7",
            "HasVariants":"true","hasVariants":false,"beneficiaryUnitId":17,"ParentProductId":"","parentProductId":"P-1"})"}), true},
        {"variants in every shape", cacheOf({R"({"variants":"{\"Variant\":[{\"type\":\"T\",\"values\":\"S,M\",\"text\":\"x\"}]}"})",
            R"({"variants":[{"type":"T","values":"","text":""}]})", R"({"variants":{"Variant":[{"type":"U","values":"L","text":"y"}]}})",
            R"({"variants":"not json"})", R"({"keyFeatures":[1,"a",null,{"b":[2]}]})", R"({"keyFeatures":"a,,b"})"}), true},
        {"unicode escapes and text read as Latin-1", cacheOf({R"({"name":"\u00e9t\u00e9 \ud83c\udf4a","reference":"\u0000x"})",
            R"({"name":")" + moji + R"(","description":")" + moji + R"(","discountLabel":"Prix cass\u00e9"})"}), true},
        {"a key given twice keeps its last value", cacheOf({R"({"name":"first","sellingprice":1,"name":"last","sellingprice":2.5})"}), true},
        {"keys the reader does not know, nested deep", cacheOf({R"({"extra":{"a":[[[{"b":null}]]],"c":"\"x\""},"name":"N","more":[1e5,-2]})"}), true},
        {"large numbers", cacheOf({R"({"sellingprice":18446744073709551615,"quantity":-9223372036854775808,"coastPrice":1.7976931348623157e308,"townId":1e-300})"}), true},
        {"pictures given as objects", cacheOf({R"({"file":{"url":"https://img.example.test/p.png"}})"}), true},
        {"a price given as text", cacheOf({full, R"({"sellingprice":"1500"})"}), true},
        {"a flag given as a number", cacheOf({R"({"isSellable":1})"}), true},
        {"an unsigned integer beyond 64 bits", cacheOf({R"({"sellingprice":18446744073709551616})"}), false},
        {"a number too large for a real", cacheOf({R"({"sellingprice":1e400})"}), false},
        {"a product text that is not an object", cacheOf({"[1]"}), false},
        {"a product text that is not JSON", cacheOf({R"({"name": )"}), false},
        {"products as objects instead of texts", QStringLiteral(R"([{"productid": "P-1"}])"), false},
        {"an object instead of a list", QStringLiteral(R"({"a": 1})"), false},
        {"the text cut short", whole.left(whole.size() / 2), false},
        {"the text cut just before its end", whole.chopped(1), false},
        {"something after the list", whole + QStringLiteral(" []"), false},
        {"empty", QString(), false},
        {"white space between the texts", QStringLiteral(R"( [ "{}" ,"{\"name\":\"a\"}" , "{}" ] )"), true},
        {"a text holding the mark between texts", QStringLiteral(R"(["{}\",","{}"])"), false},
    };
    for (const Case& c : cases) {
        // The tree reader supplies the expected outcome, so no row spells out its products or its
        // error message.
        const std::string tree = outcomeOf([&] { return rec::decodeTextArray<ProductModel>(c.text); });
        EXPECT_EQ(outcomeOf([&] { return ProductModel::fromCacheText(c.text); }), tree) << c.name;
        EXPECT_EQ(outcomeOf([&] { return ProductModel::fromCacheText(c.text.toUtf8()); }), tree) << c.name;
        // The scan receives only a view of these bytes, so they are kept in a variable that
        // outlives both calls.
        const QByteArray utf8 = c.text.toUtf8();
        // The number of parts must not affect the outcome. Four is more than the products many
        // rows hold, so having fewer products than parts is covered as well.
        for (const size_t parts : {1, 4}) {
            const auto scanned = rec::scanTextArray<ProductModel>(std::string_view(utf8.constData(), size_t(utf8.size())),
                                                                  parts, runInParts);
            // A scan that gives nothing leaves the text to the tree reader. Rows marked as scanned
            // still expect nothing when a product is faulty, such as a price given as text, since
            // the error then comes from the tree reader. The test looks for "Error: " in the
            // outcome, so no product in the table may contain those characters.
            EXPECT_EQ(scanned.has_value(), c.scanned && tree.find("Error: ") == std::string::npos) << c.name << ", " << parts;
            if (scanned) {
                EXPECT_EQ(outcomeOf([&] { return *scanned; }), tree) << c.name << ", " << parts;
            }
        }
    }
}
