#pragma once

// The toolkit every record is written with: key look-up, strict and lenient conversions,
// the two text repairs, dates, the writer and the text form. A record reads as its field table:
//
//   r.token   = rec::optText(rec::at(map, "token"));
//   r.total   = rec::asNum(rec::fallback(map, {"totalPaid", "TotalPaid"}));
//   m["token"] = rec::json(token);
//
// Strict conversions throw rec::TypeError when a value has another JSON kind than expected;
// readers catch nothing, so one wrong kind fails the whole read. Lenient ones never throw.

#include "app/utils/amount_rounding.h"
#include "app/utils/format_error.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <concepts>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Marks, right beside its declaration, a function that reads outside input (a backend reply, a
// cached or stored text, a queue row). The argument is a call of the reader on one input of the
// fuzzing harness (tests/fuzz), named by the form the reader takes it in:
//   bytes   the input's bytes (QByteArray)
//   text    the bytes as UTF-8 text (QString)
//   json    the bytes read as JSON (rec::Json); an input that is not JSON is not given to the
//           reader, and the reader also reads each element of a JSON list, as replies and queue
//           rows reach it
//   reply   a backend reply (HttpReply, status 200, "application/json") with the bytes as body
//   stored  a preference value (QVariant) holding the text
// for instance RECORD_READER(CountryModel::fromMap(json)), on one line. The harness gives each
// input to one marked reader; the application compiles the mark to nothing.
#define RECORD_READER(call)

namespace rec {

using Json = nlohmann::ordered_json;

// A value of another JSON kind than the record expects, or a required key that is missing.
// Its message names the key and the kinds, never the value (values may be secrets).
class TypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A number that keeps the kind it was read in: an integer stays an integer, a real a real.
class Number {
public:
    Number() = default;
    Number(int value) : m_isInteger(true), m_integer(value) {}
    Number(qint64 value) : m_isInteger(true), m_integer(value) {}
    Number(double value) : m_isInteger(false), m_real(value) {}

    bool isInteger() const { return m_isInteger; }
    double toDouble() const { return m_isInteger ? double(m_integer) : m_real; }
    // A real is truncated towards zero, saturated at the ends of the integer range; NaN gives 0.
    qint64 toInt() const;
    bool isPositive() const { return toDouble() > 0; }                      // false for NaN
    Json toJson() const { return m_isInteger ? Json(m_integer) : Json(m_real); }
    QString toString() const;

    // Numbers compare by value, whatever their kind: 1 equals 1.0.
    bool operator==(const Number& other) const { return toDouble() == other.toDouble(); }

    // Sums, differences and products keep the kind: two integers give an integer, a real makes a
    // real. An integer result outside the 64-bit range is given as a real.
    friend Number operator+(const Number& a, const Number& b);
    friend Number operator-(const Number& a, const Number& b);
    friend Number operator*(const Number& a, const Number& b);

private:
    // One of the two is held, as m_isInteger says: a record keeps many numbers, so they share
    // their place.
    bool m_isInteger = true;
    union {
        qint64 m_integer = 0;
        double m_real;
    };
};

// What a key look-up found. json is null when the key is missing; a JSON null counts as absent
// for every conversion. key is kept for error messages.
struct Value {
    const Json* json = nullptr;
    std::string key;

