#include "app/data/models/member_array_stream.h"

#include "app/data/models/record_stream.h"
#include "support/json_cases.h"
#include "support/sale_history_samples.h"
#include "support/sales_report_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Values = std::optional<std::vector<rec::Json>>;
using Cuts = std::vector<size_t>; // the sizes of the pieces, the last one repeated to the end

// An element's value as the history reads it: the one-pass reader, else the parser.
rec::Json readElement(std::string_view element)
{
    try {
        return rec::elementTree(element);
    } catch (const rec::FormatError&) {
        return rec::parse(QByteArray(element.data(), qsizetype(element.size())));
    }
}

// What a reading of the whole text gives: the one-pass reader's elements, else the parser's
// tree of the whole text; none when it refuses the text.
Values wholeReading(const std::string& text)
{
    std::vector<rec::Json> values;
    if (const auto elements = rec::memberArrayElements(text, "sales")) {
        for (const std::string_view element : *elements)
            values.push_back(rec::elementTree(element));
        return values;
    }
    try {
        const rec::Json report = rec::parse(QByteArray::fromStdString(text));
        if (!report.is_object() || !report.contains("sales") || !report["sales"].is_array())
            return std::nullopt;
        for (const rec::Json& sale : report["sales"])
            values.push_back(sale);
        return values;
    } catch (const rec::FormatError&) {
        return std::nullopt;
    }
}

// The element texts of the stream fed `text` cut as `cuts` says, taking the complete elements
// whenever more than `runBytes` are held; none when it refuses the text.
std::optional<std::vector<std::string>> streamedTexts(const std::string& text, const Cuts& cuts, size_t runBytes = 40)
{
    rec::MemberArrayStream stream("sales");
    std::vector<std::string> elements;
    const auto keep = [&elements](const rec::MemberArrayStream::ElementRun& run) {
        if (run.restarts)
            elements.clear();
        elements.insert(elements.end(), run.elements.begin(), run.elements.end());
    };
    try {
        size_t at = 0;
        for (size_t i = 0; at < text.size(); ++i) {
            const size_t size = cuts[std::min(i, cuts.size() - 1)];
            stream.feed(std::string_view(text).substr(at, size));
            at += size;
            if (stream.completeBytes() > runBytes)
                keep(stream.takeElements());
        }
        keep(stream.finish());
    } catch (const rec::FormatError&) {
        return std::nullopt;
    }
    return elements;
}

Values streamedValues(const std::string& text, const Cuts& cuts)
{
    const auto texts = streamedTexts(text, cuts);
    if (!texts)
        return std::nullopt;
    std::vector<rec::Json> values;
    try {
        for (const std::string& element : *texts)
            values.push_back(readElement(element));
    } catch (const rec::FormatError&) {
        return std::nullopt;
    }
    return values;
}

// Every piece size from 1 to 7, a few random cuttings (the same at every run), and the text whole.
std::vector<Cuts> cuttingsOf(const std::string& text, std::mt19937& draw)
{
    std::vector<Cuts> cuttings;
    for (size_t size = 1; size <= 7; ++size)
        cuttings.push_back({size});
    for (int i = 0; i < 3; ++i) {
        Cuts cuts;
        for (size_t at = 0; at < text.size(); at += cuts.back())
            cuts.push_back(1 + draw() % 40);
        cuttings.push_back(cuts.empty() ? Cuts{1} : cuts);
    }
    cuttings.push_back({std::max<size_t>(text.size(), 1)});
    return cuttings;
}

std::string cutsText(const Cuts& cuts)
{
    std::string text;
    for (size_t i = 0; i < std::min<size_t>(cuts.size(), 8); ++i)
        text += std::to_string(cuts[i]) + " ";
    return cuts.size() > 8 ? text + "..." : text;
}

