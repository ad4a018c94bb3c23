/*
 * Moves a cursor, m_at, once over JSON text it does not own, checking the grammar as it goes and
 * handing values to the caller one at a time. Entering a container pushes an entry on
 * m_firstInContainer, and nextKey() or nextElement() pops it at the close, so each enter call is
 * followed by its next call until that gives false. Reading and skipping share the recursive
 * value(), which builds a tree or, given null, only checks. Errors go through fail(), whose mark
 * is never cleared, so a caller can test failed() once after its loops.
 */
#include "app/data/models/json_scanner.h"

#include "platform/utf8_append.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace rec {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // Letters count on from ten: 'b' gives 1 + 10 = 11.
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool inRange(const char* at, unsigned char low, unsigned char high)
{
    // Compared as unsigned: where char is signed, a byte such as 0xA0 would be negative and fall
    // below both bounds.
    const auto c = static_cast<unsigned char>(*at);
    return c >= low && c <= high;
}

} // namespace

JsonScanner::JsonScanner(std::string_view text)
    : m_at(text.data())
    , m_end(text.data() + text.size())
{
}

JsonScanner JsonScanner::elementsOf(std::string_view elements)
{
    JsonScanner scan(elements);
    scan.m_endClosesArray = true;
    // Stands for the opening bracket that was taken off; nextInContainer() fails without an entry
    // and pops this one when the text ends.
    scan.m_firstInContainer.push_back(true);
    return scan;
}

JsonScanner JsonScanner::insideArray(std::string_view text, size_t depth, bool first, bool runOnly)
{
    JsonScanner scan(text);
    // A depth of 0 would leave no entry for back() below to mark.
    if (depth == 0 || depth > size_t(maxNestingDepth)) {
        scan.fail();
        return scan;
    }
    // The containers around the array have already begun a member or element, so after the array
    // closes they expect a comma or their own closing bracket.
    scan.m_firstInContainer.assign(depth, false);
    scan.m_firstInContainer.back() = first;
    scan.m_runDepth = runOnly ? depth : 0;
    return scan;
}

bool JsonScanner::fail()
{
    m_failed = true;
    // With the cursor at the end, the reading loops stop by themselves. This is also why atEnd()
    // must test m_failed: the position alone would look like a text read whole.
    m_at = m_end;
    return false;
}

void JsonScanner::skipWhiteSpace()
{
    while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
        ++m_at;
}

char JsonScanner::peek()
{
    if (m_failed)
        return 0;
    skipWhiteSpace();
    return m_at < m_end ? *m_at : 0;
}

bool JsonScanner::atEnd()
{
    skipWhiteSpace();
    return !m_failed && m_at == m_end;
}

bool JsonScanner::open(char bracket)
{
    // The limit counts the containers already open, and it also bounds how deep value() can
    // recurse.
    if (peek() != bracket || m_firstInContainer.size() >= size_t(maxNestingDepth))
        return fail();
    ++m_at;
    m_firstInContainer.push_back(true);
    return true;
}

bool JsonScanner::nextInContainer(char closing)
{
    if (m_failed || m_firstInContainer.empty())
        return fail();
    skipWhiteSpace();
    // Only the array at the run's own depth may stop at the end of the text; containers opened
    // inside it still need their closing brackets.
    const bool inRun = m_runDepth != 0 && m_firstInContainer.size() == m_runDepth;
    if (m_at == m_end) {
        if (inRun)
            return false; // the run ends after an element; the array goes on beyond it
        // Outside a run, the end of the text closes only the outermost array of elementsOf();
        // anywhere else a container was cut short.
        if (!m_endClosesArray || m_firstInContainer.size() != 1)
            return fail();
        m_firstInContainer.pop_back();
        return false;
    }
    // A bracket that should have been taken off is not accepted as a close. It then fails below
    // for not being a comma or, before the first element, when the caller reads it as a value.
    const bool closingBracketTakenOff = (m_endClosesArray && m_firstInContainer.size() == 1) || inRun;
    if (*m_at == closing && !closingBracketTakenOff) {
        ++m_at;
        m_firstInContainer.pop_back();
        return false;
    }
    // No comma is due before the first entry. A stray one stays unread and fails the read of the
    // key or value that follows.
    if (m_firstInContainer.back()) {
        m_firstInContainer.back() = false;
        return true;
    }
    if (*m_at != ',')
        return fail();
    // A closing bracket right after the comma is not looked for here: in "[1,]" this gives true,
    // and reading the next value fails on the bracket.
    ++m_at;
    return true;
}