    Value() = default;
    Value(const Json& value) : json(&value) {}
    Value(const Json* value, std::string name) : json(value), key(std::move(name)) {}
    bool absent() const { return json == nullptr || json->is_null(); }
};

// ---- key look-up -------------------------------------------------------------------------
// Plain key.
Value at(const Json& map, std::string_view key);
// Fallback keys: the first key whose value is present and not null.
Value fallback(const Json& map, std::initializer_list<std::string_view> keys);
// First present key: the first key the object contains, whatever its value (null stops the search).
Value firstPresent(const Json& map, std::initializer_list<std::string_view> keys);
// The key at the top level, else the same key inside the nested object `nested`.
Value nestedFallback(const Json& map, std::string_view key, std::string_view nested);

// ---- strict conversions ------------------------------------------------------------------
QString text(const Value& v, const QString& fallbackText = {});
std::optional<QString> optText(const Value& v);
Number number(const Value& v, Number fallbackNumber = 0);
std::optional<Number> optNumber(const Value& v);
std::optional<qint64> optInteger(const Value& v); // a JSON integer only (a real fails)
qint64 truncInt(const Value& v);                 // absent gives 0
std::optional<qint64> optTruncInt(const Value& v);
double real(const Value& v);                     // absent gives 0
std::optional<double> optReal(const Value& v);
bool boolean(const Value& v, bool fallbackBool = false);
std::optional<bool> optBool(const Value& v);
// Any value's text form (12 -> "12", true -> "true"); absent stays absent.
std::optional<QString> anyText(const Value& v, bool emptyIsAbsent = false);
// Any value's text form; absent gives the default.
QString anyTextOr(const Value& v, const QString& fallbackText = {});
// A JSON array gives each element's text form; anything else gives absent.
std::optional<QStringList> textList(const Value& v);
// A required key: fails when missing or null.
const Json& required(const Value& v);
// Required text: fails when missing, null or not text.
QString requiredText(const Value& v);
// A required JSON array: fails when missing, null or of another kind.
const Json& requiredArray(const Value& v);
// The same check, giving the value back for a strict conversion: rec::text(rec::requiredKey(v)).
const Value& requiredKey(const Value& v);
// The value kept exactly as read (null when absent).
Json untyped(const Value& v);

enum class ListMode {
    Strict,      // every element must be an object
    ObjectsOnly, // elements that are not objects are skipped
};

// A list of records: a JSON array whose elements are read by `read`; anything else gives an empty list.
template <typename Reader>
auto list(const Value& v, Reader read, ListMode mode = ListMode::Strict)
    -> std::vector<std::decay_t<decltype(read(std::declval<const Json&>()))>>;

// A list of records that must be an array when present: absent or null gives an empty list,
// any other kind than an array fails, and every element must be an object.
template <typename Reader>
auto strictList(const Value& v, Reader read)
    -> std::vector<std::decay_t<decltype(read(std::declval<const Json&>()))>>;

// An optional list of records: absent when the value is not an array.
template <typename Reader>
auto optList(const Value& v, Reader read, ListMode mode = ListMode::Strict)
    -> std::optional<std::vector<std::decay_t<decltype(read(std::declval<const Json&>()))>>>;

// A list of records that must be there: a JSON array; missing, null or any other kind fails.
template <typename Reader>
auto requiredList(const Value& v, Reader read)
    -> std::vector<std::decay_t<decltype(read(std::declval<const Json&>()))>>;

// A list of records that may be absent: missing or null stays absent; any kind but an array fails.
template <typename Reader>
auto optStrictList(const Value& v, Reader read)
    -> std::optional<std::vector<std::decay_t<decltype(read(std::declval<const Json&>()))>>>;

// A list of texts that must be there: a JSON array of JSON strings only; anything else fails.
QStringList requiredTextList(const Value& v);

// A nested record; with missingAsEmpty a missing object is read as {} (all defaults).
template <typename Reader>
auto nested(const Value& v, Reader read, bool missingAsEmpty = false)
    -> std::optional<std::decay_t<decltype(read(std::declval<const Json&>()))>>;

// ---- amounts and quantities --------------------------------------------------------------
// What the application holds as an amount of money or a quantity, either way from 0: less than a
// thousand billion (francs, or units of a product), as a typed amount (app/utils/typed_amount.h).
// An amount of money is besides 0 or at least the currency's smallest unit, one franc: a price of
// 1e-9 is no price. A backend value outside that bound, or one that is not a finite number, is a
// fault and not an amount: the record that holds it cannot be read (TypeError, naming the key),
// never shown clamped or as 0. A quantity (units, a weight, points) may hold any fraction.
inline constexpr double amountLimit = kLargestAmount;
inline constexpr double smallestAmount = kSmallestAmount;
// The number itself when it is an amount of money within the bound; throws otherwise.
Number withinAmountLimit(const Number& n, const Value& where);
// The number itself when it is a quantity within the limit; throws otherwise.
Number withinQuantityLimit(const Number& n, const Value& where);
// Strict: number(v) / optNumber(v) / real(v), held to the bound.
Number amount(const Value& v, Number fallbackNumber = 0);
std::optional<Number> optAmount(const Value& v);
double realAmount(const Value& v);
// Lenient in kind, not in value: asNum's reading (a number, or text that reads as a decimal
// number; absent gives the default), but any other value ("NaN", "1 500", a word, true) and a
// number outside the bound fail the read.
Number asAmount(const Value& v, Number fallbackNumber = 0);
// Most amounts and quantities cannot be below zero (a price, a total, a balance to pay out, a
// number of tickets): for those, a negative number fails the read as well. The signed forms above
// are for what the backend's record means as a difference (a cash count's gap, a balance of
// income and expenses) or may hold below zero (a stock).
Number unsignedAmount(const Value& v, Number fallbackNumber = 0);
std::optional<Number> optUnsignedAmount(const Value& v);
double realUnsignedAmount(const Value& v);
Number asUnsignedAmount(const Value& v, Number fallbackNumber = 0);
// asUnsignedAmount's reading where absent (missing or null) stays absent.
std::optional<Number> optAsUnsignedAmount(const Value& v);
// The same readings for quantities.
Number quantity(const Value& v, Number fallbackNumber = 0);
double realQuantity(const Value& v);
Number unsignedQuantity(const Value& v, Number fallbackNumber = 0);
std::optional<Number> optUnsignedQuantity(const Value& v);
Number asUnsignedQuantity(const Value& v, Number fallbackNumber = 0);
// A count: integer by truncation (absent gives 0), within the limit and not negative.
qint64 count(const Value& v);
std::optional<qint64> optCount(const Value& v);
// An amount as the backend writes it for display: digits grouped by blanks ("1 500", with a plain,
// no-break or narrow no-break space), at most one decimal mark ("," or ".") followed by one or two
// digits, and optionally the currency after it ("F", "FCFA", "F CFA", "XOF"). Anything else (a
// sign, "1,500" or "1.500", whose mark may group thousands, letters) is no amount: absent, as is
// a value outside the bound.
std::optional<Number> displayedAmount(const QString& text);
RECORD_READER(rec::displayedAmount(text))

// ---- lenient conversions (never throw) --------------------------------------------------
// Three-valued: bool unchanged; number != 0; "true"/"1" and "false"/"0" (trimmed, any case); else absent.
std::optional<bool> parseBool(const Value& v);
// Two-valued: as above, but anything that is not true gives false.
bool parseBoolOrFalse(const Value& v);
// Also accepts "yes"/"oui" and "no"/"non"; unknown text and absent give the default.
bool asBool(const Value& v, bool fallbackBool = false);
// A number unchanged; text parsed as a decimal number (integer notation gives an integer).
Number asNum(const Value& v, Number fallbackNumber = 0);
// Lenient integer: real truncated, text parsed as a decimal integer, anything else 0.
qint64 parseInt(const Value& v);
// Lenient real: integer widened, text parsed as a real, anything else 0.
double parseDouble(const Value& v);
// Lenient optional number: a number unchanged, text trimmed and parsed as a decimal number
// (integer notation gives an integer); text that does not parse and any other kind give absent.
std::optional<Number> parseNumber(const Value& v);

// ---- text repairs ------------------------------------------------------------------------
// Undoes UTF-8 bytes read as Latin-1 in a record field ("CafÃ©" -> "Café"), conservatively.
QString normalizeText(const QString& text);
QString normalizeText(const Value& v);
// Absent (missing or null) stays absent; any other value is repaired as above.
std::optional<QString> optNormalizeText(const Value& v);
// The same for messages: trims first and accepts the result only when it is clean.
QString normalizeMessageText(const QString& text);
QString normalizeMessageText(const Value& v);

// ---- dates -------------------------------------------------------------------------------
// Parses ISO-8601 text; anything else (or text that does not parse) gives absent.
std::optional<QDateTime> isoDate(const Value& v);
std::optional<QDateTime> parseIsoDate(const QString& text);
// ISO-8601 text as parseIsoDate reads it, in its parts: the offset from UTC in seconds when the
// text gives a zone ("Z" is 0), none for a local time.
struct IsoParts {
    QDate date;
    QTime time;
    std::optional<int> offsetSeconds;
};
std::optional<IsoParts> parseIsoParts(const QString& text);
// Strict date text: must be text when present (fails otherwise); missing, null, or text that
// does not parse gives the current local time.
QDateTime isoDateOrNow(const Value& v);
// ISO-8601 extended form to the millisecond, "Z" for UTC: 2024-03-01T14:05:00.000
QString isoText(const QDateTime& dateTime);

// ---- JSON text ---------------------------------------------------------------------------
// Arrays and objects nested deeper than this are refused by parse().
inline constexpr int maxNestingDepth = 256;
// Decodes JSON text; throws FormatError (position only) when it is not JSON, holds a number
// out of range or is nested deeper than maxNestingDepth.
Json parse(const QByteArray& utf8);
RECORD_READER(rec::parse(bytes))
Json parse(const QString& text);
RECORD_READER(rec::parse(text))
// Decodes JSON text that must hold an object.
Json parseObject(const QString& text);
RECORD_READER(rec::parseObject(text))
// Compact JSON text (invalid UTF-8 in strings is replaced, never thrown).
QString dump(const Json& json);
QByteArray dumpUtf8(const Json& json);
RECORD_READER(rec::dumpUtf8(json))
// Appends `utf8` to `out` as a JSON text value, quoted and escaped as dump() writes it.
void appendJsonText(std::string& out, std::string utf8);
// The text form of any JSON value as a record field shows it: text unquoted, numbers in their kind.
QString displayText(const Json& value);
RECORD_READER(rec::displayText(json))

QString fromStd(const std::string& utf8);
std::string toStd(const QString& text);

// ---- writer ------------------------------------------------------------------------------
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsSharedPtr : std::false_type {};
template <typename T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

// The JSON value of a field: absent as null, integers as integers, reals as reals,
// records by their writer (toMap, or toJson returning a map).
template <typename T>
Json json(const T& value)
{
    if constexpr (IsOptional<T>::value)
        return value ? json(*value) : Json(nullptr);
    else if constexpr (IsSharedPtr<T>::value)
        return value ? json(*value) : Json(nullptr);
    else if constexpr (std::is_same_v<T, Json>)
        return value;
    else if constexpr (std::is_same_v<T, QString>)
        return toStd(value);
    else if constexpr (std::is_same_v<T, QStringList>) {
        Json array = Json::array();
        for (const QString& item : value)
            array.push_back(toStd(item));
        return array;
    } else if constexpr (std::is_same_v<T, bool>)
        return Json(value);
    else if constexpr (std::is_integral_v<T>)
        return Json(qint64(value));
    else if constexpr (std::is_floating_point_v<T>)
        return Json(double(value));
    else if constexpr (std::is_same_v<T, Number>)
        return value.toJson();
    else if constexpr (std::is_same_v<T, QDateTime>)
        return toStd(isoText(value));
    else if constexpr (IsVector<T>::value) {
        Json array = Json::array();
        for (const auto& item : value)
            array.push_back(json(item));
        return array;
    } else if constexpr (requires { value.toMap(); })
        return value.toMap();
    else
        return value.toJson();
}

// Takes out the entries whose value is null (and, with emptyTextToo, the empty texts), for
// writers that drop absent entries.
void dropAbsent(Json& map, bool emptyTextToo = false);

// copy-with: a given change replaces the field, an unset one keeps the current value.
template <typename Field, typename Change>
void replaceIfGiven(Field& field, const std::optional<Change>& change)
{
    if (change)
        field = *change;
}

// ---- text form ---------------------------------------------------------------------------
// How a field value shows in a record's text form: absent as "null", lists as [a, b].
template <typename T>
QString display(const T& value)
{
    if constexpr (IsOptional<T>::value || IsSharedPtr<T>::value)
        return value ? display(*value) : QStringLiteral("null");
    else if constexpr (std::is_same_v<T, QString>)
        return value;
    else if constexpr (std::is_same_v<T, Json>)
        return displayText(value);
    else if constexpr (std::is_same_v<T, QStringList>)
        return QLatin1Char('[') + value.join(QStringLiteral(", ")) + QLatin1Char(']');
    else if constexpr (std::is_same_v<T, bool>)
        return value ? QStringLiteral("true") : QStringLiteral("false");
    else if constexpr (std::is_integral_v<T>)
        return QString::number(qint64(value));
    else if constexpr (std::is_floating_point_v<T>)
        return Number(double(value)).toString();
    else if constexpr (std::is_same_v<T, Number>)
        return value.toString();
    else if constexpr (std::is_same_v<T, QDateTime>)
        return value.toString(Qt::ISODateWithMs);
    else if constexpr (IsVector<T>::value) {
        QStringList parts;
        for (const auto& item : value)
            parts << display(item);
        return display(parts);
    } else
        return value.toString();
}

// A text as a JSON string literal ("a \"b\""), absent as null: for text forms that must tell
// every value apart (the text "null" from an absent value, a text holding ", label: " from two fields).
QString quoted(const QString& text);
QString quoted(const std::optional<QString>& text);

// Builds "Name(label: value, label: value)".
class TextForm {
public:
    explicit TextForm(const char* name) : m_text(QString::fromLatin1(name) + QLatin1Char('(')) {}

