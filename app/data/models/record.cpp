/*
 * Turns JSON values into typed record fields and back. A key look-up gives a Value, which is a
 * pointer into the map plus the key's name, so the map must outlive it; a conversion then takes
 * that Value. The strict conversions rest on a few optional-returning functions that throw on a
 * wrong kind, and their variants with a default replace only an absent value. Amounts and
 * quantities add range and sign checks on top, while the lenient conversions give a default or
 * absent instead of throwing. Text is parsed, and refused when malformed or nested too deeply,
 * before a look-up can start.
 */
#include "app/data/models/record.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>

namespace rec {
namespace {

// Signs of UTF-8 read as Latin-1: C3 starts the two bytes of letters such as é, C2 those of signs
// such as °, and E2 starts three-byte characters such as the curly apostrophe. U+FFFD is what Qt
// puts where bytes do not decode.
const QChar kAtilde(0x00C3);      // Ã
const QChar kAcircumflex(0x00C2); // Â
const QChar kSmallACirc(0x00E2);  // â
const QChar kReplacement(0xFFFD);

const char* kindName(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "object";
    case Json::value_t::array: return "array";
    case Json::value_t::string: return "string";
    case Json::value_t::boolean: return "bool";
    // The library stores integers as signed or unsigned; messages make no difference between the
    // two.
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "int";
    case Json::value_t::number_float: return "double";
    default: return "unknown";
    }
}

// The value must already be known to be a number, since get() throws on other kinds.
Number numberOf(const Json& value)
{
    if (value.is_number_float())
        return Number(value.get<double>());
    // Tested before the signed reading, because the parser stores every non-negative integer as
    // unsigned. 9223372036854775808 is one past the signed maximum and would wrap to a negative
    // number if cast.
    if (value.is_number_unsigned()) {
        const quint64 unsignedValue = value.get<quint64>();
        if (unsignedValue > quint64(std::numeric_limits<qint64>::max()))
            return Number(double(unsignedValue)); // too large for an integer: kept as a real
        return Number(qint64(unsignedValue));
    }
    return Number(value.get<qint64>());
}

// The deepest nesting of arrays and objects in JSON text, counted outside strings; stops
// counting once `limit` is passed. Invalid text gives some depth; the parser refuses it anyway.
int nestingDepth(const QByteArray& utf8, int limit)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    // Going byte by byte works for UTF-8 because the bytes of a multi-byte character are all above
    // the ASCII range and cannot look like a quote or bracket. Brackets inside strings are
    // skipped: {"a":"[["} has depth 1.
    for (const char c : utf8) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit)
                break;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// Text as a decimal number: integer notation gives an integer, any other number notation a real.
std::optional<Number> parseDecimal(const QString& raw)
{
    // "12" gives an integer, "12.0" and "1e3" give reals, and a run of digits too long for 64 bits
    // falls through to a real. "1 500" and "1,500" parse as neither and give absent.
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 integer = text.toLongLong(&ok, 10);
    if (ok)
        return Number(integer);
    const double realValue = text.toDouble(&ok);
    if (ok)
        return Number(realValue);
    return std::nullopt;
}

// Latin-1 bytes of the text decoded as UTF-8; absent when a character is above U+00FF.
std::optional<QString> latin1AsUtf8(const QString& text)
{
    // Checked first because toLatin1() cannot represent such characters and would lose them. A
    // text holding one was not made of single bytes read as Latin-1.
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return std::nullopt;
    return QString::fromUtf8(text.toLatin1());
}

// Absent becomes empty text here; displayText() alone would turn a JSON null into the word "null".
QString valueAsText(const Value& v)
{
    return v.absent() ? QString() : displayText(*v.json);
}

} // namespace

