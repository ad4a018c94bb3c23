#pragma once

// Texts of reports of sales ({"sales": [...], ...}) for the readers that find the list's elements
// in the text: well-formed ones with tricky sales, and ones cut short, malformed or changed.

#include <string>
#include <vector>

namespace SalesReportCases {

// A report of plain sales: the only "},{" is between two of them.
std::string plainReport(int sales);
// A sale that holds lists of objects, and texts with "},{", brackets, escapes and UTF-8.
std::string trickySale(int i);
// {"count": n, "sales": [tricky sales], "total": 3}, the sales separated by `separator`.
std::string report(int sales, const std::string& separator = ",");
// `depth` lists nested in one another.
std::string nested(int depth);
// Reports a reader of the list must give exactly what a reading of the whole text gives, or
// refuse as it does: cut short, followed by more, the list closed early or holding other kinds
// of elements, nested to the limit and beyond, the member given twice, bytes no reader reads.
std::vector<std::string> texts();

} // namespace SalesReportCases
