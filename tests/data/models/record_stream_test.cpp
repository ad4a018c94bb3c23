#include "app/data/models/record_stream.h"

#include "support/json_cases.h"
#include "support/sales_report_cases.h"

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

} // namespace

using SalesReportCases::nested;
using SalesReportCases::plainReport;
using SalesReportCases::report;
using SalesReportCases::trickySale;

// Cut into runs read at once, a report gives exactly the elements one pass gives, and refuses
// exactly what one pass refuses; a well-formed one is read in runs indeed.
TEST(MemberArrayElementsInRuns, GiveWhatOnePassGives)
{
    const std::string whole = report(12);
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
    for (const std::string& text : SalesReportCases::texts()) {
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