QString Number::toString() const
{
    if (m_isInteger)
        return QString::number(m_integer);
    // NaN and the infinities are handled before the JSON writer, which would print them as null.
    if (std::isnan(m_real))
        return QStringLiteral("NaN");
    if (std::isinf(m_real))
        return m_real > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // The JSON writer gives the shortest digits that read back as the same real and keeps the mark
    // of a real: 1500.0 shows as "1500.0", the integer as "1500".
    return fromStd(Json(m_real).dump());
}

qint64 Number::toInt() const
{
    if (m_isInteger)
        return m_integer;
    if (std::isnan(m_real))
        return 0;
    // Saturated at the ends of the integer range; 2^63 itself is already outside it.
    constexpr double kTop = 9223372036854775808.0;
    // Converting a real outside the integer range is undefined in C++, so both ends are cut off
    // first. The top uses >= because 2^63 does not fit, the bottom uses < because -2^63 does.
    if (m_real >= kTop)
        return std::numeric_limits<qint64>::max();
    if (m_real < -kTop)
        return std::numeric_limits<qint64>::min();
    return qint64(m_real);
}

// Integer results that do not fit in 64 bits become reals, as they would in a double-based number.
Number operator+(const Number& a, const Number& b)
{
    qint64 sum = 0;
    // The kind tests must come first: the two members share storage, so m_integer means something
    // only when m_isInteger is set. The builtin reports overflow, and the sum is then redone in
    // reals: the largest integer plus 1 gives 9223372036854775808 as a real.
    if (a.m_isInteger && b.m_isInteger && !__builtin_add_overflow(a.m_integer, b.m_integer, &sum))
        return Number(sum);
    return Number(a.toDouble() + b.toDouble());
}

Number operator-(const Number& a, const Number& b)
{
    qint64 difference = 0;
    if (a.m_isInteger && b.m_isInteger && !__builtin_sub_overflow(a.m_integer, b.m_integer, &difference))
        return Number(difference);
    return Number(a.toDouble() - b.toDouble());
}

Number operator*(const Number& a, const Number& b)
{
    qint64 product = 0;
    if (a.m_isInteger && b.m_isInteger && !__builtin_mul_overflow(a.m_integer, b.m_integer, &product))
        return Number(product);
    return Number(a.toDouble() * b.toDouble());
}

// A missing key and a JSON null both show as "null". An integer under salesId read as text gives:
// type 'int' is not a subtype of type 'String' at key 'salesId'.
void throwKindError(const Value& v, const char* expected)
{
    throw TypeError(std::string("type '") + (v.json ? kindName(*v.json) : "null") + "' is not a subtype of type '"
                    + expected + "' at key '" + v.key + "'");
}

// ---- key look-up -------------------------------------------------------------------------

Value at(const Json& map, std::string_view key)
{
    if (map.is_object()) {
        const auto it = map.find(key);
        if (it != map.end())
            return Value(&*it, std::string(key));
    }
    return Value(nullptr, std::string(key));
}

// Skips nulls: with {"a": null, "b": 1} and the keys a, b it finds b. When nothing is found the
// Value carries the first key, the one an error message then names, so the key list must not be
// empty.
Value fallback(const Json& map, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys) {
        Value found = at(map, key);
        if (!found.absent())
            return found;
    }
    return Value(nullptr, std::string(*keys.begin()));
}

Value firstPresent(const Json& map, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys) {
        Value found = at(map, key);
        // Tests the pointer, not absent(): with {"a": null, "b": 1} the search ends at a, and the
        // result counts as absent.
        if (found.json)
            return found;
    }
    return Value(nullptr, std::string(*keys.begin()));
}

Value nestedFallback(const Json& map, std::string_view key, std::string_view nestedName)
{
    Value top = at(map, key);
    if (!top.absent())
        return top;
    const Value inner = at(map, nestedName);
    // A nested value that is not an object is passed over without an error, leaving the absent
    // top-level result with its key name.
    if (!inner.absent() && inner.json->is_object())
        return at(*inner.json, key);
    return top;
}

// ---- strict conversions ------------------------------------------------------------------