// Fed in pieces, the text gives what a reading of it whole gives, or is refused as that reading
// refuses it; where the one-pass reader reads it whole, the element texts are its very bytes.
void expectSameAsWhole(const std::string& text, std::mt19937& draw)
{
    const Values whole = wholeReading(text);
    const auto onePass = rec::memberArrayElements(text, "sales");
    for (const Cuts& cuts : cuttingsOf(text, draw)) {
        ASSERT_EQ(streamedValues(text, cuts), whole) << "pieces " << cutsText(cuts) << ": " << text;
        if (onePass) {
            const auto texts = streamedTexts(text, cuts);
            ASSERT_TRUE(texts.has_value()) << text;
            ASSERT_TRUE(std::equal(texts->begin(), texts->end(), onePass->begin(), onePass->end()))
                << "pieces " << cutsText(cuts) << ": " << text;
        }
    }
}

std::string withSales(const std::string& sales)
{
    return R"({"sales": )" + sales + "}";
}

} // namespace

TEST(MemberArrayStream, PiecesGiveWhatTheWholeTextGives)
{
    const std::string deepest = SalesReportCases::nested(rec::maxNestingDepth - 1); // with the report around it
    const std::string tooDeep = SalesReportCases::nested(rec::maxNestingDepth);
    std::vector<std::string> texts = SalesReportCases::texts();
    const std::string more[] = {
        // empty lists, scalars, white space around the elements
        withSales("[]"),
        withSales("[ \n ]"),
        withSales(R"([ 1 ,	"two" ,null,true , -2.5e3,[ ] , { } ])"),
        " \r\n" + withSales("[1]") + " \n\t",
        // empty elements, and brackets that do not match
        withSales("[,]"),
        withSales("[1,,2]"),
        withSales("[1,]"),
        withSales("[ , 1]"),
        withSales(R"([{"a": [1}])"),
        withSales(R"([{"a": 1]])"),
        withSales(R"([1}])"),
        withSales("[[1]"),
        // texts holding what delimits the elements, escapes, UTF-8 of two to four bytes
        withSales(R"(["a\",\"", "]", "}", "\\", "\\\"", "\"\\\\\"]", "caf\u00e9 é € 𝄞", "\ud834\udd1e"])"),
        withSales(R"([{"k\"]": "v\\"}, {"\\": "],}"}])"),
        // a byte order mark before the object, broken, or elsewhere
        "\xEF\xBB\xBF" + withSales("[1, 2]"),
        "\xEF\xBB\xBF \n" + withSales("[1, 2]"),
        "\xEF\xBB" + withSales("[1, 2]"),
        " \xEF\xBB\xBF" + withSales("[1, 2]"),
        withSales("[\xEF\xBB\xBF" "1, 2]"),
        withSales("[1, \xEF\xBB\xBF" "2]"),
        R"({"other": )" "\xEF\xBB\xBF" R"(1, "sales": [1]})",
        // keys written with escapes, keys that are no valid text
        R"({"sal\u0065s": [1, 2]})",
        R"({"sales": [1], "\u0073ales": [3]})",
        R"({"sale\s": [1]})",
        R"({"sales" : [1], "bad )" "\xC3" R"(": 2})",
        R"({"sales": [1], "ctl )" "\x01" R"(": 2})",
        R"({sales: [1]})",
        R"({"sales" [1]})",
        // the key nowhere but inside another member, or its member not a list
        R"({"other": {"sales": [1, 2]}})",
        R"({"other": [{"sales": [1, 2]}]})",
        R"({})",
        withSales("null"),
        withSales("{}"),
        withSales(R"({"a": [1]})"),
        withSales(R"("[1, 2]")"),
        withSales("12"),
        R"({"sales": [1, 2], "sales": null})",
        R"({"sales": [1, 2], "sales": []})",
        R"({"sales": {"x": [1]}, "sales": [3, 4], "after": "x"})",
        // other members before and after, of every kind, valid or not
        R"({"a": "x", "b": [1, {"c": "]"}], "c": {"d": null}, "e": -0.5, "f": true, "sales": [7], "g": false, "h": "}"})",
        R"({"a": tru, "sales": [1]})",
        R"({"other": )" + SalesReportCases::report(4) + R"(, "sales": [1, 2], "more": )" + SalesReportCases::report(2) + "}",
        R"({"other": [)" + SalesReportCases::trickySale(1) + "," + SalesReportCases::trickySale(2) + R"(], "sales": [1]})",
        R"({"other": {"a": [)" + SalesReportCases::trickySale(1) + R"(]}, "sales": [1]})",
        R"({"a": 1.2.3, "sales": [1]})",
        R"({"a": 01, "sales": [1]})",
        R"({"a": [1 2], "sales": [1]})",
        R"({"a": "x" "y", "sales": [1]})",
        R"({"a": 1 "sales": [1]})",
        R"({"a": 1,, "sales": [1]})",
        R"({"a": 1, "sales": [1],})",
        R"({"a": {"b": 1,}, "sales": [1]})",
        R"({"a": ]"x", "sales": [1]})",
        R"({"a": "\q", "sales": [1]})",
        R"({"a": "a)" "\xF0\x9F" R"(", "sales": [1]})",
        // integers beyond 64 bits, reals out of range, nesting to the limit and beyond
        R"({"n": 123456789012345678901234567890, "sales": [98765432109876543210987654321, 1]})",
        R"({"n": 1e400, "sales": [1]})",
        withSales("[1e400]"),
        withSales("[-99999999999999999999999]"),
        R"({"other": )" + deepest + R"(, "sales": [1]})",
        R"({"other": )" + tooDeep + R"(, "sales": [1]})",
        R"({"sales": [1, )" + SalesReportCases::nested(rec::maxNestingDepth - 2) + "]}",
        R"({"sales": [1, )" + SalesReportCases::nested(rec::maxNestingDepth - 1) + "]}",
        // cut short anywhere, or followed by more
        "",
        " ",
        "{",
        R"({"sales")",
        R"({"sales": )",
        R"({"sales": [1, 2)",
        R"({"sales": [1, "2)",
        R"({"sales": [1, "2\)",
        R"({"sales": [1], "a": 12)",
        // NUL bytes, which the parser takes for the end of the text
        std::string(R"({"a": 1)" "\0" R"(, "sales": [1]})", 24),
        std::string(R"({"sales": [1)" "\0" R"(, 2]})", 18),
        std::string(R"({"sales": ["a)" "\0" R"("]})", 16),
        std::string(R"({"sales": [{"a": ")" + std::string(100, 'x') + std::string(1, '\0') + R"("}]})"),
        std::string(R"({"sales": [{"a": [)" + std::string(100, ' ') + std::string(1, '\0') + R"(]}]})"),
        withSales("[1]") + withSales("[2]"),
        withSales("[1]") + ",",
        "[1, 2]",
        "null",
    };
    texts.insert(texts.end(), std::begin(more), std::end(more));
    std::mt19937 draw(20261218);
    for (const std::string& text : texts)
        expectSameAsWhole(text, draw);
    // The parser takes a NUL byte for the end of the text, and what follows it for nothing: the
    // stream refuses anything but white space after the object.
    const std::string trailingNul(R"({"sales": [1]})" "\0" "x", 16);
    EXPECT_TRUE(wholeReading(trailingNul).has_value());
    EXPECT_FALSE(streamedValues(trailingNul, {1}).has_value());
    // The table holds texts read, and texts refused at each stage.
    EXPECT_TRUE(wholeReading(withSales(R"([98765432109876543210987654321])")).has_value());
    EXPECT_FALSE(wholeReading(R"({"sales": [1, )" + SalesReportCases::nested(rec::maxNestingDepth - 1) + "]}").has_value());
}

