/*
 * Pins down how loosely typed JSON fields become Qt values and how those values are written back.
 * A key lookup yields a value that may be absent, which then goes to a strict reader that throws
 * rec::TypeError on a wrong kind, or to a lenient one that converts what it can and otherwise
 * falls back. Further tests cover text repair, dates, integer and real arithmetic, the text forms,
 * and the bounds on money amounts. Many of them run a table of inputs through several converters
 * side by side, so one row shows where the readings differ. The tests share no mutable state and
 * can run in whatever order.
 */
#include "app/data/models/record.h"
#include "app/data/models/record_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using rec::Json;

namespace {

Json j(const char* text)
{
    // Goes to the library's parser and not to rec::parse, so a mistyped literal raises the
    // library's exception instead of rec::FormatError.
    return Json::parse(text);
}

// Latin-1 reading of the UTF-8 bytes of a text: what a wrongly decoded reply carries.
QString mojibake(const QString& text)
{
    // Each UTF-8 byte becomes one character: "é" is the bytes C3 A9 and comes out as the two
    // characters U+00C3 U+00A9.
    return QString::fromLatin1(text.toUtf8());
}

// A record whose JSON text is given as it is, to write any text into a list cache.
struct GivenText {
    // Need not be valid JSON: the list test below passes a null string and a lone surrogate
    // through it.
    QString text;
    QString toJson() const { return text; }
};

// Gives each of the three states its own word, so false and absent cannot be confused in a
// comparison or in its failure message.
std::string describe(const std::optional<bool>& v)
{
    return v ? (*v ? "true" : "false") : "absent";
}

} // namespace

TEST(RecordLookup, FirstPresentStopsAtNullWhileFallbackSkipsIt)
{
    // The first spelling is present but null. firstPresent settles on it, so number gives its
    // default 7; fallback moves on to the second spelling and gives 5.
    const Json map = j(R"({"totalPaid": null, "TotalPaid": 5})");
    EXPECT_EQ(rec::number(rec::firstPresent(map, {"totalPaid", "TotalPaid"}), 7).toDouble(), 7);
    EXPECT_EQ(rec::number(rec::fallback(map, {"totalPaid", "TotalPaid"}), 7).toDouble(), 5);
    // When no spelling is found the lookup itself does not throw; it hands on an absent value and
    // leaves the decision to the reader.
    EXPECT_TRUE(rec::firstPresent(map, {"nope", "Nope"}).absent());
}

TEST(RecordLookup, KeysMatchCaseExactlyAndNestedFallbackLooksInside)
{
    const Json map = j(R"({"Name": "a", "card": {"cardNumber": "42"}})");
    EXPECT_TRUE(rec::at(map, "name").absent());
    EXPECT_EQ(rec::text(rec::nestedFallback(map, "cardNumber", "card")), "42");
    // With the key at both levels the outer one wins, so the result is "1" and the card is not
    // consulted.
    const Json top = j(R"({"cardNumber": "1", "card": {"cardNumber": "42"}})");
    EXPECT_EQ(rec::text(rec::nestedFallback(top, "cardNumber", "card")), "1");
}

TEST(RecordStrict, WrongKindFailsTheReadAndNamesTheKeyNotTheValue)
{
    const Json map = j(R"({"flag": "secret-token-value", "count": "12", "name": 5, "items": [1]})");
    try {
        (void)rec::boolean(rec::at(map, "flag"));
        // Reached only if the text was accepted as a boolean. FAIL returns from the test at once,
        // so the checks below the try block are then skipped.
        FAIL() << "expected a type error";
    } catch (const rec::TypeError& error) {
        // The message has to lead to the faulty field, yet the value may be confidential, so the
        // key must appear and the start of the value must not.
        EXPECT_NE(std::string(error.what()).find("flag"), std::string::npos);
        EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos);
    }
    EXPECT_THROW((void)rec::number(rec::at(map, "count")), rec::TypeError);
    EXPECT_THROW((void)rec::truncInt(rec::at(map, "count")), rec::TypeError);
    EXPECT_THROW((void)rec::optText(rec::at(map, "name")), rec::TypeError);
    // In its default mode list refuses an element that is not an object, here the number 1;
    // ObjectsOnly, used in the next test, skips such elements.
    EXPECT_THROW((void)rec::list(rec::at(map, "items"), [](const Json&) { return 0; }), rec::TypeError);
    EXPECT_THROW((void)rec::required(rec::at(map, "missing")), rec::TypeError);
    // An integer read refuses 1.5 outright, where truncInt would cut off the fraction.
    EXPECT_THROW((void)rec::optInteger(Json(1.5)), rec::TypeError);
}

