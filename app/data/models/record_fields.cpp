/*
 * Maps a record's fixed key names to small indexes and keeps one object's values under them.
 * FieldKeys builds its hash table once; RecordFields holds it by reference, so the table must
 * outlive it. slotFor marks a key present and hands out its storage, and look-ups go by those
 * marks, since clear() leaves the old values in place.
 */
#include "app/data/models/record_fields.h"

#include <stdexcept>

namespace rec {
namespace {

constexpr size_t kMaximumFieldKeys = 64; // one bit each in RecordFields
constexpr size_t kKeySlots = 256;        // a power of two, four times the keys at most

} // namespace

FieldKeys::FieldKeys(std::initializer_list<std::string_view> keys)
    : m_keys(keys)
    , m_slots(kKeySlots, 0)
{
    // Checked before any insertion: with 64 keys at most, 192 slots stay free, and a free slot is
    // what ends the probing here and in indexOf.
    if (m_keys.size() > kMaximumFieldKeys)
        throw std::logic_error("a record reads at most 64 keys from a stream");
    for (size_t i = 0; i < m_keys.size(); ++i) {
        // Searches the half-filled table, which holds just the keys before i.
        if (indexOf(m_keys[i]) >= 0)
            throw std::logic_error("a field key is given twice");
        size_t slot = slotOf(m_keys[i]);
        while (m_slots[slot] != 0)
            slot = (slot + 1) % kKeySlots;
        m_slots[slot] = int(i) + 1;
    }
}

// A cheap hash of the length and three characters: keys of one record rarely share all four.
size_t FieldKeys::slotOf(std::string_view key)
{
    if (key.empty())
        return 0;
    const auto c = [&key](size_t i) { return size_t(static_cast<unsigned char>(key[i])); };
    // For "id": 262 + 3255 + 700 + 100 = 4317, so slot 221.
    return (key.size() * 131 + c(0) * 31 + c(key.size() / 2) * 7 + c(key.size() - 1)) % kKeySlots;
}

int FieldKeys::indexOf(std::string_view key) const
{
    for (size_t slot = slotOf(key);; slot = (slot + 1) % kKeySlots) {
        const int entry = m_slots[slot];
        if (entry == 0)
            return -1;
        if (m_keys[size_t(entry - 1)] == key)
            return entry - 1;
    }
}

RecordFields::RecordFields(const FieldKeys& keys)
    : m_keys(keys)
    , m_values(keys.size())
{
}

Json* RecordFields::slotFor(std::string_view key)
{
    const int index = m_keys.indexOf(key);
    if (index < 0)
        return nullptr;
    // The shift needs a 64-bit one, as index can reach 63.
    m_present |= std::uint64_t(1) << index;
    return &m_values[size_t(index)];
}

Value RecordFields::at(std::string_view key) const
{
    const int index = m_keys.indexOf(key);
    if (index < 0 || !(m_present & (std::uint64_t(1) << index)))
        return Value(nullptr, std::string(key));
    return Value(&m_values[size_t(index)], std::string(key));
}

Value at(const RecordFields& fields, std::string_view key)
{
    return fields.at(key);
}

Value fallback(const RecordFields& fields, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys) {
        Value found = fields.at(key);
        if (!found.absent())
            return found;
    }
    // The absent value carries the first key's name, so the list must not be empty.
    return Value(nullptr, std::string(*keys.begin()));
}

} // namespace rec