// Reports cut short and with bytes changed at random (the same draws at every run).
TEST(MemberArrayStream, ChangedReportsGiveWhatTheWholeTextGives)
{
    std::string seed = SalesReportCases::plainReport(3);
    seed.insert(seed.find('[') + 1, SalesReportCases::trickySale(0) + ", 12, \"x\" ,");
    seed.insert(seed.rfind(']'), "," + SalesReportCases::trickySale(13));
    seed.insert(seed.rfind('}'), R"(, "after": {"sales": [1, "\u0041"]}, "n": 1e5)");
    seed.insert(1, R"("before": )" + SalesReportCases::trickySale(99) + ", ");
    std::string alphabet = "{}[]\",:\\ 0123456789-.etrufalsn\x01\xC3\xA9\xEF";
    alphabet.push_back('\0');
    std::mt19937 draw(20261218);
    int read = 0;
    for (int round = 0; round < 600; ++round) {
        const std::string text = changedText(seed, alphabet, draw);
        expectSameAsWhole(text, draw);
        if (HasFatalFailure())
            return;
        read += wholeReading(text) ? 1 : 0;
    }
    EXPECT_GT(read, 60) << "too few of the changed reports read to show anything";
}

// A report of thousands of sales fed as a reply arrives, its elements taken in runs: the same
// elements, and each run holds about what was asked, never the whole list.
TEST(MemberArrayStream, LargeReportInRuns)
{
    std::string text = R"({"count": 6000, "sales": [)";
    for (int i = 0; i < 6000; ++i)
        text += (i > 0 ? ",\n  " : "") + SalesReportCases::trickySale(i);
    text += "],\n \"total\": 3}";
    ASSERT_GT(text.size(), size_t(1'000'000));
    const auto onePass = rec::memberArrayElements(text, "sales");
    ASSERT_TRUE(onePass.has_value());

    constexpr size_t kPiece = 16 * 1024;
    constexpr size_t kRun = 64 * 1024;
    size_t longest = 0;
    for (const std::string_view element : *onePass)
        longest = std::max(longest, element.size());
    rec::MemberArrayStream stream("sales");
    std::vector<std::string_view> elements;
    std::vector<QByteArray> runs;
    const auto keep = [&](rec::MemberArrayStream::ElementRun run) {
        EXPECT_FALSE(run.restarts);
        EXPECT_LE(size_t(run.bytes.size()), kRun + kPiece + longest);
        for (const std::string_view element : run.elements) {
            ASSERT_GE(element.data(), run.bytes.constData());
            ASSERT_LE(element.data() + element.size(), run.bytes.constData() + run.bytes.size());
        }
        elements.insert(elements.end(), run.elements.begin(), run.elements.end());
        runs.push_back(std::move(run.bytes)); // the views stay valid with their bytes
    };
    for (size_t at = 0; at < text.size(); at += kPiece) {
        stream.feed(std::string_view(text).substr(at, kPiece));
        if (stream.completeBytes() > kRun)
            keep(stream.takeElements());
    }
    keep(stream.finish());
    EXPECT_GT(runs.size(), text.size() / (kRun + kPiece + longest));
    ASSERT_TRUE(std::equal(elements.begin(), elements.end(), onePass->begin(), onePass->end()));
}

