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

} // namespace

std::optional<std::vector<std::string_view>> memberArrayElements(std::string_view utf8, std::string_view key)
{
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