QString text(const Value& v, const QString& fallbackText)
{
    return optText(v).value_or(fallbackText);
}

std::optional<QString> optText(const Value& v)
{
    if (v.absent())
        return std::nullopt;
    // Nothing is converted here: the number 12 throws and does not become "12". anyText() is the
    // form that converts.
    if (!v.json->is_string())
        throwKindError(v, "String");
    return fromStd(v.json->get_ref<const std::string&>());
}

Number number(const Value& v, Number fallbackNumber)
{
    return optNumber(v).value_or(fallbackNumber);
}

std::optional<Number> optNumber(const Value& v)
{
    if (v.absent())
        return std::nullopt;
    if (!v.json->is_number())
        throwKindError(v, "num");
    return numberOf(*v.json);
}

std::optional<qint64> optInteger(const Value& v)
{
    if (v.absent())
        return std::nullopt;
    // 5.0 throws because it is stored as a real. An unsigned value above the signed maximum passes
    // this test, becomes a real in numberOf() and comes out of toInt() as the largest integer.
    if (!v.json->is_number_integer() && !v.json->is_number_unsigned())
        throwKindError(v, "int");
    return numberOf(*v.json).toInt();
}

qint64 truncInt(const Value& v)
{
    return optTruncInt(v).value_or(0);
}

std::optional<qint64> optTruncInt(const Value& v)
{
    const auto n = optNumber(v);
    if (!n)
        return std::nullopt;
    // Drops the fraction, towards zero: 12.9 gives 12 and -12.9 gives -12.
    return n->toInt();
}

double real(const Value& v)
{
    return optReal(v).value_or(0.0);
}

std::optional<double> optReal(const Value& v)
{
    const auto n = optNumber(v);
    if (!n)
        return std::nullopt;
    return n->toDouble();
}

bool boolean(const Value& v, bool fallbackBool)
{
    return optBool(v).value_or(fallbackBool);
}

std::optional<bool> optBool(const Value& v)
{
    if (v.absent())
        return std::nullopt;
    // Only true and false pass; 1 and "true" throw. parseBool() and asBool() accept those.
    if (!v.json->is_boolean())
        throwKindError(v, "bool");
    return v.json->get<bool>();
}

std::optional<QString> anyText(const Value& v, bool emptyIsAbsent)
{
    if (v.absent())
        return std::nullopt;
    // Arrays and objects come out as compact JSON text, so no kind fails here.
    QString out = displayText(*v.json);
    if (emptyIsAbsent && out.isEmpty())
        return std::nullopt;
    return out;
}

QString anyTextOr(const Value& v, const QString& fallbackText)
{
    return anyText(v).value_or(fallbackText);
}

std::optional<QStringList> textList(const Value& v)
{
    if (v.absent() || !v.json->is_array())
        return std::nullopt;
    QStringList out;
    for (const Json& element : *v.json)
        out << displayText(element);
    return out;
}

// The reference points into the JSON the look-up was made on and lasts no longer than that.
const Json& required(const Value& v)
{
    if (v.absent())
        throw TypeError("missing required key '" + v.key + "'");
    return *v.json;
}

QString requiredText(const Value& v)
{
    // Must run first: it throws on an absent value, so the optional dereferenced next always holds
    // a text. Empty text passes.
    required(v);
    return *optText(v);
}

const Json& requiredArray(const Value& v)
{
    const Json& value = required(v);
    if (!value.is_array())
        throwKindError(v, "List");
    return value;
}

QStringList requiredTextList(const Value& v)
{
    QStringList out;
    for (const Json& element : requiredArray(v)) {
        // A null element fails as well. The message names the list with "[]" added, so an error in
        // "tags" is reported at key 'tags[]'.
        if (!element.is_string())
            throwKindError(Value(&element, v.key + "[]"), "String");
        out << fromStd(element.get_ref<const std::string&>());
    }
    return out;
}