// The text is refused as the byte that makes it no such object is fed, whatever the pieces; long
// elements are read sixty-four bytes at a time, short ones byte by byte.
TEST(MemberArrayStream, RefusedAtTheFirstWrongByte)
{
    const std::string longText(100, 'x');
    const std::string opened = R"({"sales": [)";
    const struct {
        std::string text;
        size_t wrongByte;
    } cases[] = {
        {opened + "1}", 12},
        {opened + R"({"b": [1, 2}, "a": ")" + longText + R"("}]})", 22},
        {opened + R"({"b": {"c": [1]]}, "a": ")" + longText + R"("}]})", 26},
        {opened + ",]}", 11},
        {opened + "1,]}", 13},
        {opened + "1 , , 2]}", 15},
        {opened + R"(\"x\"]})", 11},
        {"\xEF\xBB{}", 2},
        {R"({"sales": []} x)", 14},
        {R"({"sales": [1] "x"})", 14},
        {R"({"a": 1 2, "sales": []})", 8},
        {R"({"a": tru, "sales": []})", 9},
        {R"({"a": [1, {"b": "]"]], "sales": []})", 19},
        {R"({"a": [{"b": [1}, "c": ")" + longText + R"("}], "sales": []})", 15},
        {R"({"a" 1})", 5},
        {R"([{"sales": []}])", 0},
        {opened + SalesReportCases::nested(rec::maxNestingDepth), 11 + size_t(rec::maxNestingDepth) - 2},
        {R"({"a": )" + SalesReportCases::nested(rec::maxNestingDepth), 6 + size_t(rec::maxNestingDepth) - 1},
    };
    for (const auto& [text, wrongByte] : cases) {
        rec::MemberArrayStream bytes("sales");
        for (size_t at = 0; at < wrongByte; ++at)
            ASSERT_NO_THROW(bytes.feed(text.substr(at, 1))) << at << ": " << text;
        EXPECT_THROW(bytes.feed(text.substr(wrongByte, 1)), rec::FormatError) << text;
        rec::MemberArrayStream whole("sales");
        EXPECT_THROW(whole.feed(text), rec::FormatError) << text;
    }
}