bool JsonScanner::enterObject()
{
    return open('{');
}

bool JsonScanner::nextKey(std::string& key)
{
    if (!nextInContainer('}'))
        return false;
    if (!readString(key))
        return false;
    skipWhiteSpace();
    if (m_at == m_end || *m_at != ':')
        return fail();
    ++m_at;
    return true;
}

bool JsonScanner::enterArray()
{
    return open('[');
}

bool JsonScanner::nextElement()
{
    return nextInContainer(']');
}

bool JsonScanner::readString(std::string& out)
{
    if (peek() != '"')
        return fail();
    ++m_at;
    out.clear();
    return readStringBody(&out);
}

bool JsonScanner::readValue(Json& out)
{
    return value(&out);
}

bool JsonScanner::skipValue()
{
    return value(nullptr);
}

// From after the opening quote to after the closing one; runs of plain characters are copied
// at once.
bool JsonScanner::readStringBody(std::string* out)
{
    // Start of the plain characters not yet copied. For a\nb, "a" is copied at the backslash,
    // readEscape() adds the line feed, and the run restarts at "b".
    const char* run = m_at;
    while (m_at < m_end) {
        const auto c = static_cast<unsigned char>(*m_at);
        if (c == '"') {
            if (out)
                out->append(run, size_t(m_at - run));
            ++m_at;
            return true;
        }
        if (c == '\\') {
            if (out)
                out->append(run, size_t(m_at - run));
            ++m_at;
            if (!readEscape(out))
                return false;
            run = m_at;
        } else if (c < 0x20) {
            return fail(); // a control character must be escaped
        } else if (c >= 0x80) {
            // The checked bytes stay in the run and are copied as they stand.
            if (!readUtf8Sequence())
                return false;
        } else {
            ++m_at;
        }
    }
    return fail(); // the text ends inside the string
}

bool JsonScanner::readHex4(unsigned& value)
{
    if (m_end - m_at < 4)
        return fail();
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(m_at[i]);
        if (digit < 0)
            return fail();
        value = value * 16 + unsigned(digit);
    }
    // The cursor moves only once all four digits are known to be good.
    m_at += 4;
    return true;
}

// From after the backslash.
bool JsonScanner::readEscape(std::string* out)
{
    if (m_at == m_end)
        return fail();
    char plain = 0;
    switch (*m_at++) {
    case '"': plain = '"'; break;
    case '\\': plain = '\\'; break;
    case '/': plain = '/'; break;
    case 'b': plain = '\b'; break;
    case 'f': plain = '\f'; break;
    case 'n': plain = '\n'; break;
    case 'r': plain = '\r'; break;
    case 't': plain = '\t'; break;
    case 'u': {
        unsigned codePoint = 0;
        if (!readHex4(codePoint))
            return false;
        if (codePoint >= 0xDC00 && codePoint <= 0xDFFF)
            return fail(); // a low surrogate alone
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
            unsigned low = 0;
            if (m_end - m_at < 2 || m_at[0] != '\\' || m_at[1] != 'u')
                return fail();
            m_at += 2;
            if (!readHex4(low))
                return false;
            if (low < 0xDC00 || low > 0xDFFF)
                return fail();
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
        }
        if (out)
            platform::appendUtf8(*out, char32_t(codePoint));
        return true;
    }
    default: return fail();
    }
    if (out)
        *out += plain;
    return true;
}

// One well-formed UTF-8 sequence of two to four bytes (no overlong form, no surrogate, nothing
// above U+10FFFF), read past.
bool JsonScanner::readUtf8Sequence()
{
    const auto lead = static_cast<unsigned char>(*m_at);
    int continuations = 0;
    // Only the second byte's range depends on the lead byte. After E0 or F0 a lower one would make
    // an overlong form, after ED a higher one would make a surrogate, and after F4 a higher one
    // would pass U+10FFFF.
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        if (lead == 0xE0)
            secondLow = 0xA0;
        else if (lead == 0xED)
            secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        if (lead == 0xF0)
            secondLow = 0x90;
        else if (lead == 0xF4)
            secondHigh = 0x8F;
    } else {
        return fail();
    }
    // The lead byte counts too: a sequence with two continuations needs three bytes left, so two
    // left fail here.
    if (m_end - m_at <= continuations)
        return fail();
    if (!inRange(m_at + 1, secondLow, secondHigh))
        return fail();
    for (int i = 2; i <= continuations; ++i)
        if (!inRange(m_at + i, 0x80, 0xBF))
            return fail();
    m_at += continuations + 1;
    return true;
}