    template <typename T>
    TextForm& field(const char* label, const T& value)
    {
        if (!m_first)
            m_text += QStringLiteral(", ");
        m_first = false;
        m_text += QString::fromLatin1(label) + QStringLiteral(": ") + display(value);
        return *this;
    }
    QString str() const { return m_text + QLatin1Char(')'); }

private:
    QString m_text;
    bool m_first = true;
};

// ---- hash --------------------------------------------------------------------------------
// A JSON value's hash as its equality sees it: numbers by value (1 and 1.0 are equal, so they
// hash alike), arrays and objects from their elements in order.
size_t hashJson(const Json& value);

template <typename T>
size_t hashOf(const T& value)
{
    if constexpr (IsOptional<T>::value)
        return value ? hashOf(*value) + 1 : 0;
    else if constexpr (IsSharedPtr<T>::value)
        return std::hash<const void*>{}(value.get()); // identity
    else if constexpr (std::is_same_v<T, Number>)
        return std::hash<double>{}(value.toDouble());
    else if constexpr (std::is_same_v<T, Json>)
        return hashJson(value);
    else if constexpr (std::is_same_v<T, QDateTime>)
        return std::hash<qint64>{}(value.toMSecsSinceEpoch());
    else if constexpr (IsVector<T>::value) {
        size_t seed = 0;
        for (const auto& item : value)
            seed = seed * 31 + hashOf(item);
        return seed;
    } else if constexpr (requires { value.hashCode(); })
        return value.hashCode();
    else
        return size_t(qHash(value));
}

template <typename... T>
size_t hashAll(const T&... values)
{
    size_t seed = 17;
    ((seed = seed * 31 + hashOf(values)), ...);
    return seed;
}

// ---- template definitions ----------------------------------------------------------------
[[noreturn]] void throwKindError(const Value& v, const char* expected);

template <typename Reader>
auto list(const Value& v, Reader read, ListMode mode)
    -> std::vector<std::decay_t<decltype(read(std::declval<const Json&>()))>>
{
    std::vector<std::decay_t<decltype(read(std::declval<const Json&>()))>> out;
    if (v.absent() || !v.json->is_array())
        return out;
    for (const Json& element : *v.json) {
        if (!element.is_object()) {
            if (mode == ListMode::ObjectsOnly)
                continue;
            throwKindError(Value(&element, v.key + "[]"), "object");
        }
        out.push_back(read(element));
    }
    return out;
}

template <typename Reader>
auto strictList(const Value& v, Reader read)
    -> std::vector<std::decay_t<decltype(read(std::declval<const Json&>()))>>
{
    if (!v.absent() && !v.json->is_array())
        throwKindError(v, "List");
    return list(v, read, ListMode::Strict);
}

template <typename Reader>
auto optList(const Value& v, Reader read, ListMode mode)
    -> std::optional<std::vector<std::decay_t<decltype(read(std::declval<const Json&>()))>>>
{
    if (v.absent() || !v.json->is_array())
        return std::nullopt;
    return list(v, read, mode);
}

template <typename Reader>
auto requiredList(const Value& v, Reader read)
    -> std::vector<std::decay_t<decltype(read(std::declval<const Json&>()))>>
{
    requiredArray(v);
    return list(v, read);
}

template <typename Reader>
auto optStrictList(const Value& v, Reader read)
    -> std::optional<std::vector<std::decay_t<decltype(read(std::declval<const Json&>()))>>>
{
    if (v.absent())
        return std::nullopt;
    return requiredList(v, read);
}

template <typename Reader>
auto nested(const Value& v, Reader read, bool missingAsEmpty)
    -> std::optional<std::decay_t<decltype(read(std::declval<const Json&>()))>>
{
    if (v.absent()) {
        if (missingAsEmpty)
            return read(Json::object());
        return std::nullopt;
    }
    if (!v.json->is_object())
        throwKindError(v, "object");
    return read(*v.json);
}

} // namespace rec
