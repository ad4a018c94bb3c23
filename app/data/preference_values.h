#pragma once

#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <optional>

// Lenient readings of a stored preference value (as LocalStorage::getData gives it), for
// settings that may have been stored with another kind than their readers expect.
namespace preference_values {

// The value whatever its kind, as text: lists as [a, b], none as "".
QString storedText(const QVariant& value);
// The text trimmed; nothing when it is empty or the word null in any letter case.
std::optional<QString> textOrNothing(const QVariant& value);
// The text as stored; nothing when absent or empty.
std::optional<QString> nonEmptyText(const QVariant& value);
// An integer as it is; any other value's text read as a decimal integer; nothing otherwise.
std::optional<qint64> wholeNumber(const QVariant& value);

// The same readings straight from the store.
// The stored value as text; nothing when absent.
QCoro::Task<std::optional<QString>> readStoredText(const char* key);
// The stored value as text; `fallback` when absent.
QCoro::Task<QString> readTextOr(const char* key, QString fallback);
QCoro::Task<std::optional<QString>> readTextOrNothing(const char* key);
// A stored boolean; `fallback` when absent or stored with another kind.
QCoro::Task<bool> readBoolOr(const char* key, bool fallback);

} // namespace preference_values
