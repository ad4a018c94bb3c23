#pragma once

// Lists of records read from JSON text in one pass (rec::JsonScanner), for records with a field
// table: `static const rec::FieldKeys& fieldKeys()` (every key the reader looks up) and
// `static Record fromFields(const rec::RecordFields&)` (the same reader as fromMap). They give
// the records the tree readers give, or none when the text is left to rec::parse (see
// JsonScanner) or a record fails: the caller then reads it with the tree reader, which gives the
// records or the error.

#include "app/data/models/json_scanner.h"
#include "app/data/models/record_fields.h"
#include "platform/large_pages.h"

#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rec {

// Reads the object that comes next into `fields`: the members the record looks up, the others
// checked and passed over.
bool scanObjectInto(JsonScanner& scan, RecordFields& fields);

// The texts of the elements of the array that the JSON object `utf8` holds under `key` (its last
// such member, as the parser keeps it), each checked as a whole value, to be read one by one
// (and at once on several threads) without the tree of the whole text; none when the text is
// not an object read whole by JsonScanner, or the member is missing or not an array: the caller
// then reads the text with rec::parse.
//
// With more than one part, the array's elements are checked at once in about `parts` runs by
// `runParts(count, work)`, which must call work(0) ... work(count - 1) and return once they are
// all done (see runInParts()). The runs are cut between two objects of the array (`},{`); a cut
// that falls elsewhere (inside a text, or in a nested list) makes a run fail to read, and the
// whole text is then read again in one pass: the runs give exactly what that pass gives.
using RunParts = std::function<void(size_t, const std::function<void(size_t)>&)>;
std::optional<std::vector<std::string_view>> memberArrayElements(std::string_view utf8, std::string_view key,
                                                                 size_t parts = 1, const RunParts& runParts = {});
// The runs alone: none when they do not read whole (the text is then for one pass to read or
// refuse), or when the array is not the first member of `key` or has another one after it.
std::optional<std::vector<std::string_view>> memberArrayElementsInRuns(std::string_view utf8, std::string_view key,
                                                                       size_t parts, const RunParts& runParts);

// The texts of the elements of the JSON array `utf8`, as memberArrayElements gives them; none when
// the text is not an array read whole by JsonScanner: the caller then reads it with rec::parse.
std::optional<std::vector<std::string_view>> arrayElements(std::string_view utf8);

// The value of one element's text of memberArrayElements() or arrayElements(), as a tree of its
// own (a record's few kilobytes, never the whole text's tree); throws FormatError when it does not read whole.
Json elementTree(std::string_view element);

// The elements of a JSON array's text with its brackets (and the white space around them) taken
// off, cut into at most `parts` runs of whole elements where a run of texts allows it (between
// the closing quote of one text and the opening quote of the next: `","`); none when the text is
// not bracketed. A cut in the wrong place (a text holding `","` itself) only makes a run fail to
// read: then the whole text is left to the tree reader.
std::optional<std::vector<std::string_view>> textArrayRuns(std::string_view utf8, size_t parts);

// How many texts a run of textArrayRuns() holds, from the marks between texts: exact for the
// writer's form (encodeTextArray), a guess for another.
size_t textsInRun(std::string_view run);

// The records of one run of textArrayRuns(): texts, each the JSON text of one record object.
template <typename Record>
std::optional<std::vector<Record>> scanRecordTexts(std::string_view run)
{
    JsonScanner scan = JsonScanner::elementsOf(run);
    RecordFields fields(Record::fieldKeys());
    std::vector<Record> records;
    records.reserve(textsInRun(run)); // records are large: no copy of the list as it grows
    platform::preferLargePages(records.data(), records.capacity() * sizeof(Record));
    std::string element;
    while (scan.nextElement()) {
        if (!scan.readString(element))
            return std::nullopt;
        JsonScanner inner(element);
        if (!scanObjectInto(inner, fields) || !inner.atEnd())
            return std::nullopt;
        try {
            records.push_back(Record::fromFields(fields));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    if (scan.failed() || !scan.atEnd())
        return std::nullopt;
    return records;
}

// decodeTextArray's form: a JSON array of texts, each the JSON text of one record object, its
// records in the runs they were read in (in order). With more than one part, the runs are read at
// once by `runParts(count, work)`, which must call work(0) ... work(count - 1) and return once
// they are all done (see runInParts()).
template <typename Record>
std::optional<std::vector<std::vector<Record>>> scanTextArrayInRuns(
    std::string_view utf8, size_t parts,
    const std::function<void(size_t, const std::function<void(size_t)>&)>& runParts)
{
    const std::optional<std::vector<std::string_view>> runs = textArrayRuns(utf8, runParts ? parts : 1);
    if (!runs)
        return std::nullopt;
    std::vector<std::optional<std::vector<Record>>> read(runs->size());
    const std::function<void(size_t)> readRun = [&](size_t i) { read[i] = scanRecordTexts<Record>((*runs)[i]); };
    if (runs->size() == 1)
        readRun(0);
    else
        runParts(runs->size(), readRun);
    std::vector<std::vector<Record>> records;
    records.reserve(read.size());
    for (auto& run : read) {
        if (!run)
            return std::nullopt;
        records.push_back(std::move(*run));
    }
    return records;
}

// Runs of records in one list, each record moved once.
template <typename Record>
std::vector<Record> joinedRuns(std::vector<std::vector<Record>> runs)
{
    if (runs.size() == 1)
        return std::move(runs.front());
    size_t count = 0;
    for (const auto& run : runs)
        count += run.size();
    std::vector<Record> records;
    records.reserve(count);
    for (auto& run : runs)
        std::move(run.begin(), run.end(), std::back_inserter(records));
    return records;
}

// The same in one list.
template <typename Record>
std::optional<std::vector<Record>> scanTextArray(
    std::string_view utf8, size_t parts = 1,
    const std::function<void(size_t, const std::function<void(size_t)>&)>& runParts = {})
{
    std::optional<std::vector<std::vector<Record>>> runs = scanTextArrayInRuns<Record>(utf8, parts, runParts);
    if (!runs)
        return std::nullopt;
    return joinedRuns(std::move(*runs));
}

// The elements of the array that comes next: each object read into a record, the other
// elements passed over and counted in `skipped`; a record that fails is left out and its error
// added to `refused`.
template <typename Record>
bool scanRecordArray(JsonScanner& scan, RecordFields& fields, std::vector<Record>& records,
                     std::vector<std::string>& refused, size_t& skipped)
{
    if (!scan.enterArray())
        return false;
    while (scan.nextElement()) {
        if (scan.peek() != '{') {
            if (!scan.skipValue())
                return false;
            ++skipped;
            continue;
        }
        if (!scanObjectInto(scan, fields))
            return false;
        try {
            records.push_back(Record::fromFields(fields));
        } catch (const std::exception& error) {
            refused.emplace_back(error.what());
        }
    }
    return !scan.failed();
}

} // namespace rec