TEST(RecordStrict, AbsentAndNullGiveDefaultsAndKindsAreKept)
{
    // 7 and 7.0 are equal in value, but the parser stores the first as an integer and the second
    // as a real. Number has to carry that difference, because it decides how the value is written
    // back.
    const Json map = j(R"({"n": null, "i": 7, "r": 7.0, "t": 3.9, "b": true, "x": 12, "e": ""})");
    EXPECT_EQ(rec::text(rec::at(map, "n"), "def"), "def");
    EXPECT_FALSE(rec::optText(rec::at(map, "missing")).has_value());
    EXPECT_TRUE(rec::number(rec::at(map, "i")).isInteger());
    EXPECT_FALSE(rec::number(rec::at(map, "r")).isInteger());
    EXPECT_EQ(rec::truncInt(rec::at(map, "t")), 3);
    // Truncation goes toward zero: -3.9 gives -3, where rounding down would give -4.
    EXPECT_EQ(rec::truncInt(Json(-3.9)), -3);
    EXPECT_EQ(rec::real(rec::at(map, "i")), 7.0);
    EXPECT_EQ(rec::anyText(rec::at(map, "x")), QString("12"));
    EXPECT_EQ(rec::anyText(rec::at(map, "b")), QString("true"));
    // The second argument makes empty text count as absent.
    EXPECT_FALSE(rec::anyText(rec::at(map, "e"), true).has_value());
    EXPECT_EQ(rec::textList(j(R"([1, "a", true])")), QStringList({"1", "a", "true"}));
    // An object is not taken for a list of its values: the result is absent, not an empty list.
    EXPECT_FALSE(rec::textList(j(R"({"a": 1})")).has_value());
    const auto objectsOnly = rec::list(j(R"([{"a": 1}, 3, {"a": 2}])"), [](const Json& m) { return rec::truncInt(rec::at(m, "a")); },
                                       rec::ListMode::ObjectsOnly);
    EXPECT_EQ(objectsOnly, (std::vector<qint64>{1, 2}));
    // A value that is not a list gives an empty result here without throwing, although a list
    // holding a wrong element does throw. strictList, tested further down, throws in both cases.
    EXPECT_TRUE(rec::list(Json("not a list"), [](const Json&) { return 0; }).empty());
    // The final true makes nested run the reader even though the member is missing; the reader
    // finds no "a" and gives its own default.
    const auto emptyNested = rec::nested(rec::at(map, "missing"), [](const Json& m) { return rec::text(rec::at(m, "a"), "dflt"); }, true);
    EXPECT_EQ(emptyNested, QString("dflt"));
}

// One JSON text with the result expected from each reading. parseBool keeps an unrecognised value
// as absent, parseBoolOrFalse turns it into false, and asBool answers with the default it was
// given, hence its two columns.
struct BoolCase {
    const char* json;
    std::optional<bool> threeValued;
    bool twoValued;
    bool asBoolDefaultFalse;
    bool asBoolDefaultTrue;
};

TEST(RecordLenient, BooleanConversions)
{
    // The French and English words are known to asBool alone: " Oui " is true for it whatever the
    // default, and "non" is false even when the default is true. The text "2" is recognised by
    // none of them, so its asBool columns simply repeat the defaults, while the number 1.5 is true
    // because it is not zero.
    const BoolCase cases[] = {
        {R"(true)", true, true, true, true},
        {R"(" Oui ")", std::nullopt, false, true, true},
        {R"("YES")", std::nullopt, false, true, true},
        {R"(1.5)", true, true, true, true},
        {R"("non")", std::nullopt, false, false, false},
        {R"(0)", false, false, false, false},
        {R"("2")", std::nullopt, false, false, true},
        {R"("")", std::nullopt, false, false, true},
        {R"(null)", std::nullopt, false, false, true},
        {R"("yes")", std::nullopt, false, true, true},
        {R"([1])", std::nullopt, false, false, true},
        {R"("1")", true, true, true, true},
        {R"("  FALSE ")", false, false, false, false},
        {R"(" True ")", true, true, true, true},
    };
    for (const BoolCase& c : cases) {
        const Json value = j(c.json);
        EXPECT_EQ(describe(rec::parseBool(value)), describe(c.threeValued)) << c.json;
        EXPECT_EQ(rec::parseBoolOrFalse(value), c.twoValued) << c.json;
        EXPECT_EQ(rec::asBool(value, false), c.asBoolDefaultFalse) << c.json;
        EXPECT_EQ(rec::asBool(value, true), c.asBoolDefaultTrue) << c.json;
    }
    // A missing key behaves like the null row of the table.
    EXPECT_FALSE(rec::parseBool(rec::at(Json::object(), "missing")).has_value());
    EXPECT_TRUE(rec::asBool(rec::at(Json::object(), "missing"), true));
}

