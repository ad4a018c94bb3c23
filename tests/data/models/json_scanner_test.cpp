#include "app/data/models/json_scanner.h"

#include "support/fixtures.h"
#include "support/json_cases.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using rec::Json;

namespace {

// The same tree, kind for kind: an unsigned integer is not an integer nor a real here, though
// nlohmann's == says they are equal.
bool sameTree(const Json& a, const Json& b)
{
    if (a.type() != b.type())
        return false;
    if (a.is_object()) {
        if (a.size() != b.size())
            return false;
        for (auto i = a.begin(), k = b.begin(); i != a.end(); ++i, ++k)
            if (i.key() != k.key() || !sameTree(i.value(), k.value()))
                return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!sameTree(a[i], b[i]))
                return false;
        return true;
    }
    if (a.is_number_float())
        return std::signbit(a.get<double>()) == std::signbit(b.get<double>()) && a == b;
    return a == b;
}

// The whole text scanned as one value; none when the scanner leaves it to rec::parse.
std::optional<Json> scanned(const std::string& text)
{
    rec::JsonScanner scan(text);
    Json value;
    if (!scan.readValue(value) || !scan.atEnd())
        return std::nullopt;
    return value;
}

std::optional<Json> parsed(const std::string& text)
{
    try {
        return rec::parse(QByteArray::fromStdString(text));
    } catch (const rec::FormatError&) {
        return std::nullopt;
    }
}

// What the scanner reads it reads as the parser does; the rest it leaves to the parser.
void expectNeverReadOtherwise(const std::string& text)
{
    const std::optional<Json> scan = scanned(text);
    if (!scan)
        return;
    const std::optional<Json> parse = parsed(text);
    ASSERT_TRUE(parse.has_value()) << "scanned what the parser refuses: " << text;
    EXPECT_TRUE(sameTree(*scan, *parse)) << text << "\nscanned " << scan->dump() << "\nparsed  " << parse->dump();
}

std::string nested(int depth)
{
    return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
}

} // namespace

TEST(JsonScanner, ReadsWhatTheParserReadsToTheSameTree)
{
    const std::string texts[] = {
        R"({"a": 1, "b": -1, "c": 1.5, "d": -0, "e": -0.0, "f": 1e2, "g": 1E-2, "h": 0.1e+3})",
        R"([18446744073709551615, -9223372036854775808, 9223372036854775807, 0, 123456789012])",
        R"(["\"\\\/\b\f\n\r\t", "\u00e9\u20AC\ud83d\ude00", "\u0000x", "é€😀", ""])",
        R"({"same": 1, "other": [true, false, null], "same": {"nested": {"deeper": []}}})",
        R"({"variants": "{\"Variant\":[{\"type\":\"T\"}]}", "keyFeatures": [1, "a", null, {}]})",
        " \t\r\n[ 1 , { } , [ ] , \"x\" ] \n",
        "\"alone\"",
        "true",
        "null",
        "-12.5e-3",
        nested(rec::maxNestingDepth),
        readFixture("pos/product.json").toStdString(),
        readFixture("pos/category_tree.json").toStdString(),
        readFixture("login_reply.json").toStdString(),
    };
    for (const std::string& text : texts) {
        const std::optional<Json> scan = scanned(text);
        ASSERT_TRUE(scan.has_value()) << text;
        ASSERT_TRUE(sameTree(*scan, *parsed(text))) << text << "\nscanned " << scan->dump();
    }
}