// Hands back its own argument, so with a temporary such as at(m, "x") the result must be used
// within the same expression.
const Value& requiredKey(const Value& v)
{
    (void)required(v);
    return v;
}

Json untyped(const Value& v)
{
    // A deep copy, so the record does not depend on the map it was read from.
    return v.json ? *v.json : Json(nullptr);
}

// ---- amounts and quantities --------------------------------------------------------------

namespace {

// Tells withinBound() whether the smallest-unit rule applies; the upper limit holds for both.
enum class Measure { money, quantity };

Number withinBound(const Number& n, const Value& where, Measure measure)
{
    const double value = n.toDouble();
    // The finite test is needed for NaN, which compares false with everything and would pass the
    // limit. The limit itself is already refused.
    if (!std::isfinite(value) || std::abs(value) >= amountLimit)
        throw TypeError("a number beyond what an amount can be at key '" + where.key + "'");
    // Zero is exempt, as it means no money. With a smallest unit of 1, 0.5 and -0.5 both fail as
    // money, while 0.5 passes as a quantity.
    if (measure == Measure::money && value != 0 && std::abs(value) < smallestAmount)
        throw TypeError("an amount below the currency's smallest unit at key '" + where.key + "'");
    return n;
}

Number notNegative(const Number& n, const Value& where)
{
    if (n.toDouble() < 0)
        throw TypeError("a negative number where an amount cannot be below zero at key '" + where.key + "'");
    return n;
}

std::optional<Number> optBounded(const Value& v, Measure measure)
{
    const std::optional<Number> n = optNumber(v);
    if (!n)
        return std::nullopt;
    return withinBound(*n, v, measure);
}

Number asBounded(const Value& v, Number fallbackNumber, Measure measure)
{
    // The default is returned as given, without any bound check.
    if (v.absent())
        return fallbackNumber;
    if (v.json->is_number())
        return withinBound(numberOf(*v.json), v, measure);
    // Text that does not parse and kinds other than number or text end in the same error. Empty
    // text fails too, where asNum() would give its default.
    const std::optional<Number> parsed = v.json->is_string() ? parseDecimal(displayText(*v.json)) : std::nullopt;
    if (!parsed)
        throwKindError(v, "num");
    return withinBound(*parsed, v, measure);
}

} // namespace

Number withinAmountLimit(const Number& n, const Value& where)
{
    return withinBound(n, where, Measure::money);
}

Number withinQuantityLimit(const Number& n, const Value& where)
{
    return withinBound(n, where, Measure::quantity);
}

Number amount(const Value& v, Number fallbackNumber)
{
    // Only the value read is held to the bound; the caller's default is not checked.
    return optAmount(v).value_or(fallbackNumber);
}

std::optional<Number> optAmount(const Value& v)
{
    return optBounded(v, Measure::money);
}

double realAmount(const Value& v)
{
    return amount(v).toDouble();
}

Number asAmount(const Value& v, Number fallbackNumber)
{
    return asBounded(v, fallbackNumber, Measure::money);
}

Number unsignedAmount(const Value& v, Number fallbackNumber)
{
    return optUnsignedAmount(v).value_or(fallbackNumber);
}

std::optional<Number> optUnsignedAmount(const Value& v)
{
    // Kind and bound are checked before the sign, so -5 is refused by notNegative(), but a
    // negative fraction of the smallest unit is already refused here.
    const std::optional<Number> n = optAmount(v);
    if (!n)
        return std::nullopt;
    return notNegative(*n, v);
}

double realUnsignedAmount(const Value& v)
{
    return unsignedAmount(v).toDouble();
}

Number asUnsignedAmount(const Value& v, Number fallbackNumber)
{
    // Returns before the sign check, so a caller may pass a negative default as a marker. Past
    // this point the value is present, and asAmount() has no use for its own default.
    if (v.absent())
        return fallbackNumber;
    return notNegative(asAmount(v), v);
}

