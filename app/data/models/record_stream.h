#pragma once

// Lists of records read from JSON text in one pass (rec::JsonScanner), for records with a field
// table: `static const rec::FieldKeys& fieldKeys()` (every key the reader looks up) and
// `static Record fromFields(const rec::RecordFields&)` (the same reader as fromMap). They give
// the records the tree readers give, or none when the text is left to rec::parse (see
// JsonScanner) or a record fails: the caller then reads it with the tree reader, which gives the
// records or the error.

#include "app/data/models/json_scanner.h"
#include "app/data/models/record_fields.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rec {

// Reads the object that comes next into `fields`: the members the record looks up, the others
// checked and passed over.
bool scanObjectInto(JsonScanner& scan, RecordFields& fields);

// decodeTextArray's form: a JSON array of texts, each the JSON text of one record object.
template <typename Record>
std::optional<std::vector<Record>> scanTextArray(std::string_view utf8)
{
    JsonScanner scan(utf8);
    RecordFields fields(Record::fieldKeys());
    std::vector<Record> records;
    std::string element;
    if (!scan.enterArray())
        return std::nullopt;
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

// The elements of the array that comes next: each object read into a record, the other
// elements passed over; a record that fails is left out and its error added to `refused`.
template <typename Record>
bool scanRecordArray(JsonScanner& scan, RecordFields& fields, std::vector<Record>& records,
                     std::vector<std::string>& refused)
{
    if (!scan.enterArray())
        return false;
    while (scan.nextElement()) {
        if (scan.peek() != '{') {
            if (!scan.skipValue())
                return false;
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