TEST(JsonScanner, LeavesToTheParserWhatItRefusesOrReadsDifferently)
{
    const std::string texts[] = {
        // not JSON
        "", " ", "[1,]", "{\"a\" 1}", "{\"a\":1,}", "[1 2]", "01", "1.", ".5", "-", "1e", "+1", "[01]",
        "tru", "nul", "True", "[1]]", "{]", "[\"a\x01\"]", "[\"\\x\"]", "[\"\\u12\"]", "\"open", "[", "{\"a\":",
        "[\"\xC3\"]", "[\"\xC0\xAF\"]", "[\"\xED\xA0\x80\"]", "[\"\xF4\x90\x80\x80\"]", "[\"\xFF\"]", "\xC3\xA9",
        "[\"\\ud800\"]", "[\"\\udc00\"]", "[\"\\ud800\\u0041\"]", "1 2", "{} x", "[1e400]", "[-1e400]",
        // read to the same values by the parser, left to it all the same
        "\xEF\xBB\xBF[1]",            // a byte order mark
        "[18446744073709551616]",     // beyond the unsigned integers: a real for the parser
        "[-9223372036854775809]",     // beyond the signed integers
        "[1e-400]",                   // a real that underflows
        nested(rec::maxNestingDepth + 1),
    };
    for (const std::string& text : texts) {
        EXPECT_FALSE(scanned(text).has_value()) << text;
        expectNeverReadOtherwise(text);
    }
}

// Fixtures and a cache text cut, spliced and with bytes changed at random (the same draws at
// every run): whatever the scanner reads, the parser reads to the same tree.
TEST(JsonScanner, ChangedTextsAreReadAsTheParserReadsThemOrLeftToIt)
{
    const std::string cacheText = R"(["{\"reference\":\"611\",\"name\":\"Caf\u00e9 \\u00e9\",\"townId\":3}",)"
                                  R"( "{\"sellingprice\":1.5e2,\"variants\":\"[]\"}"])";
    const std::vector<std::string> seeds = {
        readFixture("pos/product.json").toStdString(),
        readFixture("pos/category_tree.json").toStdString(),
        readFixture("pos/package_details.json").toStdString(),
        cacheText,
        R"([1, -0, 2.5e-3, 18446744073709551615, "\ud83d\ude00", {"a": [null, true, false]}])",
    };
    const std::string alphabet = "{}[]\",:\\/ 0123456789-+.eEtrufalsn\x01\x7F\xC3\xA9\xED\xF0\xBF";
    std::mt19937 draw(20261216);
    int readByBoth = 0;
    int tried = 0;
    for (const std::string& seed : seeds) {
        for (int round = 0; round < 1500; ++round) {
            const std::string text = changedText(seed, alphabet, draw);
            ++tried;
            expectNeverReadOtherwise(text);
            if (HasFatalFailure())
                return;
            readByBoth += scanned(text).has_value() ? 1 : 0;
        }
    }
    EXPECT_GT(readByBoth, tried / 20) << "the scanner read too few of the changed texts to show anything";
}

TEST(JsonScanner, WalksObjectsAndArraysMemberByMember)
{
    const std::string text = R"({"list": [{"k": "v"}, 2, "three"], "skip": {"x": [1, {"y": null}]}, "n": 5})";
    rec::JsonScanner scan(text);
    ASSERT_TRUE(scan.enterObject());
    std::string key;
    ASSERT_TRUE(scan.nextKey(key));
    EXPECT_EQ(key, "list");
    ASSERT_TRUE(scan.enterArray());
    std::vector<std::string> elements;
    while (scan.nextElement()) {
        Json element;
        ASSERT_TRUE(scan.readValue(element));
        elements.push_back(element.dump());
    }
    EXPECT_EQ(elements, (std::vector<std::string>{R"({"k":"v"})", "2", R"("three")"}));
    ASSERT_TRUE(scan.nextKey(key));
    EXPECT_EQ(key, "skip");
    EXPECT_EQ(scan.peek(), '{');
    ASSERT_TRUE(scan.skipValue());
    ASSERT_TRUE(scan.nextKey(key));
    std::string wrongKind;
    EXPECT_FALSE(scan.readString(wrongKind)) << "a number where a string is asked for";
    EXPECT_TRUE(scan.failed());
    EXPECT_FALSE(scan.nextKey(key));
    EXPECT_FALSE(scan.atEnd());
    EXPECT_EQ(scan.peek(), 0);
}
