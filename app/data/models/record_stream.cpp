#include "app/data/models/record_stream.h"

#include <algorithm>
#include <stdexcept>

namespace rec {

bool scanObjectInto(JsonScanner& scan, RecordFields& fields)
{
    if (!scan.enterObject())
        return false;
    fields.clear();
    std::string key;
    while (scan.nextKey(key)) {
        Json* slot = fields.slotFor(key);
        if (!(slot ? scan.readValue(*slot) : scan.skipValue()))
            return false;
    }
    return !scan.failed();
}

namespace {

// The texts of the elements of the array that comes next, each checked as a whole value.
bool collectElements(JsonScanner& scan, std::vector<std::string_view>& elements)
{
    if (!scan.enterArray())
        return false;
    while (scan.nextElement()) {
        scan.peek(); // past the white space before the element
        const char* start = scan.position();
        if (!scan.skipValue())
            return false;
        elements.emplace_back(start, size_t(scan.position() - start));
    }
    return !scan.failed();
}

// The elements of one run of an array's elements read by `scan` (JsonScanner::insideArray), each
// checked as a whole value; false when the run does not read whole or holds no element.
bool collectRun(JsonScanner& scan, std::vector<std::string_view>& elements)
{
    while (scan.nextElement()) {
        scan.peek();
        const char* start = scan.position();
        if (!scan.skipValue())
            return false;
        elements.emplace_back(start, size_t(scan.position() - start));
    }
    return !scan.failed() && !elements.empty();
}

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

size_t whiteSpaceBefore(std::string_view text, size_t at)
{
    while (at > 0 && isWhiteSpace(text[at - 1]))
        --at;
    return at;
}

// The first key of the array's first element, as written with its quotes (`"saleId"`): the
// objects of a list of records begin with the same key, which the objects nested in them do
// not. Empty when the first element is no object or its key holds an escape.
std::string_view firstKeyText(std::string_view body)
{
    size_t at = 0;
    while (at < body.size() && isWhiteSpace(body[at]))
        ++at;
    if (at == body.size() || body[at] != '{')
        return {};
    ++at;
    while (at < body.size() && isWhiteSpace(body[at]))
        ++at;
    if (at == body.size() || body[at] != '"')
        return {};
    const size_t close = body.find_first_of("\"\\", at + 1);
    if (close == std::string_view::npos || body[close] != '"')
        return {};
    return body.substr(at, close + 1 - at);
}

// Where the elements of an array (from `body`, after its opening bracket, to the end of the text)
// may be cut into about `parts` runs: at the commas before an object that begins with the first
// element's first key (`},{"saleId"`), each the first such comma from an equal share of the
// text on.
std::vector<size_t> cutsBetweenObjects(std::string_view body, size_t parts)
{
    std::vector<size_t> cuts;
    const std::string_view key = firstKeyText(body);
    if (key.empty())
        return cuts;
    size_t from = 0;
    for (size_t part = 1; part < parts; ++part) {
        size_t cut = std::string_view::npos;
        for (size_t at = std::max(from, part * body.size() / parts); cut == std::string_view::npos; from = ++at) {
            at = body.find(key, at);
            if (at == std::string_view::npos)
                return cuts;
            const size_t brace = whiteSpaceBefore(body, at);
            if (brace == 0 || body[brace - 1] != '{')
                continue;
            const size_t comma = whiteSpaceBefore(body, brace - 1);
            if (comma == 0 || body[comma - 1] != ',')
                continue;
            const size_t close = whiteSpaceBefore(body, comma - 1);
            if (close > 0 && body[close - 1] == '}')
                cut = comma - 1;
        }
        cuts.push_back(cut);
    }
    return cuts;
}

// The elements of the array that `scan` reaches next (its opening bracket not read yet), checked
// in runs at once, then the rest of the object around it read to the end of the text. None when
// that does not read (a cut in the wrong place, a text that does not read) or the object holds
// another member of `key` after the array: the text is then read in one pass.
std::optional<std::vector<std::string_view>> arrayElementsInRuns(JsonScanner& scan, std::string_view utf8,
                                                                 std::string_view key, size_t parts,
                                                                 const RunParts& runParts)
{
    constexpr size_t kDepth = 2; // the object, then the array
    scan.peek();
    const size_t bodyStart = size_t(scan.position() - utf8.data()) + 1; // after the opening bracket
    const std::string_view body = utf8.substr(bodyStart);
    const std::vector<size_t> cuts = cutsBetweenObjects(body, parts);
    if (cuts.empty())
        return std::nullopt;
    // Run 0 from the first element, the others from the comma before theirs; the last reads on
    // past the array's closing bracket to the end of the object.
    const size_t runs = cuts.size() + 1;
    std::vector<std::vector<std::string_view>> read(runs);
    std::vector<char> readWhole(runs, 0);
    const std::function<void(size_t)> readRun = [&](size_t run) {
        const size_t from = run == 0 ? 0 : cuts[run - 1];
        const bool last = run + 1 == runs;
        const std::string_view text = last ? body.substr(from) : body.substr(from, cuts[run] - from);
        JsonScanner inside = JsonScanner::insideArray(text, kDepth, run == 0, !last);
        if (!collectRun(inside, read[run]))
            return;
        if (last) {
            // The array closed; the object's other members, none of them another `key`.
            std::string name;
            while (inside.nextKey(name))
                if (name == key || !inside.skipValue())
                    return;
            if (inside.failed() || !inside.atEnd())
                return;
        }
        readWhole[run] = 1;
    };
    runParts(runs, readRun);
    size_t count = 0;
    for (size_t run = 0; run < runs; ++run) {
        if (!readWhole[run])
            return std::nullopt;
        count += read[run].size();
    }
    std::vector<std::string_view> elements;
    elements.reserve(count);
    for (const std::vector<std::string_view>& run : read)
        elements.insert(elements.end(), run.begin(), run.end());
    return elements;
}

} // namespace

std::optional<std::vector<std::string_view>> memberArrayElementsInRuns(std::string_view utf8, std::string_view key,
                                                                       size_t parts, const RunParts& runParts)
{
    if (parts < 2 || !runParts)
        return std::nullopt;
    // The members before the array are read here, the array and the rest in runs at once.
    JsonScanner scan(utf8);
    if (!scan.enterObject())
        return std::nullopt;
    std::string name;
    while (scan.nextKey(name) && name != key && scan.skipValue()) {
    }
    if (scan.failed() || name != key || scan.peek() != '[')
        return std::nullopt;
    return arrayElementsInRuns(scan, utf8, key, parts, runParts);
}

std::optional<std::vector<std::string_view>> memberArrayElements(std::string_view utf8, std::string_view key,
                                                                 size_t parts, const RunParts& runParts)
{
    if (std::optional<std::vector<std::string_view>> elements = memberArrayElementsInRuns(utf8, key, parts, runParts))
        return elements;
    JsonScanner scan(utf8);
    if (!scan.enterObject())
        return std::nullopt;
    std::optional<std::vector<std::string_view>> elements;
    std::string name;
    while (scan.nextKey(name)) {
        if (name != key) {
            if (!scan.skipValue())
                return std::nullopt;
            continue;
        }
        if (scan.peek() != '[') {
            elements.reset();
            if (!scan.skipValue())
                return std::nullopt;
            continue;
        }
        elements.emplace();
        if (!collectElements(scan, *elements))
            return std::nullopt;
    }
    if (scan.failed() || !scan.atEnd())
        return std::nullopt;
    return elements;
}

std::optional<std::vector<std::string_view>> arrayElements(std::string_view utf8)
{
    JsonScanner scan(utf8);
    std::vector<std::string_view> elements;
    if (!collectElements(scan, elements) || !scan.atEnd())
        return std::nullopt;
    return elements;
}

Json elementTree(std::string_view element)
{
    JsonScanner scan(element);
    Json tree;
    if (!scan.readValue(tree) || !scan.atEnd())
        throw FormatError("an element of the list does not read as JSON");
    return tree;
}

std::optional<std::vector<std::string_view>> textArrayRuns(std::string_view utf8, size_t parts)
{
    constexpr std::string_view kWhiteSpace = " \t\n\r";
    const size_t first = utf8.find_first_not_of(kWhiteSpace);
    const size_t last = utf8.find_last_not_of(kWhiteSpace);
    if (first == std::string_view::npos || first == last || utf8[first] != '[' || utf8[last] != ']')
        return std::nullopt;
    const std::string_view elements = utf8.substr(first + 1, last - first - 1);
    std::vector<std::string_view> runs;
    size_t start = 0;
    for (size_t part = 1; part < parts; ++part) {
        const size_t cut = elements.find("\",\"", std::max(start, part * elements.size() / parts));
        if (cut == std::string_view::npos)
            break;
        runs.push_back(elements.substr(start, cut + 1 - start));
        start = cut + 2;
    }
    runs.push_back(elements.substr(start));
    return runs;
}

size_t textsInRun(std::string_view run)
{
    if (run.find_first_not_of(" \t\n\r") == std::string_view::npos)
        return 0;
    size_t count = 1;
    for (size_t at = run.find("\",\""); at != std::string_view::npos; at = run.find("\",\"", at + 3))
        ++count;
    return count;
}

} // namespace rec
