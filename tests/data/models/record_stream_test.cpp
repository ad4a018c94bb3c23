#include "app/data/models/record_stream.h"

#include "support/json_cases.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Where each element found is in the text: two readings of one text compared exactly.
using Spans = std::optional<std::vector<std::pair<size_t, size_t>>>;

Spans spansIn(const std::string& text, const std::optional<std::vector<std::string_view>>& elements)
{
    if (!elements)
        return std::nullopt;
    std::vector<std::pair<size_t, size_t>> spans;
    for (const std::string_view element : *elements)
        spans.emplace_back(size_t(element.data() - text.data()), element.size());
    return spans;
}

// Runs the parts one after another, last first (runs are independent).
const rec::RunParts kLastFirst = [](size_t count, const std::function<void(size_t)>& work) {
    for (size_t i = count; i > 0; --i)
        work(i - 1);
};

// The elements of "sales" in `parts` runs, or in one pass where the runs leave the text to it.
Spans salesOf(const std::string& text, size_t parts)
{
    return spansIn(text, rec::memberArrayElements(text, "sales", parts, parts > 1 ? kLastFirst : rec::RunParts()));
}

// The same in runs alone: none where they leave the text to one pass.
Spans salesInRuns(const std::string& text, size_t parts)
{
    return spansIn(text, rec::memberArrayElementsInRuns(text, "sales", parts, kLastFirst));
}

// A report of plain sales: the only "},{" is between two of them.
std::string plainReport(int sales)
{
    std::string text = R"({"count": )" + std::to_string(sales) + R"(, "sales": [)";
    for (int i = 0; i < sales; ++i)
        text += std::string(i > 0 ? "," : "") + R"({"saleId": "S-)" + std::to_string(i) + R"(", "total": 1.5, "lines": []})";
    return text + "]}";
}

// A report of sales that hold lists of objects (a cut may fall between two lines) and texts
// with what a cut looks for ("},{"), brackets and escapes.
std::string trickySale(int i)
{
    return R"({"saleId": "S-)" + std::to_string(i) + R"(", "note": "a \"},{\" in a text ] [ \\",)"
           + R"( "lines": [{"qty": 1, "name": "x},{y"}, {"qty": 2.5, "name": "caf\u00e9 é"}],)"
           + R"( "payments": [{"amount": -0, "ok": true}, {"amount": 1e2, "ok": null}]})";
}

std::string report(int sales, const std::string& separator = ",")
{
    std::string text = R"({"count": )" + std::to_string(sales) + R"(, "sales": [)";
    for (int i = 0; i < sales; ++i)
        text += (i > 0 ? separator : std::string()) + trickySale(i);
    return text + R"(], "total": 3})";
}

std::string nested(int depth)
{
    return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
}

} // namespace

