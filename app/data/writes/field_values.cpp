/*
 * Decides whether a value the backend holds matches the one a write sent, by the first rule that
 * fits: blanks, then booleans, then numbers, then trimmed text. The order matters, as each step
 * settles its own types before a looser comparison is reached.
 */
#include "app/data/writes/field_values.h"

#include <QString>

#include <cmath>
#include <optional>

namespace {

bool blank(const rec::Json& value)
{
    return value.is_null() || (value.is_string() && QString::fromStdString(value.get<std::string>()).trimmed().isEmpty());
}

std::optional<double> numberIn(const rec::Json& value)
{
    if (value.is_number())
        return value.get<double>();
    bool read = false;
    const double parsed = QString::fromStdString(value.is_string() ? value.get<std::string>() : std::string()).trimmed().toDouble(&read);
    return read ? std::optional<double>(parsed) : std::nullopt;
}

} // namespace

bool sameFieldValue(const rec::Json& held, const rec::Json& sent)
{
    if (blank(held) || blank(sent))
        return blank(held) && blank(sent);
    if (sent.is_boolean() || held.is_boolean())
        return sent.is_boolean() && held.is_boolean() && sent.get<bool>() == held.get<bool>();
    if (sent.is_number() || held.is_number()) {
        const std::optional<double> a = numberIn(held);
        const std::optional<double> b = numberIn(sent);
        // Text that does not parse gives no number and so no match. 12.5 matches "12.50" but not
        // 12.51.
        return a && b && std::abs(*a - *b) < 0.005;
    }
    return rec::anyTextOr(rec::Value(held)).trimmed() == rec::anyTextOr(rec::Value(sent)).trimmed();
}