std::optional<Number> optAsUnsignedAmount(const Value& v)
{
    if (v.absent())
        return std::nullopt;
    return asUnsignedAmount(v);
}

Number quantity(const Value& v, Number fallbackNumber)
{
    return optBounded(v, Measure::quantity).value_or(fallbackNumber);
}

double realQuantity(const Value& v)
{
    return quantity(v).toDouble();
}

Number unsignedQuantity(const Value& v, Number fallbackNumber)
{
    return optUnsignedQuantity(v).value_or(fallbackNumber);
}

std::optional<Number> optUnsignedQuantity(const Value& v)
{
    const std::optional<Number> n = optBounded(v, Measure::quantity);
    if (!n)
        return std::nullopt;
    return notNegative(*n, v);
}

Number asUnsignedQuantity(const Value& v, Number fallbackNumber)
{
    if (v.absent())
        return fallbackNumber;
    // Same path as asUnsignedAmount() without the smallest-unit rule: "0.25" is read as 0.25.
    return notNegative(asBounded(v, fallbackNumber, Measure::quantity), v);
}

qint64 count(const Value& v)
{
    return optCount(v).value_or(0);
}

std::optional<qint64> optCount(const Value& v)
{
    const std::optional<Number> n = optBounded(v, Measure::quantity);
    if (!n)
        return std::nullopt;
    // The sign is checked before truncation: -0.5 fails instead of turning into 0, and 2.9 gives
    // 2.
    return notNegative(*n, v).toInt();
}

std::optional<Number> displayedAmount(const QString& text)
{
    // Digits in groups of three after the first (1 to 3 digits), or one run of digits; then a
    // mark and one or two decimals; then the currency.
    static const QRegularExpression shape(QStringLiteral(
        "^\\s*([0-9]{1,3}(?:[ \\x{00A0}\\x{202F}][0-9]{3})+|[0-9]+)(?:[.,]([0-9]{1,2}))?[\\s\\x{00A0}]*(?:F[\\s\\x{00A0}]*CFA|FCFA|F|XOF)?\\s*$"));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // "1 500,5 F" is captured as "1 500" and "5"; the blanks are removed and the parts joined with
    // a point, giving 1500.5. "1.500" never gets here, because a mark takes at most two digits
    // after it.
    QString digits = match.captured(1);
    digits.remove(QRegularExpression(QStringLiteral("[ \\x{00A0}\\x{202F}]")));
    const QString decimals = match.captured(2);
    std::optional<Number> value;
    if (decimals.isEmpty()) {
        bool ok = false;
        const qint64 whole = digits.toLongLong(&ok);
        // A run of digits too long for 64 bits leaves the value unset, and the check below then
        // gives absent.
        if (ok)
            value = Number(whole);
    } else {
        bool ok = false;
        const double real = (digits + QLatin1Char('.') + decimals).toDouble(&ok);
        if (ok)
            value = Number(real);
    }
    // The bounds of withinBound(), but giving absent instead of throwing. No absolute value is
    // needed, since the pattern admits no sign.
    if (!value || !std::isfinite(value->toDouble()) || value->toDouble() >= amountLimit
        || (value->toDouble() != 0 && value->toDouble() < smallestAmount))
        return std::nullopt;
    return value;
}

// ---- lenient conversions -----------------------------------------------------------------

std::optional<bool> parseBool(const Value& v)
{
    if (v.absent())
        return std::nullopt;
    const Json& value = *v.json;
    if (value.is_boolean())
        return value.get<bool>();
    // Any number but 0 is true, so 2 gives true while the text "2" gives absent.
    if (value.is_number())
        return numberOf(value).toDouble() != 0;
    if (value.is_string()) {
        const QString t = fromStd(value.get_ref<const std::string&>()).trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1"))
            return true;
        if (t == QLatin1String("false") || t == QLatin1String("0"))
            return false;
    }
    return std::nullopt;
}

bool parseBoolOrFalse(const Value& v)
{
    return parseBool(v).value_or(false);
}