// A later member of the key replaces the list, taken in part already; a refused text stays refused.
TEST(MemberArrayStream, LaterMemberRestartsAndRefusalStays)
{
    rec::MemberArrayStream stream("sales");
    stream.feed(R"({"sales": [1, 2, )");
    const auto first = stream.takeElements();
    EXPECT_FALSE(first.restarts);
    ASSERT_EQ(first.elements.size(), size_t(2));
    EXPECT_EQ(first.elements[1], "2");
    EXPECT_EQ(stream.completeBytes(), size_t(0));
    stream.feed(R"(3], "sales": [ "x" , 4 )");
    const auto second = stream.takeElements();
    EXPECT_TRUE(second.restarts);
    ASSERT_EQ(second.elements.size(), size_t(1));
    EXPECT_EQ(second.elements[0], R"("x")");
    stream.feed("]}");
    const auto last = stream.finish();
    EXPECT_FALSE(last.restarts);
    ASSERT_EQ(last.elements.size(), size_t(1));
    EXPECT_EQ(last.elements[0], "4");

    rec::MemberArrayStream refused("sales");
    refused.feed(R"({"sales": [1, 2)");
    EXPECT_THROW(refused.feed("}"), rec::FormatError);
    EXPECT_THROW(refused.feed("]}"), rec::FormatError);
    EXPECT_THROW(refused.takeElements(), rec::FormatError);
    EXPECT_THROW(refused.finish(), rec::FormatError);
}

// Not a test: the time to find the elements of about 50 MB of the backend's full sales, fed in
// pieces of 16 kB, beside the time to copy the same pieces. Run with --gtest_also_run_disabled_tests.
TEST(MemberArrayStream, DISABLED_FeedSpeed)
{
    rec::Json sales = rec::Json::array();
    for (int i = 0; i < 20'000; ++i)
        sales.push_back(SaleSamples::sale(QStringLiteral("S-%1").arg(i), QStringLiteral("R-%1").arg(i),
                                          QStringLiteral("2026-12-16T10:00:00"), 12.5 + i, QStringLiteral("01"), 12.5));
    const QByteArray text = SaleSamples::report(sales);
    const std::string_view all(text.constData(), size_t(text.size()));
    constexpr size_t kPiece = 16 * 1024;
    using Clock = std::chrono::steady_clock;
    for (int round = 0; round < 3; ++round) {
        const auto copyStart = Clock::now();
        QByteArray copied;
        for (size_t at = 0; at < all.size(); at += kPiece) {
            const std::string_view piece = all.substr(at, kPiece);
            copied.append(piece.data(), qsizetype(piece.size()));
            if (copied.size() > 512 * 1024) {
                copied = QByteArray();
                copied.reserve(512 * 1024 + qsizetype(kPiece));
            }
        }
        const auto feedStart = Clock::now();
        rec::MemberArrayStream stream("sales");
        size_t count = 0;
        for (size_t at = 0; at < all.size(); at += kPiece) {
            stream.feed(all.substr(at, kPiece));
            if (stream.completeBytes() > 512 * 1024)
                count += stream.takeElements().elements.size();
        }
        count += stream.finish().elements.size();
        const auto end = Clock::now();
        const double feedMs = std::chrono::duration<double, std::milli>(end - feedStart).count();
        const double copyMs = std::chrono::duration<double, std::milli>(feedStart - copyStart).count();
        std::printf("%zu sales, %.1f MB in 16 kB pieces: fed in %.1f ms (%.2f ns/byte); the pieces copied alone: %.1f ms\n",
                    count, double(all.size()) / 1e6, feedMs, feedMs * 1e6 / double(all.size()), copyMs);
        EXPECT_EQ(count, size_t(20'000));
    }
}
