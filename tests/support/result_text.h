#pragma once

// The result of a backend operation as one short text, so that a table of cases can give the
// expected result in a column: "nothing" for no result, "true"/"false", JSON as compact text, a
// list as "[a,b]", a number by its text, and a record by its `textOf(record)` overload
// (support/record_text.h).

#include "app/data/models/record.h"
#include "support/record_text.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <type_traits>
#include <vector>

template <typename T>
QString resultText(const T& value);
template <typename T>
QString resultText(const std::optional<T>& value);
template <typename T>
QString resultText(const std::vector<T>& list);

template <typename T>
QString resultText(const std::optional<T>& value)
{
    return value ? resultText(*value) : QStringLiteral("nothing");
}

template <typename T>
QString resultText(const std::vector<T>& list)
{
    QStringList parts;
    for (const T& item : list)
        parts << resultText(item);
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

template <typename T>
QString resultText(const T& value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value ? QStringLiteral("true") : QStringLiteral("false");
    else if constexpr (std::is_same_v<T, rec::Json>)
        return rec::dump(value);
    else if constexpr (std::is_same_v<T, rec::Number>)
        return value.toString();
    else
        return textOf(value);
}