bool JsonScanner::literal(std::string_view word)
{
    // The length is tested first so that the comparison stays inside the text. What follows the
    // word is not looked at: in "truex" the x fails the next container step or atEnd().
    if (size_t(m_end - m_at) < word.size() || std::memcmp(m_at, word.data(), word.size()) != 0)
        return fail();
    m_at += word.size();
    return true;
}

// An integer in the 64-bit range (non-negative ones unsigned, as the parser keeps them) or a
// finite real that does not underflow; checked even when skipped, as the parser would refuse it.
bool JsonScanner::readNumber(Json& out, bool keep)
{
    // Kept before the sign, so the conversion below sees the whole number.
    const char* start = m_at;
    const bool negative = *m_at == '-';
    if (negative)
        ++m_at;
    if (m_at == m_end)
        return fail();
    // A leading zero stands alone: "012" reads as 0, and the "1" left over is refused by whatever
    // reads on.
    if (*m_at == '0') {
        ++m_at;
    } else if (*m_at >= '1' && *m_at <= '9') {
        while (m_at < m_end && isDigit(*m_at))
            ++m_at;
    } else {
        return fail();
    }
    bool integer = true;
    if (m_at < m_end && *m_at == '.') {
        integer = false;
        ++m_at;
        if (m_at == m_end || !isDigit(*m_at))
            return fail();
        while (m_at < m_end && isDigit(*m_at))
            ++m_at;
    }
    if (m_at < m_end && (*m_at == 'e' || *m_at == 'E')) {
        integer = false;
        ++m_at;
        if (m_at < m_end && (*m_at == '+' || *m_at == '-'))
            ++m_at;
        if (m_at == m_end || !isDigit(*m_at))
            return fail();
        while (m_at < m_end && isDigit(*m_at))
            ++m_at;
    }
    if (integer && negative) {
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(start, m_at, value);
        // The conversion must stop exactly where the grammar check above did, or the two disagree
        // on what the number is.
        if (error != std::errc() || end != m_at)
            return fail();
        if (keep)
            out = Json::number_integer_t(value);
    } else if (integer) {
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(start, m_at, value);
        if (error != std::errc() || end != m_at)
            return fail();
        if (keep)
            out = Json::number_unsigned_t(value);
    } else {
        double value = 0;
        const auto [end, error] = std::from_chars(start, m_at, value);
        if (error != std::errc() || end != m_at || !std::isfinite(value))
            return fail();
        if (keep)
            out = Json::number_float_t(value);
    }
    return true;
}

bool JsonScanner::value(Json* out)
{
    // The first character decides the kind of value; the 0 that peek() gives at the end or after a
    // failure falls to the default case.
    switch (peek()) {
    case '{': {
        if (!enterObject())
            return false;
        if (out)
            *out = Json::object();
        std::string key;
        // A repeated key gets the same slot again, so its last value replaces the earlier one.
        while (nextKey(key))
            if (!value(out ? &(*out)[key] : nullptr))
                return false;
        // The loop ends both when the object closes and when the text fails; only the mark tells
        // them apart.
        return !m_failed;
    }
    case '[': {
        if (!enterArray())
            return false;
        if (out)
            *out = Json::array();
        while (nextElement()) {
            Json* element = nullptr;
            if (out) {
                // The slot is added first and filled in place. The pointer to it holds because
                // nothing more is pushed to this array until value() returns.
                out->push_back(nullptr);
                element = &out->back();
            }
            if (!value(element))
                return false;
        }
        return !m_failed;
    }
    case '"':
        if (!out) {
            ++m_at;
            return readStringBody(nullptr);
        }
        // A string already in the slot is kept and refilled, as readString() clears it first.
        if (!out->is_string())
            *out = std::string();
        return readString(out->get_ref<std::string&>());
    case 't':
        // Set before the word is checked, so the output means nothing when the call gives false.
        if (out)
            *out = true;
        return literal("true");
    case 'f':
        if (out)
            *out = false;
        return literal("false");
    case 'n':
        if (out)
            *out = nullptr;
        return literal("null");
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9': {
        // Only gives readNumber() something to refer to when skipping; it is not written to then.
        Json ignored;
        return readNumber(out ? *out : ignored, out != nullptr);
    }
    default: return fail();
    }
}

} // namespace rec