// Cut into runs read at once, a report gives exactly the elements one pass gives, and refuses
// exactly what one pass refuses; a well-formed one is read in runs indeed.
TEST(MemberArrayElementsInRuns, GiveWhatOnePassGives)
{
    const std::string whole = report(12);
    const std::string wide = report(12, " \n\t,\r\n ");
    ASSERT_EQ(salesOf(whole, 1)->size(), size_t(12));
    // Read in runs indeed where the cuts fall between sales.
    const std::string plain = plainReport(40);
    for (size_t parts : {2, 3, 8}) {
        EXPECT_EQ(salesInRuns(plain, parts), salesOf(plain, 1)) << parts << " parts";
        ASSERT_TRUE(salesInRuns(plain, parts).has_value()) << parts << " parts";
    }
    ASSERT_EQ(salesOf(plain, 1)->size(), size_t(40));

    const std::string deepest = nested(rec::maxNestingDepth - 2); // the report and its list around it
    const std::string tooDeep = nested(rec::maxNestingDepth - 1);
    const std::string half = whole.substr(0, whole.size() / 2);
    const std::string sale = R"({"saleId": "T", "lines": [{"a": 1}, {"b": 2}]})";
    const std::string texts[] = {
        whole,
        wide,
        // cut short, or followed by more
        half,
        whole.substr(0, whole.size() - 1),
        whole.substr(0, whole.rfind(']')),
        whole + " x",
        whole + "}",
        // the list closed early, or holding other kinds of elements
        R"({"sales": [)" + sale + "]," + sale + "," + sale + "]}",
        R"({"sales": [)" + sale + "," + sale + "," + sale + ",]}",
        R"({"sales": [)" + sale + "," + sale + ",," + sale + "]}",
        R"({"sales": [)" + sale + "," + sale + "," + sale + " " + sale + "]}",
        R"({"sales": [1, 2, "3", null, [], {}]})",
        R"({"sales": [], "other": [{}, {}, {}, {}]})",
        R"({"sales": [{}, {}, {}, {}], "other": [{}, {}, {}, {}]})",
        // objects nested in a sale that begin as a sale does (a cut may fall between them)
        R"({"sales": [{"saleId": "A", "lines": [{"saleId": "A"}, {"saleId": "B"}]}, {"saleId": "C", "lines": [{"saleId": "D"},)"
            R"( {"saleId": "E"}, {"saleId": "F"}, {"saleId": "G"}]}, {"saleId": "H", "lines": []}]})",
        // nested as deep as one pass allows, and one deeper
        R"({"sales": [)" + sale + "," + deepest + "," + sale + "," + sale + "]}",
        R"({"sales": [)" + sale + "," + tooDeep + "," + sale + "," + sale + "]}",
        // the member given twice, or as another kind first
        whole.substr(0, whole.size() - 1) + R"(, "sales": [{"saleId": "last"}, {"saleId": "one"}]})",
        R"({"sales": null, "more": 1, "sales": [)" + sale + "," + sale + "," + sale + "]}",
        R"({"sales": [)" + sale + "," + sale + "," + sale + R"(], "sales": 4})",
        // bytes no pass reads, in a later sale
        R"({"sales": [)" + sale + "," + sale + R"(, {"saleId": "bad )" + "\xC3" + R"("}, )" + sale + "]}",
        R"({"sales": [)" + sale + "," + sale + R"(, {"saleId": "ctl )" + "\x01" + R"("}, )" + sale + "]}",
        R"({"sales": [)" + sale + "," + sale + R"(, {"saleId": "\x"}, )" + sale + "]}",
        R"([)" + sale + "," + sale + "]",
    };
    for (const std::string& text : texts) {
        const Spans onePass = salesOf(text, 1);
        for (size_t parts : {2, 3, 5, 8}) {
            EXPECT_EQ(salesOf(text, parts), onePass) << parts << " parts: " << text;
            const Spans runs = salesInRuns(text, parts);
            if (runs) {
                EXPECT_EQ(runs, onePass) << parts << " parts, in runs alone: " << text;
            }
        }
    }
    // Where the runs alone decide: the nesting limit counts the report and its list.
    const std::string flat = R"({"saleId": "F"})";
    const std::string deepInRuns = R"({"sales": [)" + flat + "," + deepest + "," + flat + "," + flat + "]}";
    const std::string tooDeepInRuns = R"({"sales": [)" + flat + "," + tooDeep + "," + flat + "," + flat + "]}";
    EXPECT_EQ(salesInRuns(deepInRuns, 2), salesOf(deepInRuns, 1));
    EXPECT_TRUE(salesOf(deepInRuns, 1).has_value());
    EXPECT_FALSE(salesOf(tooDeepInRuns, 1).has_value());
    EXPECT_FALSE(salesInRuns(tooDeepInRuns, 2).has_value());
}

// A report cut short and with bytes changed at random (the same draws at every run): cut into
// runs, it gives what one pass gives.
TEST(MemberArrayElementsInRuns, ChangedReportsGiveWhatOnePassGives)
{
    // Sales with tricky texts, and plain ones whose runs read.
    std::string seed = plainReport(12);
    seed.insert(seed.find('[') + 1, trickySale(0) + ",");
    seed.insert(seed.rfind(']'), "," + trickySale(13));
    const std::string alphabet = "{}[]\",:\\ 0123456789-.etrufalsn\x01\xC3\xA9";
    std::mt19937 draw(20261217);
    int read = 0;
    int inRuns = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::string text = changedText(seed, alphabet, draw);
        const Spans onePass = salesOf(text, 1);
        const size_t parts = 2 + draw() % 6;
        ASSERT_EQ(salesOf(text, parts), onePass) << parts << " parts: " << text;
        const Spans runs = salesInRuns(text, parts);
        if (runs) {
            ASSERT_EQ(runs, onePass) << parts << " parts, in runs alone: " << text;
        }
        read += onePass ? 1 : 0;
        inRuns += runs ? 1 : 0;
    }
    EXPECT_GT(read, 300) << "too few of the changed reports read to show anything";
    EXPECT_GT(inRuns, 100) << "too few of the changed reports read in runs to show anything";
}