TEST(RecordLenient, NumberConversions)
{
    // One JSON text read three ways. The asNum columns hold both value and kind, since "12" and
    // "12.5" must come out as an integer and a real.
    struct Case {
        const char* json;
        double asNumValue;
        bool asNumInteger;
        qint64 parseIntValue;
        double parseDoubleValue;
    };
    // parseInt treats numbers and text differently: the number 3.9 is truncated to 3, but the text
    // "3.9" is not an integer and gives 0. Booleans are not read as 0 or 1, so true takes the
    // fallback.
    const Case cases[] = {
        {R"("12")", 12, true, 12, 12},
        {R"("12.5")", 12.5, false, 0, 12.5},
        {R"("abc")", -1, true, 0, 0},
        {R"(null)", -1, true, 0, 0},
        {R"(7.0)", 7, false, 7, 7},
        {R"(3.9)", 3.9, false, 3, 3.9},
        {R"("3")", 3, true, 3, 3},
        {R"("3.9")", 3.9, false, 0, 3.9},
        {R"(true)", -1, true, 0, 0},
        {R"(5)", 5, true, 5, 5},
    };
    for (const Case& c : cases) {
        const Json value = j(c.json);
        // The fallback of -1 cannot be mistaken for a value read as 0. It is an integer, which is
        // why the rows that fall back expect the integer kind.
        const rec::Number n = rec::asNum(value, qint64(-1));
        EXPECT_EQ(n.toDouble(), c.asNumValue) << c.json;
        EXPECT_EQ(n.isInteger(), c.asNumInteger) << c.json;
        EXPECT_EQ(rec::parseInt(value), c.parseIntValue) << c.json;
        EXPECT_EQ(rec::parseDouble(value), c.parseDoubleValue) << c.json;
    }
    EXPECT_EQ(rec::asNum(rec::at(Json::object(), "missing")).toDouble(), 0);
}

