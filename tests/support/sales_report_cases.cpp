#include "support/sales_report_cases.h"

#include "app/data/models/record.h"

namespace SalesReportCases {

std::string plainReport(int sales)
{
    std::string text = R"({"count": )" + std::to_string(sales) + R"(, "sales": [)";
    for (int i = 0; i < sales; ++i)
        text += std::string(i > 0 ? "," : "") + R"({"saleId": "S-)" + std::to_string(i) + R"(", "total": 1.5, "lines": []})";
    return text + "]}";
}

std::string trickySale(int i)
{
    return R"({"saleId": "S-)" + std::to_string(i) + R"(", "note": "a \"},{\" in a text ] [ \\",)"
           + R"( "lines": [{"qty": 1, "name": "x},{y"}, {"qty": 2.5, "name": "caf\u00e9 é"}],)"
           + R"( "payments": [{"amount": -0, "ok": true}, {"amount": 1e2, "ok": null}]})";
}

std::string report(int sales, const std::string& separator)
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

std::vector<std::string> texts()
{
    const std::string whole = report(12);
    const std::string deepest = nested(rec::maxNestingDepth - 2); // the report and its list around it
    const std::string tooDeep = nested(rec::maxNestingDepth - 1);
    const std::string sale = R"({"saleId": "T", "lines": [{"a": 1}, {"b": 2}]})";
    return {
        whole,
        report(12, " \n\t,\r\n "),
        // cut short, or followed by more
        whole.substr(0, whole.size() / 2),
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
        // objects nested in a sale that begin as a sale does
        R"({"sales": [{"saleId": "A", "lines": [{"saleId": "A"}, {"saleId": "B"}]}, {"saleId": "C", "lines": [{"saleId": "D"},)"
            R"( {"saleId": "E"}, {"saleId": "F"}, {"saleId": "G"}]}, {"saleId": "H", "lines": []}]})",
        // nested as deep as a reading allows, and one deeper
        R"({"sales": [)" + sale + "," + deepest + "," + sale + "," + sale + "]}",
        R"({"sales": [)" + sale + "," + tooDeep + "," + sale + "," + sale + "]}",
        // the member given twice, or as another kind first
        whole.substr(0, whole.size() - 1) + R"(, "sales": [{"saleId": "last"}, {"saleId": "one"}]})",
        R"({"sales": null, "more": 1, "sales": [)" + sale + "," + sale + "," + sale + "]}",
        R"({"sales": [)" + sale + "," + sale + "," + sale + R"(], "sales": 4})",
        // bytes no reader reads, in a later sale
        R"({"sales": [)" + sale + "," + sale + R"(, {"saleId": "bad )" + "\xC3" + R"("}, )" + sale + "]}",
        R"({"sales": [)" + sale + "," + sale + R"(, {"saleId": "ctl )" + "\x01" + R"("}, )" + sale + "]}",
        R"({"sales": [)" + sale + "," + sale + R"(, {"saleId": "\x"}, )" + sale + "]}",
        R"([)" + sale + "," + sale + "]",
    };
}

} // namespace SalesReportCases
