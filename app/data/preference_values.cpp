/*
 * Turns stored preference values of differing kinds into the text, number or boolean a reader asks
 * for. The synchronous functions do the converting, mostly through storedText(), and the
 * coroutines fetch a value from LocalStorage and apply the same rules.
 */
#include "app/data/preference_values.h"

#include "app/data/local_storage.h"
#include "app/data/models/record.h"

#include <QStringList>

namespace preference_values {

QString storedText(const QVariant& value)
{
    if (!value.isValid())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
        return rec::Number(value.toDouble()).toString();
    case QMetaType::QStringList:
        return rec::display(value.toStringList());
    default:
        return value.toString();
    }
}

std::optional<QString> textOrNothing(const QVariant& value)
{
    const QString text = storedText(value).trimmed();
    // Trimming comes first, so " NULL " also gives nothing.
    if (text.isEmpty() || text.compare(QStringLiteral("null"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return text;
}

std::optional<QString> nonEmptyText(const QVariant& value)
{
    const QString text = storedText(value);
    // Unlike textOrNothing(), this keeps blanks and the word null: "  " is returned as it is.
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<qint64> wholeNumber(const QVariant& value)
{
    const int kind = value.metaType().id();
    if (kind == QMetaType::LongLong || kind == QMetaType::Int)
        return value.toLongLong();
    bool ok = false;
    const qint64 number = storedText(value).toLongLong(&ok, 10);
    // The whole text must be a number that fits 64 bits: "12" gives 12, while "12.5", "true" and
    // "" give nothing.
    if (!ok)
        return std::nullopt;
    return number;
}

QCoro::Task<std::optional<QString>> readStoredText(const char* key)
{
    const QVariant stored = co_await LocalStorage(key).getData();
    if (!stored.isValid())
        co_return std::nullopt;
    co_return storedText(stored);
}

QCoro::Task<QString> readTextOr(const char* key, QString fallback)
{
    // A stored empty text is a value and wins over the fallback.
    co_return (co_await readStoredText(key)).value_or(fallback);
}

QCoro::Task<std::optional<QString>> readTextOrNothing(const char* key)
{
    co_return textOrNothing(co_await LocalStorage(key).getData());
}

QCoro::Task<bool> readBoolOr(const char* key, bool fallback)
{
    const QVariant stored = co_await LocalStorage(key).getData();
    // The text "true" is not converted; it gives the fallback.
    co_return stored.metaType().id() == QMetaType::Bool ? stored.toBool() : fallback;
}

} // namespace preference_values
