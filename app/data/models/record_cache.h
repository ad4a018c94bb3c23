#pragma once

// The text forms in which the offline caches keep lists of records. Decoding throws like any
// reader (rec::FormatError for text that is not JSON or not an array, rec::TypeError for an
// element of the wrong kind or a record that fails); the cache owner decides what follows.

#include "app/data/models/record.h"

#include <QString>

#include <string>
#include <vector>

namespace rec {

// A JSON array of texts, each the JSON text of one record (records whose toJson() gives text):
// the text dump() gives of the array, written record by record, so that a list of many thousand
// records never has a second form beside its text (a tree of all their texts, whose thousands of
// small blocks the allocator would keep once freed).
template <typename Record>
QString encodeTextArray(const std::vector<Record>& records)
{
    std::string array = "[";
    for (const Record& record : records) {
        if (array.size() > 1)
            array += ',';
        appendJsonText(array, toStd(record.toJson()));
    }
    array += ']';
    return fromStd(array);
}

template <typename Record>
std::vector<Record> decodeTextArray(const QString& text)
{
    const Json array = parse(text);
    if (!array.is_array())
        throw FormatError("expected a JSON array of record texts");
    std::vector<Record> records;
    for (const Json& element : array) {
        if (!element.is_string())
            throwKindError(Value(&element, "[]"), "String");
        records.push_back(Record::fromJson(fromStd(element.get_ref<const std::string&>())));
    }
    return records;
}

// A JSON array of objects, each the writer's map of one record.
template <typename Record>
QString encodeMapArray(const std::vector<Record>& records)
{
    return dump(json(records));
}

// Each element must be an object and is read by `read`.
template <typename Reader>
auto decodeMapArray(const QString& text, Reader read)
{
    const Json array = parse(text);
    if (!array.is_array())
        throw FormatError("expected a JSON array of record objects");
    return strictList(Value(&array, "[]"), read);
}

} // namespace rec
