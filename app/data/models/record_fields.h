#pragma once

#include "app/data/models/record.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace rec {

// The keys a record's reader looks up, each with its place in RecordFields.
class FieldKeys {
public:
    // At most 64 keys, each given once; they must outlive the table (string literals).
    FieldKeys(std::initializer_list<std::string_view> keys);

    // The key's place; -1 for a key the reader never looks up.
    int indexOf(std::string_view key) const;
    size_t size() const { return m_keys.size(); }

private:
    static size_t slotOf(std::string_view key);

    std::vector<std::string_view> m_keys;
    std::vector<int> m_slots; // open addressing: key index + 1, 0 for a free slot
};

// The members of one JSON object that a record's reader looks up, gathered as a JsonScanner
// reads them: the reader sees them through rec::at and rec::fallback exactly as it would see
// the members of the parsed object (a key given twice keeps its last value, as the parser keeps
// it). Reused from one object to the next without giving its memory back.
class RecordFields {
public:
    explicit RecordFields(const FieldKeys& keys);

    // Forgets every member, for the next object.
    void clear() { m_present = 0; }
    // Where the member `key` is to be read into; null when the reader never looks it up.
    Json* slotFor(std::string_view key);
    // The member, or absent when the object had none.
    Value at(std::string_view key) const;

private:
    const FieldKeys& m_keys;
    std::vector<Json> m_values;
    std::uint64_t m_present = 0;
};

// The same look-ups as on a parsed object, so that one field table reads both.
Value at(const RecordFields& fields, std::string_view key);
Value fallback(const RecordFields& fields, std::initializer_list<std::string_view> keys);

} // namespace rec
