#pragma once

// The list shapes of backend replies.
//
// Bare list (strict): the reply must be a JSON list of objects, each read by the reader; any
// other shape or any reader error throws (the operation's exception path).
//
// List or wrapped list (lenient): a list is used as it is; an object gives the first of `keys`
// whose value is present and not null. A value that is not a list writes
// "<operation>: unexpected response shape (map without list)", a reply that is neither a list
// nor an object writes "<operation>: unexpected response type <kind>"; both give an empty list.
// Elements that are not objects are skipped silently; an element the reader refuses is skipped
// with "<operation>: skip malformed <noun> item: <error>" (noun nullptr: "skip malformed item: ").
// whole, when given, tells whether the reply is the whole list: it had a list's shape and each
// of its elements was read (none refused, none that is not an object). A list that is not whole
// is what could be read of a bad reply, never a list to replace a cache with.

#include "app/data/models/record.h"
#include "app/data/models/record_stream.h"

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ReplyShapes {

template <typename Reader>
using RecordOf = std::decay_t<decltype(std::declval<Reader>()(std::declval<const rec::Json&>()))>;

template <typename Reader>
std::vector<RecordOf<Reader>> strictList(const rec::Json& reply, Reader read)
{
    if (!reply.is_array())
        throw rec::FormatError("the reply is not a JSON list");
    return rec::list(rec::Value(&reply, "reply"), read, rec::ListMode::Strict);
}
RECORD_READER(ReplyShapes::strictList(json, [](const rec::Json& item) { return rec::requiredText(rec::at(item, "id")); }))

// The list a lenient reply carries, inside the reply (never a copy: a catalogue's list is
// large); none after the operation's line was written.
const rec::Json* lenientListOf(const char* operation, const rec::Json& reply,
                               std::initializer_list<std::string_view> keys);
RECORD_READER(ReplyShapes::lenientListOf("fuzz", json, {"data", "items"}))
void logMalformedItem(const char* operation, const char* noun, const std::exception& error);

template <typename Reader>
std::vector<RecordOf<Reader>> lenientList(const char* operation, const char* noun, const rec::Json& reply,
                                          std::initializer_list<std::string_view> keys, Reader read,
                                          bool* whole = nullptr)
{
    std::vector<RecordOf<Reader>> out;
    const rec::Json* list = lenientListOf(operation, reply, keys);
    if (whole)
        *whole = list != nullptr;
    if (!list)
        return out;
    out.reserve(list->size());
    for (const rec::Json& element : *list) {
        if (!element.is_object()) {
            if (whole)
                *whole = false;
            continue;
        }
        try {
            out.push_back(read(element));
        } catch (const std::exception& error) {
            logMalformedItem(operation, noun, error);
            if (whole)
                *whole = false;
        }
    }
    return out;
}
RECORD_READER(ReplyShapes::lenientList("fuzz", "item", json, {"data", "items"}, [](const rec::Json& item) { return rec::requiredText(rec::at(item, "id")); }))

// What lenientList read, when it is the whole list (whole is true); a FormatError otherwise: a
// reply of another shape, or a list with an element that could not be read, is not the list, and
// must neither empty nor shorten the one shown.
template <typename T>
std::vector<T> wholeList(std::vector<T> items, bool whole, const char* operation)
{
    if (!whole)
        throw rec::FormatError(std::string(operation) + ": the reply is not the whole list");
    return items;
}

// The same lenient list read in one pass from JSON text that needs no repair
// (ReplyDecoder::bodyNeedingNoRepair), for records with a field table (app/data/models/
// record_stream.h): the same records, the same lines for the records refused and the same
// wellFormed, without the tree of the whole reply. None, with nothing logged, when the text is
// left to the tree reader: text the scanner leaves to rec::parse, and every reply without a list
// (those write their line from lenientList).
template <typename Record>
std::optional<std::vector<Record>> scannedLenientList(const char* operation, const char* noun, std::string_view utf8,
                                                      std::initializer_list<std::string_view> keys,
                                                      bool* whole = nullptr)
{
    struct Candidate {
        bool present = false;
        bool null = false;
        std::vector<Record> records;
        std::vector<std::string> refused;
        size_t skipped = 0;
    };
    rec::JsonScanner scan(utf8);
    rec::RecordFields fields(Record::fieldKeys());
    std::vector<Candidate> candidates(std::max<size_t>(keys.size(), 1)); // a bare list goes in the first
    const char first = scan.peek();
    if (first == '[') {
        candidates[0].present = true;
        if (!rec::scanRecordArray(scan, fields, candidates[0].records, candidates[0].refused, candidates[0].skipped))
            return std::nullopt;
    } else if (first == '{') {
        scan.enterObject();
        std::string key;
        while (scan.nextKey(key)) {
            const auto named = std::find(keys.begin(), keys.end(), std::string_view(key));
            if (named == keys.end()) {
                if (!scan.skipValue())
                    return std::nullopt;
                continue;
            }
            Candidate& candidate = candidates[size_t(named - keys.begin())];
            candidate = Candidate{}; // a key given twice keeps its last value
            candidate.present = true;
            if (scan.peek() == 'n') {
                candidate.null = true;
                if (!scan.skipValue())
                    return std::nullopt;
            } else if (scan.peek() != '['
                       || !rec::scanRecordArray(scan, fields, candidate.records, candidate.refused, candidate.skipped)) {
                return std::nullopt;
            }
        }
    }
    if (scan.failed() || !scan.atEnd())
        return std::nullopt;
    for (Candidate& candidate : candidates) {
        if (!candidate.present || candidate.null)
            continue;
        for (const std::string& error : candidate.refused)
            logMalformedItem(operation, noun, std::runtime_error(error));
        if (whole)
            *whole = candidate.refused.empty() && candidate.skipped == 0;
        return std::move(candidate.records);
    }
    return std::nullopt;
}

} // namespace ReplyShapes