bool asBool(const Value& v, bool fallbackBool)
{
    if (v.absent())
        return fallbackBool;
    const Json& value = *v.json;
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return numberOf(value).toDouble() != 0;
    // Arrays and objects become JSON text, match none of the words and so give the default, as
    // does empty text.
    const QString t = displayText(value).trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes") || t == QLatin1String("oui"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("no") || t == QLatin1String("non"))
        return false;
    return fallbackBool;
}

Number asNum(const Value& v, Number fallbackNumber)
{
    if (v.absent())
        return fallbackNumber;
    if (v.json->is_number())
        return numberOf(*v.json);
    // Other kinds go through their text form: true becomes "true", does not parse and gives the
    // default.
    return parseDecimal(displayText(*v.json)).value_or(fallbackNumber);
}

qint64 parseInt(const Value& v)
{
    if (v.absent())
        return 0;
    const Json& value = *v.json;
    if (value.is_number())
        return numberOf(value).toInt();
    if (value.is_string()) {
        bool ok = false;
        // Only whole numbers in text count: "12.5" gives 0, although the JSON number 12.5 gives
        // 12.
        const qint64 parsed = fromStd(value.get_ref<const std::string&>()).trimmed().toLongLong(&ok, 10);
        return ok ? parsed : 0;
    }
    return 0;
}

double parseDouble(const Value& v)
{
    if (v.absent())
        return 0;
    const Json& value = *v.json;
    if (value.is_number())
        return numberOf(value).toDouble();
    if (value.is_string()) {
        bool ok = false;
        // "12" and "12.5" both parse; a decimal comma does not, so "12,5" gives 0.
        const double parsed = fromStd(value.get_ref<const std::string&>()).trimmed().toDouble(&ok);
        return ok ? parsed : 0;
    }
    return 0;
}

std::optional<Number> parseNumber(const Value& v)
{
    if (v.absent())
        return std::nullopt;
    if (v.json->is_number())
        return numberOf(*v.json);
    // Unlike asNum(), the caller can tell unreadable text from a real 0, because failure gives
    // absent.
    if (v.json->is_string())
        return parseDecimal(fromStd(v.json->get_ref<const std::string&>()));
    return std::nullopt;
}

// ---- text repairs ------------------------------------------------------------------------

QString normalizeText(const QString& text)
{
    if (text.isEmpty())
        return text;
    // Text without any of these signs is returned as it is, which covers plain ASCII and text
    // whose accents are already right, such as "Café".
    if (!text.contains(kAtilde) && !text.contains(kSmallACirc) && !text.contains(kReplacement))
        return text;
    const auto decoded = latin1AsUtf8(text);
    if (!decoded)
        return text;
    // "CafÃ©" holds the bytes C3 A9, which decode to é, so "Café" is returned. In "gâteau" the
    // byte E2 is followed by a plain t, which is not UTF-8, so U+FFFD appears and the decoded text
    // is not taken here.
    if (!decoded->contains(kAtilde) && !decoded->contains(kReplacement))
        return *decoded;
    static const QString accented = QStringLiteral("éèàùôêîç");
    for (QChar c : accented)
        if (decoded->contains(c))
            return *decoded;
    return text;
}

QString normalizeText(const Value& v)
{
    return normalizeText(valueAsText(v));
}

std::optional<QString> optNormalizeText(const Value& v)
{
    if (v.absent())
        return std::nullopt;
    return normalizeText(v);
}

QString normalizeMessageText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QString();
    // Also looks for Â, which normalizeText() does not: "25Â°" holds C2 B0 and becomes "25°".
    if (!trimmed.contains(kAtilde) && !trimmed.contains(kAcircumflex) && !trimmed.contains(kSmallACirc)
        && !trimmed.contains(kReplacement))
        return trimmed;
    const auto decoded = latin1AsUtf8(trimmed);
    if (!decoded)
        return trimmed;
    // Any sign of a bad decoding keeps the trimmed original, so a correct "gâteau" survives.
    if (!decoded->isEmpty() && !decoded->contains(kAtilde) && !decoded->contains(kReplacement))
        return *decoded;
    return trimmed;
}