TEST(RecordRepair, RecordTextRepair)
{
    struct Case {
        QString input;
        QString expected;
    };
    const QString cafe = QStringLiteral("Café");
    // The euro sign lies outside Latin-1, so this text as a whole cannot be UTF-8 bytes read as
    // Latin-1, and it must stay as it is even though part of it looks damaged.
    const QString withEuro = mojibake(QStringLiteral("é")) + QStringLiteral(" €");
    const QString noAccent = QStringLiteral("\u00C3\u0028"); // Ã( decodes to U+FFFD with no accented letter
    // Repair is kept when decoding brings out an accented letter. In the last row the bytes C3 28
    // are invalid and become U+FFFD, but the C3 A9 after them gives "é", so the decoded text is
    // taken; the noAccent row has the same invalid bytes without such a letter and stays
    // unchanged.
    const Case cases[] = {
        {mojibake(cafe), cafe},
        {QStringLiteral("Cafe crème"), QStringLiteral("Cafe crème")},
        {withEuro, withEuro},
        {noAccent, noAccent},
        {mojibake(QStringLiteral("Café crème")), QStringLiteral("Café crème")},
        {QString(), QString()},
        {QStringLiteral("\u00C3\u0028 ") + mojibake(QStringLiteral("é")), QStringLiteral("\uFFFD( é")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rec::normalizeText(c.input), c.expected) << c.input.toStdString();
    // Checks the helper itself: the four characters of "Café" become five, because "é" takes two
    // bytes. If it left the text intact, the first row would pass with nothing to repair.
    EXPECT_EQ(mojibake(cafe).size(), 5);
    EXPECT_EQ(rec::normalizeText(rec::at(Json::object(), "missing")), QString());
    // A number is turned into text before the repair instead of being refused.
    EXPECT_EQ(rec::normalizeText(Json(12)), QString("12"));
}

TEST(RecordRepair, MessageTextRepair)
{
    struct Case {
        QString input;
        QString expected;
    };
    // Messages are also trimmed at both ends, and text made of spaces alone ends up empty.
    // QString() compares equal to an empty string, so that row does not tell null from empty. The
    // last two rows hold suspicious characters that must survive unrepaired.
    const Case cases[] = {
        {QStringLiteral("  ") + mojibake(QStringLiteral("Réglé")) + QStringLiteral(" "), QStringLiteral("Réglé")},
        {QStringLiteral("   "), QString()},
        {QStringLiteral(" plain text "), QStringLiteral("plain text")},
        {QStringLiteral("\u00C2 x \u20AC"), QStringLiteral("\u00C2 x \u20AC")},
        {QStringLiteral("\u00C3\u0028"), QStringLiteral("\u00C3\u0028")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rec::normalizeMessageText(c.input), c.expected) << c.input.toStdString();
}

TEST(RecordDates, ParsesIsoFormsAndWritesMilliseconds)
{
    // Without a zone the time is local and is written back with no suffix, but with its
    // milliseconds filled in as .000.
    const auto local = rec::parseIsoDate(QStringLiteral("2024-03-01T14:05:00"));
    ASSERT_TRUE(local);
    EXPECT_EQ(rec::isoText(*local), QStringLiteral("2024-03-01T14:05:00.000"));
    // Digits past the milliseconds are cut off, .123456 to .123, and the Z is kept.
    const auto utc = rec::parseIsoDate(QStringLiteral("2024-03-01T14:05:00.123456Z"));
    ASSERT_TRUE(utc);
    EXPECT_EQ(rec::isoText(*utc), QStringLiteral("2024-03-01T14:05:00.123Z"));
    // A space is accepted in place of the T, and the offset is converted to UTC: 14:05 at +02:00
    // is 12:05Z.
    const auto offset = rec::parseIsoDate(QStringLiteral("2024-03-01 14:05:00+02:00"));
    ASSERT_TRUE(offset);
    EXPECT_EQ(rec::isoText(*offset), QStringLiteral("2024-03-01T12:05:00.000Z"));
    EXPECT_TRUE(rec::parseIsoDate(QStringLiteral("2024-03-01")));
    EXPECT_FALSE(rec::parseIsoDate(QStringLiteral("01/03/2024")));
    EXPECT_FALSE(rec::parseIsoDate(QStringLiteral("2024-13-01")));
    // A JSON number gives no date and does not throw, in contrast to isoDateOrNow below.
    EXPECT_FALSE(rec::isoDate(Json(5)));
}

TEST(RecordWriter, AbsentFieldsAreWrittenAsNullAndKindsAreKept)
{
    Json m = Json::object();
    m["a"] = rec::json(std::optional<QString>());
    // A real of whole value is written as 1.0 and the integer after it as 1, so reading the text
    // again restores each kind.
    m["b"] = rec::json(rec::Number(1.0));
    m["c"] = rec::json(rec::Number(qint64(1)));
    m["d"] = rec::json(QStringList{"x"});
    m["e"] = rec::json(std::optional<bool>(false));
    // Comparing the whole text also fixes the compact layout, with no spaces after colons or
    // commas.
    EXPECT_EQ(rec::dump(m), QStringLiteral(R"({"a":null,"b":1.0,"c":1,"d":["x"],"e":false})"));
}

TEST(RecordText, TextFormAndParseErrors)
{
    // A real keeps its ".0", an absent value prints as null, and list items are joined inside
    // brackets.
    const QString text = rec::TextForm("Thing")
                             .field("name", QStringLiteral("a"))
                             .field("price", rec::Number(12.0))
                             .field("none", std::optional<QString>())
                             .field("tags", QStringList{"x", "y"})
                             .str();
    EXPECT_EQ(text, QStringLiteral("Thing(name: a, price: 12.0, none: null, tags: [x, y])"));
    try {
        (void)rec::parse(QStringLiteral(R"({"token": "eyJ-secret)"));
        FAIL() << "expected a format error";
    } catch (const rec::FormatError& error) {
        // The input breaks off inside a string, and parser messages commonly quote the last text
        // they read, so the token could leak through the error.
        EXPECT_EQ(std::string(error.what()).find("eyJ"), std::string::npos) << error.what();
    }
    // Valid JSON that is not an object is reported as a format error too, not as a type error.
    EXPECT_THROW((void)rec::parseObject(QStringLiteral("[1]")), rec::FormatError);
}

TEST(RecordText, EveryParserFaultIsAFormatErrorAndDeepNestingIsRefused)
{
    // Builds brackets around a single value: nested(2) is [[1]], which is 2 * depth + 1 characters
    // long.
    const auto nested = [](int depth, const char* inner = "1") {
        return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
    };
    // 1e400 is beyond the largest double, about 1.8e308, so it must be refused and not read as
    // infinity. The very deep texts, closed or not, have to end in the same FormatError, since
    // recursing through that many levels could exhaust the stack.
    const QByteArray refused[] = {
        "1e400",
        R"({"amount": -1e400, "secret": "pin-1234"})",
        nested(rec::maxNestingDepth + 1),
        nested(100000),
        QByteArray(50000, '{'),
    };
    for (const QByteArray& text : refused) {
        try {
            (void)rec::parse(text);
            // Unlike FAIL this does not return, so the remaining texts are still tried; the cut to
            // 40 bytes keeps the huge inputs out of the output.
            ADD_FAILURE() << "accepted: " << text.left(40).toStdString();
        } catch (const rec::FormatError& error) {
            EXPECT_EQ(std::string(error.what()).find("pin-1234"), std::string::npos) << error.what();
        }
    }
    // Exactly the limit is still accepted. The dump has one bracket per level on each side plus
    // the digit, hence the size.
    EXPECT_EQ(rec::parse(nested(rec::maxNestingDepth)).dump().size(), size_t(2 * rec::maxNestingDepth + 1));
    // The escaped quote after the brackets must not be taken for the end of the string when depth
    // is counted.
    const QByteArray bracketsInText = "{\"note\": \"" + QByteArray(1000, '[') + "\\\"\"}";
    EXPECT_TRUE(rec::parse(bracketsInText).is_object()) << "brackets inside strings do not count";
    // The number is 2^64 - 1, about 1.8e19; squeezed into a signed 64-bit integer it would become
    // -1.
    EXPECT_TRUE(rec::asNum(rec::Value(rec::parse(QByteArray("18446744073709551615")))).toDouble() > 1e19)
        << "an unsigned integer beyond the signed range reads as a real, not as a negative number";
}

TEST(RecordLenient, ParseNumberKeepsTheKindOrGivesAbsent)
{
    // Kind and value are joined in one expected word, because 7 and 7.0 would pass as equal if
    // only their values were compared. Text is trimmed before it is read, and a boolean is not a
    // number.
    const std::pair<const char*, const char*> cases[] = {
        {R"(150)", "int 150"},
        {R"(7.0)", "real 7.0"},
        {R"(" 150 ")", "int 150"},
        {R"("12.5")", "real 12.5"},
        {R"("abc")", "absent"},
        {R"("")", "absent"},
        {R"(true)", "absent"},
        {R"([1])", "absent"},
        {R"(null)", "absent"},
    };
    for (const auto& [input, expected] : cases) {
        const auto n = rec::parseNumber(j(input));
        const std::string shown = n ? (n->isInteger() ? "int " : "real ") + n->toString().toStdString() : "absent";
        EXPECT_EQ(shown, expected) << input;
    }
}

TEST(RecordStrict, RequiredTextAndStrictListsFailOnMissingOrWrongKinds)
{
    const Json map = j(R"({"code": "C", "empty": "", "nullCode": null, "number": 5,
                          "items": [{"a": 1}], "object": {"a": 1}, "mixed": [{"a": 1}, 2]})");
    EXPECT_EQ(rec::requiredText(rec::at(map, "code")), QString("C"));
    // Empty text is present and of the right kind, so it satisfies the requirement; a missing key,
    // null or a number does not.
    EXPECT_EQ(rec::requiredText(rec::at(map, "empty")), QString());
    for (const char* key : {"missing", "nullCode", "number"})
        EXPECT_THROW((void)rec::requiredText(rec::at(map, key)), rec::TypeError) << key;

    const auto readA = [](const Json& m) { return rec::truncInt(rec::at(m, "a")); };
    EXPECT_EQ(rec::strictList(rec::at(map, "items"), readA), std::vector<qint64>{1});
    // Missing and null both count as an empty list even in the strict reading, which objects to
    // wrong kinds only.
    EXPECT_TRUE(rec::strictList(rec::at(map, "missing"), readA).empty());
    EXPECT_TRUE(rec::strictList(rec::at(map, "nullCode"), readA).empty());
    // "mixed" fails because of its second element although the first one reads: the caller gets no
    // partial list.
    for (const char* key : {"object", "mixed", "code"})
        EXPECT_THROW((void)rec::strictList(rec::at(map, key), readA), rec::TypeError) << key;
}

TEST(RecordRepair, OptionalRepairKeepsAbsentApartFromEmpty)
{
    const Json map = j(R"({"none": null, "empty": ""})");
    EXPECT_FALSE(rec::optNormalizeText(rec::at(map, "none")).has_value());
    EXPECT_FALSE(rec::optNormalizeText(rec::at(map, "missing")).has_value());
    // A null QString equals an empty one, but an optional without a value equals neither, so this
    // still proves that a value is present.
    EXPECT_EQ(rec::optNormalizeText(rec::at(map, "empty")), QString());
    EXPECT_EQ(rec::optNormalizeText(Json(rec::toStd(mojibake(QStringLiteral("Thé"))))), QStringLiteral("Thé"));
}

TEST(RecordDates, DateOrNowNeedsTextAndFallsBackToTheCurrentTime)
{
    // The text names no zone, so the expected QDateTime is built in local time.
    EXPECT_EQ(rec::isoDateOrNow(Json("2024-03-01T14:05:00")), QDateTime(QDate(2024, 3, 1), QTime(14, 5)));
    // Taken before the reads, so each fallback must lie between this moment and the clock read
    // just after it. Comparing with a single reading of the clock would fail whenever time moved
    // on.
    const QDateTime before = QDateTime::currentDateTime();
    for (const char* input : {R"("demain")", R"("")", R"(null)"}) {
        const QDateTime date = rec::isoDateOrNow(j(input));
        EXPECT_GE(date, before) << input;
        EXPECT_LE(date, QDateTime::currentDateTime()) << input;
    }
    // Unreadable text falls back to the present, but a value of the wrong kind is an error.
    EXPECT_THROW((void)rec::isoDateOrNow(j("5")), rec::TypeError);
    EXPECT_THROW((void)rec::isoDateOrNow(j("[]")), rec::TypeError);
}

// 2^63 - 1, which no double can hold exactly: converted to double it rounds up to 2^63.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

TEST(RecordNumber, ArithmeticKeepsTheKindOfItsOperands)
{
    struct Case {
        rec::Number result;
        bool isInteger;
        double value;
    };
    // Integers stay integers while the result fits in 64 bits, as 2^40 * 4 = 2^42 does; one real
    // operand, or an overflow such as 2^40 * 2^40 = 2^80, gives a real. In the kMax row adding 1
    // is lost in rounding, but the expected 2^63 still rules out a result wrapped round to -2^63.
    const Case cases[] = {
        {rec::Number(2) + rec::Number(3), true, 5},
        {rec::Number(2) * rec::Number(1000), true, 2000},
        {rec::Number(2000) - rec::Number(1500), true, 500},
        {rec::Number(2) + rec::Number(0.5), false, 2.5},
        {rec::Number(3.0) * rec::Number(800), false, 2400},
        {rec::Number(qint64(1) << 40) * rec::Number(4), true, double(qint64(1) << 42)},
        {rec::Number(kMax) + rec::Number(1), false, double(kMax) + 1},
        {rec::Number(kMin) - rec::Number(1), false, double(kMin) - 1},
        {rec::Number(qint64(1) << 40) * rec::Number(qint64(1) << 40), false, std::ldexp(1.0, 80)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result.isInteger(), c.isInteger) << c.value;
        EXPECT_EQ(c.result.toDouble(), c.value);
    }
}

TEST(RecordNumber, RealsBeyondTheIntegerRangeSaturateAndNaNGivesZero)
{
    // Casting a double outside the range of qint64 is undefined in C++, so toInt has to clamp
    // first. 2^63 is one past kMax and must saturate, while -2^63 is exactly kMin. NaN has no
    // nearest integer and gives 0.
    const std::pair<double, qint64> cases[] = {
        {1e300, kMax},
        {-1e300, kMin},
        {std::numeric_limits<double>::infinity(), kMax},
        {std::ldexp(1.0, 63), kMax},
        {-std::ldexp(1.0, 63), kMin},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {-2.9, -2},
    };
    for (const auto& [real, integer] : cases)
        EXPECT_EQ(rec::Number(real).toInt(), integer) << real;
    EXPECT_EQ(rec::parseInt(rec::Value(rec::parse(QByteArray("1e300")))), kMax);
}

TEST(RecordText, AListCacheTextIsTheArrayOfItsRecordTextsAsTheTreeWritesIt)
{
    // Goes from no records at all to the texts hardest to escape: quotes, backslashes, control
    // characters, characters outside the basic plane, a lone surrogate, and text that looks like
    // the separator between two array items.
    const std::vector<std::vector<QString>> lists = {
        {},
        {QString()},
        {QStringLiteral(R"({"productid":"P-1","name":"Eau"})")},
        {QStringLiteral(R"({"name":"quote \" and \\ slash"})"), QStringLiteral("line\nbreak\ttab\x01\x1f\x7f"),
         QStringLiteral("Café, 咖啡, 😀 €"), QString(QChar(0xD800)) + QStringLiteral(" lone surrogate"),
         QStringLiteral("\",\"")},
    };
    for (const std::vector<QString>& texts : lists) {
        std::vector<GivenText> records;
        // The reference result: each record's text is added as a JSON string, so the cache is an
        // array of strings and not of nested objects.
        Json tree = Json::array();
        for (const QString& text : texts) {
            records.push_back({text});
            tree.push_back(rec::toStd(text));
        }
        const QString written = rec::encodeTextArray(records);
        EXPECT_EQ(written, rec::dump(tree));
        const Json read = rec::parse(written);
        // Stops the test on a wrong size, because the loop below indexes read by the positions of
        // texts.
        ASSERT_EQ(read.size(), texts.size()) << written.toStdString();
        // A lone surrogate has no UTF-8 form, so the expected text makes the same trip through
        // toStd and fromStd instead of being compared directly.
        for (size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(rec::fromStd(read[i].get<std::string>()), rec::fromStd(rec::toStd(texts[i])));
    }
}

TEST(RecordAmounts, ANumberBeyondWhatAnAmountCanBeOrNotANumberFailsTheRead)
{
    struct Case {
        const char* json;
        std::optional<double> amount;   // rec::amount: a JSON number only
        std::optional<double> asAmount; // rec::asAmount: also numeric text
        // A fraction of a franc is no amount of money, but a quantity (0.5 kg): rec::quantity's
        // reading when it is not rec::amount's.
        std::optional<double> quantityOnly = std::nullopt;
    };
    // Magnitudes must stay below 1e12 with either sign: 999999999999.99 passes and 1e12 does not.
    // Null reads as 0, yet a value strictly between -1 and 1 other than 0 is refused.
    const Case cases[] = {
        {R"(1500)", 1500, 1500},
        {R"(-5)", -5, -5},
        {R"(1.5)", 1.5, 1.5},
        {R"(-0.5)", std::nullopt, std::nullopt, -0.5},
        {R"(1e-9)", std::nullopt, std::nullopt, 1e-9},
        {R"("0.5")", std::nullopt, std::nullopt},
        {R"("-5")", std::nullopt, -5},
        {R"(999999999999.99)", 999999999999.99, 999999999999.99},
        {R"(null)", 0, 0},
        {R"("1500")", std::nullopt, 1500},
        {R"(1e12)", std::nullopt, std::nullopt},
        {R"(-1e12)", std::nullopt, std::nullopt},
        {R"(1e308)", std::nullopt, std::nullopt},
        {R"(9223372036854775807)", std::nullopt, std::nullopt},
        {R"("1e308")", std::nullopt, std::nullopt},
        {R"("NaN")", std::nullopt, std::nullopt},
        {R"("inf")", std::nullopt, std::nullopt},
        {R"("1 500")", std::nullopt, std::nullopt},
        {R"("abc")", std::nullopt, std::nullopt},
        {R"(true)", std::nullopt, std::nullopt},
        {R"([1])", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The value is wrapped in an object because a type error can name a key only if the value
        // was looked up by one.
        const Json map = Json{{"totalAmount", j(c.json)}};
        const rec::Value value = rec::at(map, "totalAmount");
        // Turns a refusal into an absent result, so one comparison covers both outcomes. Only
        // TypeError is caught; another exception would escape and fail the test.
        const auto read = [&](auto convert) -> std::optional<double> {
            try {
                return convert(value).toDouble();
            } catch (const rec::TypeError& error) {
                EXPECT_NE(std::string(error.what()).find("totalAmount"), std::string::npos) << "names the key";
                return std::nullopt;
            }
        };
        EXPECT_EQ(read([](const rec::Value& v) { return rec::amount(v); }), c.amount) << c.json;
        EXPECT_EQ(read([](const rec::Value& v) { return rec::asAmount(v); }), c.asAmount) << c.json;
        // The unsigned forms refuse what is below zero as well; a count is the amount truncated.
        const auto fromZero = [](std::optional<double> v) { return v && *v < 0 ? std::nullopt : v; };
        EXPECT_EQ(read([](const rec::Value& v) { return rec::unsignedAmount(v); }), fromZero(c.amount)) << c.json;
        EXPECT_EQ(read([](const rec::Value& v) { return rec::asUnsignedAmount(v); }), fromZero(c.asAmount)) << c.json;
        // For -0.5 amount refuses while quantity reads -0.5; rows without a value of their own
        // expect the same from both.
        const std::optional<double> quantity = c.quantityOnly ? c.quantityOnly : c.amount;
        EXPECT_EQ(read([](const rec::Value& v) { return rec::quantity(v); }), quantity) << c.json;
        // Traced through the rows: 1.5 counts as 1, 1e-9 as 0, and -0.5 is refused for being
        // negative before truncation could turn it into zero.
        const std::optional<double> counted = fromZero(quantity);
        EXPECT_EQ(read([](const rec::Value& v) { return rec::Number(rec::count(v)); }),
                  counted ? std::optional<double>(std::trunc(*counted)) : std::nullopt)
            << c.json;
    }
    EXPECT_EQ(rec::asAmount(rec::at(Json::object(), "missing"), 7).toDouble(), 7);
    EXPECT_TRUE(rec::asAmount(j("12")).isInteger()) << "the kind is kept";
}

TEST(RecordAmounts, AnAmountWrittenForDisplayReadsAsADecimalAmountOrNotAtAll)
{
    // Groups of three digits may be parted by plain, no-break or narrow no-break spaces, and a
    // comma or point may be followed by one or two decimals. Three digits after the mark are
    // refused, since "1,500" could mean 1500 or 1.5.
    const struct {
        const char* text;
        std::optional<double> amount;
    } cases[] = {
        {"1500", 1500},
        {"1 500", 1500},
        {"1\u00A0500\u202F000 F CFA", 1500000},
        {"1\u202F500\u00A0F\u00A0CFA", 1500}, // as the screens write it
        {"1 500,50", 1500.5},
        {"1 500.5 F", 1500.5},
        {"12,5 FCFA", 12.5},
        {" 700 XOF ", 700},
        {"0", 0},
        {"1,500", std::nullopt},    // a thousands mark or a decimal one: not told
        {"1.500", std::nullopt},
        {"1 500,505", std::nullopt},
        {"15 00", std::nullopt},    // not groups of three
        {"-500", std::nullopt},
        {"1e308", std::nullopt},
        {"NaN", std::nullopt},
        {"text", std::nullopt},
        {"F CFA", std::nullopt},
        {"", std::nullopt},
        {"1 000 000 000 000", std::nullopt}, // beyond what an amount can be
        {"99999999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        // The literals hold multi-byte spaces, so they are decoded as UTF-8. A refused text gives
        // an empty optional here instead of an exception.
        const std::optional<rec::Number> read = rec::displayedAmount(QString::fromUtf8(c.text));
        EXPECT_EQ(read ? std::optional<double>(read->toDouble()) : std::nullopt, c.amount) << c.text;
    }
}
