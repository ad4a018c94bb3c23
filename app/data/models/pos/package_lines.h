#pragma once

// Writing helpers that package and service-package records share: entries written only when
// present, the package total, and the "only what changed" entries of the update bodies.

#include "app/data/models/record.h"

#include <QString>

#include <optional>
#include <vector>

namespace package_lines {

template <typename T>
void putIfPresent(rec::Json& map, const char* key, const std::optional<T>& value)
{
    if (value)
        map[key] = rec::json(*value);
}

// The sum of the lines' prices, 0.0 without lines.
template <typename Line>
double totalPrice(const std::vector<Line>& lines)
{
    double total = 0;
    for (const Line& line : lines)
        total += line.sellingPrice;
    return total;
}

// A changed label is sent trimmed, and only when it is not blank.
inline void putChangedLabel(rec::Json& map, const std::optional<QString>& label)
{
    if (label && !label->trimmed().isEmpty())
        map["label"] = rec::json(label->trimmed());
}

// A list of changes is sent only when it holds something.
template <typename List>
void putIfNotEmpty(rec::Json& map, const char* key, const std::optional<List>& list)
{
    if (list && !list->empty())
        map[key] = rec::json(*list);
}

} // namespace package_lines