QString normalizeMessageText(const Value& v)
{
    return normalizeMessageText(valueAsText(v));
}

// ---- dates -------------------------------------------------------------------------------

std::optional<QDateTime> isoDate(const Value& v)
{
    if (v.absent() || !v.json->is_string())
        return std::nullopt;
    return parseIsoDate(fromStd(v.json->get_ref<const std::string&>()));
}

std::optional<IsoParts> parseIsoParts(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?\s*(Z|[+-]\d\d(?::?\d\d)?)?)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    // Separators are optional, so "20240301" reads as 2024-03-01. A zone is accepted only after a
    // time.
    const auto m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    IsoParts parts;
    parts.date = QDate(m.capturedView(1).toInt(), m.capturedView(2).toInt(), m.capturedView(3).toInt());
    const QStringView fraction = m.capturedView(7);
    // Padded on the right because the digits are a fraction: ".5" is 500 ms, not 5. Digits past
    // the third are dropped, so ".123456" gives 123.
    const int millis = fraction.isEmpty() ? 0 : fraction.left(3).toString().leftJustified(3, QLatin1Char('0')).toInt();
    // Groups that did not match convert to 0, so a date alone means midnight.
    parts.time = QTime(m.capturedView(4).toInt(), m.capturedView(5).toInt(), m.capturedView(6).toInt(), millis);
    // The pattern checks digits only; this refuses 2024-02-30 or hour 24.
    if (!parts.date.isValid() || !parts.time.isValid())
        return std::nullopt;
    const QStringView zone = m.capturedView(8);
    // Leaves offsetSeconds unset, which differs from 0: unset is local time, 0 is UTC.
    if (zone.isEmpty())
        return parts;
    parts.offsetSeconds = 0;
    if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) != 0) {
        // Without the colon the positions are fixed: "+05:30" becomes "+0530" and gives 19800,
        // while "-03" has no minutes and gives -10800.
        const QString digits = zone.toString().remove(QLatin1Char(':'));
        const int sign = digits.startsWith(QLatin1Char('-')) ? -1 : 1;
        const int hours = digits.mid(1, 2).toInt();
        const int minutes = digits.size() > 3 ? digits.mid(3, 2).toInt() : 0;
        parts.offsetSeconds = sign * (hours * 3600 + minutes * 60);
    }
    return parts;
}

std::optional<QDateTime> parseIsoDate(const QString& text)
{
    const std::optional<IsoParts> parts = parseIsoParts(text);
    if (!parts)
        return std::nullopt;
    if (!parts->offsetSeconds)
        return QDateTime(parts->date, parts->time);
    // The offset is subtracted because local time is UTC plus offset: 14:05+01:00 becomes 13:05
    // UTC. The original offset is not kept.
    return QDateTime(parts->date, parts->time, QTimeZone::utc()).addSecs(-*parts->offsetSeconds);
}

QDateTime isoDateOrNow(const Value& v)
{
    // text() throws on a value that is not text. With the current time as default, two reads of
    // the same undated record can differ.
    return parseIsoDate(text(v)).value_or(QDateTime::currentDateTime());
}

QString isoText(const QDateTime& dateTime)
{
    // Times with a zone or offset are converted to UTC and marked "Z"; local ones get no mark, so
    // parseIsoDate() reads each back in the same sense.
    const bool utc = dateTime.timeSpec() != Qt::LocalTime;
    const QDateTime shown = utc ? dateTime.toUTC() : dateTime;
    return shown.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + (utc ? QStringLiteral("Z") : QString());
}

// ---- writer ------------------------------------------------------------------------------

void dropAbsent(Json& map, bool emptyTextToo)
{
    for (auto it = map.begin(); it != map.end();) {
        const bool emptyText = it->is_string() && it->get_ref<const std::string&>().empty();
        // Looks at this level only; nulls inside nested objects stay. Erasing invalidates the
        // iterator, so the loop goes on from the one erase() returns.
        if (it->is_null() || (emptyTextToo && emptyText))
            it = map.erase(it);
        else
            ++it;
    }
}

// ---- JSON text ---------------------------------------------------------------------------

Json parse(const QByteArray& utf8)
{
    // Deeper nesting than any record has would only exhaust the stack of the recursive copies
    // and comparisons made later.
    if (nestingDepth(utf8, maxNestingDepth) > maxNestingDepth)
        throw FormatError("invalid JSON (nested deeper than " + std::to_string(maxNestingDepth) + " levels)");
    try {
        return Json::parse(utf8.constBegin(), utf8.constEnd());
    } catch (const Json::parse_error& error) {
        // The library's own message quotes the text around the fault; it may be a secret.
        throw FormatError("invalid JSON (parse error " + std::to_string(error.id) + " at byte "
                          + std::to_string(error.byte) + ")");
    } catch (const Json::exception& error) {
        // A number out of range (1e400) and the like: the error id only, never the text.
        throw FormatError("invalid JSON (error " + std::to_string(error.id) + ")");
    }
}

Json parse(const QString& text)
{
    // Positions in error messages therefore count UTF-8 bytes, not characters: an é before the
    // fault counts as two.
    return parse(text.toUtf8());
}

Json parseObject(const QString& text)
{
    Json value = parse(text);
    // Valid JSON of another kind, such as [] or null, is a FormatError like malformed text, not a
    // TypeError.
    if (!value.is_object())
        throw FormatError(std::string("expected a JSON object, got ") + kindName(value));
    return value;
}

QString dump(const Json& json)
{
    return QString::fromUtf8(dumpUtf8(json));
}

QByteArray dumpUtf8(const Json& json)
{
    // -1 asks for one compact line, and false leaves accents as UTF-8 instead of escaping them.
    // The replace handler matters because the default one throws on invalid UTF-8.
    const std::string text = json.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

void appendJsonText(std::string& out, std::string utf8)
{
    out += Json(std::move(utf8)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

QString displayText(const Json& value)
{
    // Text comes out unquoted, so the text "null" and a JSON null look the same; quoted() tells
    // them apart. Texts inside an array or object keep their quotes.
    switch (value.type()) {
    case Json::value_t::string: return fromStd(value.get_ref<const std::string&>());
    case Json::value_t::null: return QStringLiteral("null");
    case Json::value_t::boolean: return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return numberOf(value).toString();
    default: return dump(value);
    }
}

QString quoted(const QString& text)
{
    return dump(Json(toStd(text)));
}

QString quoted(const std::optional<QString>& text)
{
    return text ? quoted(*text) : QStringLiteral("null");
}

QString fromStd(const std::string& utf8)
{
    // The length is passed explicitly, so a zero character inside the text does not cut it short.
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::string toStd(const QString& text)
{
    return text.toStdString();
}

size_t hashJson(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        // 1 and 1.0 compare equal, so both hash through double. Large integers that round to the
        // same double merely share a hash.
        return std::hash<double>{}(value.get<double>());
    case Json::value_t::array: {
        size_t seed = 3;
        for (const Json& item : value)
            seed = seed * 31 + hashJson(item);
        return seed;
    }
    case Json::value_t::object: {
        size_t seed = 5;
        for (auto it = value.begin(); it != value.end(); ++it)
            seed = (seed * 31 + std::hash<std::string>{}(it.key())) * 31 + hashJson(it.value());
        return seed;
    }
    default:
        // Only kinds without numbers inside get here, such as text, booleans and null, so the
        // library's hash agrees with equality.
        return std::hash<Json>{}(value);
    }
}

} // namespace rec
