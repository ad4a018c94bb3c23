#include "app/data/models/member_array_stream.h"

#include "app/data/models/json_scanner.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rec {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The depths of the object's members and of the list's elements (the object, then the list).
constexpr size_t kObjectDepth = 1;
constexpr size_t kListDepth = 2;
// Bigger than this, a held value's buffer is given back once the value is read.
constexpr size_t kKeptValueCapacity = 64 * 1024;
constexpr const char* kNulByte = "the text holds a NUL byte";

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The first byte of a JSON value.
bool beginsValue(char c)
{
    return c == '"' || c == '[' || c == '{' || c == '-' || (c >= '0' && c <= '9') || c == 't' || c == 'f'
           || c == 'n';
}

// The bytes each kind of run of text stops at. A NUL byte stops them all: it is in no JSON text,
// and the parser would take it for the end of the text, and what follows for nothing.
struct StopBytes {
    std::array<bool, 256> inString{};    // a string's closing quote or an escape
    std::array<bool, 256> inContainer{}; // a string's opening quote, a bracket, a comma
    std::array<bool, 256> afterWord{};   // the first byte after a number, true, false or null
    constexpr StopBytes()
    {
        for (const char c : std::string_view("\"\\", 3))
            inString[static_cast<unsigned char>(c)] = true;
        for (const char c : std::string_view("\"[]{},", 7))
            inContainer[static_cast<unsigned char>(c)] = true;
        for (const char c : std::string_view("\"[]{},: \t\n\r", 12))
            afterWord[static_cast<unsigned char>(c)] = true;
    }
};
constexpr StopBytes kStops;

// The first byte from `at` on that `stops` holds, or `end`.
const char* nextStop(const char* at, const char* end, const std::array<bool, 256>& stops)
{
    while (at < end && !stops[static_cast<unsigned char>(*at)])
        ++at;
    return at;
}

// The first byte from `at` on that is one of `Stops`, or `end`: sixteen bytes a round where the
// processor allows it, the text of a day's sales is read on the UI thread.
template <char... Stops>
const char* nextOf(const char* at, const char* end, const std::array<bool, 256>& stops)
{
#if defined(__SSE2__)
    while (end - at >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        __m128i found = _mm_setzero_si128();
        ((found = _mm_or_si128(found, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(Stops)))), ...);
        if (const int mask = _mm_movemask_epi8(found))
            return at + __builtin_ctz(unsigned(mask));
        at += 16;
    }
#endif
    return nextStop(at, end, stops);
}

const char* stringStop(const char* at, const char* end)
{
    return nextOf<'"', '\\', '\0'>(at, end, kStops.inString);
}

const char* containerStop(const char* at, const char* end)
{
    return nextOf<'"', '[', ']', '{', '}', ',', '\0'>(at, end, kStops.inContainer);
}

} // namespace

MemberArrayStream::MemberArrayStream(std::string key) : m_key(std::move(key)) {}

void MemberArrayStream::fail(const std::string& what, size_t at)
{
    m_state = State::Failed;
    m_held.clear();
    m_spans.clear();
    m_completeEnd = 0;
    m_value.clear();
    throw FormatError(what + " (at byte " + std::to_string(at) + ")");
}

void MemberArrayStream::failIfFailed() const
{
    if (m_state == State::Failed)
        throw FormatError("the text was refused already");
}

void MemberArrayStream::feed(std::string_view piece)
{
    failIfFailed();
    m_piece = piece.data();
    size_t at = 0;
    while (at < piece.size()) {
        const char c = piece[at];
        const size_t byte = m_offset + at;
        switch (m_state) {
        case State::ByteOrderMark:
            if (m_byteOrderMarkRead == 0 && c != kByteOrderMark[0]) {
                m_state = State::BeforeObject;
                break;
            }
            if (c != kByteOrderMark[m_byteOrderMarkRead])
                fail("the text begins with a broken byte order mark", byte);
            if (++m_byteOrderMarkRead == kByteOrderMark.size())
                m_state = State::BeforeObject;
            ++at;
            break;
        case State::BeforeObject:
            if (!isWhiteSpace(c)) {
                if (c != '{')
                    fail("the text is not a JSON object", byte);
                m_brackets.push_back('{');
                m_state = State::FirstKey;
            }
            ++at;
            break;
        case State::FirstKey:
        case State::NextKey:
            if (!isWhiteSpace(c)) {
                if (c == '}' && m_state == State::FirstKey) {
                    m_brackets.pop_back();
                    m_state = State::AfterObject;
                } else if (c == '"') {
                    m_name.assign(1, '"');
                    m_inString = true;
                    m_state = State::InKey;
                } else {
                    fail("a member of the object has no key", byte);
                }
            }
            ++at;
            break;
        case State::InKey:
            at = feedKey(piece, at);
            break;
        case State::Colon:
            if (!isWhiteSpace(c)) {
                if (c != ':')
                    fail("a key of the object has no colon after it", byte);
                m_state = State::BeforeValue;
            }
            ++at;
            break;
        case State::BeforeValue:
            if (isWhiteSpace(c)) {
                ++at;
                break;
            }
            if (!beginsValue(c))
                fail("a member of the object has no value", byte);
            if (m_ourKey) {
                // The object's last member of the key is its list, as a parser keeps it.
                if (m_keySeen)
                    restartList();
                m_keySeen = true;
                m_lastIsList = c == '[';
            }
            if (m_ourKey && c == '[') {
                open(c, byte);
                m_afterComma = false;
                m_state = State::BeforeElement;
                ++at;
                break;
            }
            m_valueKind = c == '"' ? ValueKind::String : (c == '[' || c == '{') ? ValueKind::Container : ValueKind::Word;
            m_valueAt = byte;
            m_state = State::InValue;
            break;
        case State::InValue:
            at = feedValue(piece, at);
            break;
        case State::BeforeElement:
        case State::InElement:
            at = feedList(piece, at);
            break;
        case State::AfterMember:
            if (!isWhiteSpace(c)) {
                if (c == ',') {
                    m_state = State::NextKey;
                } else if (c == '}') {
                    m_brackets.pop_back();
                    m_state = State::AfterObject;
                } else {
                    fail("the members of the object are not separated by commas", byte);
                }
            }
            ++at;
            break;
        case State::AfterObject:
            if (!isWhiteSpace(c))
                fail("something follows the object", byte);
            ++at;
            break;
        case State::Finished:
            fail("something follows the end of the text", byte);
        case State::Failed:
            failIfFailed();
            return;
        }
    }
    m_offset += piece.size();
}

const char* MemberArrayStream::readStringOn(const char* at, const char* end)
{
    while (at < end) {
        if (m_escaped) {
            m_escaped = false;
            ++at;
            continue;
        }
        at = stringStop(at, end);
        if (at == end)
            break;
        if (*at == '\0')
            fail(kNulByte, byteOf(at));
        if (*at++ == '\\') {
            m_escaped = true;
        } else {
            m_inString = false;
            break;
        }
    }
    return at;
}

size_t MemberArrayStream::feedKey(std::string_view piece, size_t at)
{
    const char* begin = piece.data() + at;
    const char* stop = readStringOn(begin, piece.data() + piece.size());
    m_name.append(begin, size_t(stop - begin));
    if (m_inString)
        return piece.size();
    const size_t byte = byteOf(stop);
    std::string name;
    JsonScanner scan(m_name);
    bool valid = scan.readString(name) && scan.atEnd();
    if (!valid) {
        // The scanner refuses a few texts the parser reads; the parser decides.
        try {
            const Json parsed = parse(QByteArray::fromRawData(m_name.data(), qsizetype(m_name.size())));
            valid = parsed.is_string();
            if (valid)
                name = parsed.get<std::string>();
        } catch (const FormatError&) {
        }
    }
    if (!valid)
        fail("a key of the object is not a valid text", byte);
    m_ourKey = name == m_key;
    m_state = State::Colon;
    return size_t(stop - piece.data());
}

size_t MemberArrayStream::feedValue(std::string_view piece, size_t at)
{
    const char* const begin = piece.data() + at;
    const char* const end = piece.data() + piece.size();
    const char* p = begin;
    const char* slowUntil = begin; // skipInside() left the bytes before it to the loop below
    bool complete = false;
    if (m_valueKind == ValueKind::Word) {
        p = nextStop(p, end, kStops.afterWord);
        complete = p < end;
    } else {
        while (p < end) {
            if (m_brackets.size() > kObjectDepth && p >= slowUntil) {
                p = skipInside(p, end, kObjectDepth, slowUntil);
                if (m_brackets.size() == kObjectDepth) {
                    complete = true;
                    break;
                }
                continue;
            }
            if (m_inString) {
                p = readStringOn(p, end);
                if (!m_inString && m_valueKind == ValueKind::String) {
                    complete = true;
                    break;
                }
                continue;
            }
            p = containerStop(p, end);
            if (p == end)
                break;
            const char c = *p;
            const size_t byte = byteOf(p);
            ++p;
            if (c == '\0')
                fail(kNulByte, byte);
            if (c == '"') {
                m_inString = true;
            } else if (c == '[' || c == '{') {
                open(c, byte);
            } else if (c == ']' || c == '}') {
                close(c, byte);
                if (m_brackets.size() == kObjectDepth) {
                    complete = true;
                    break;
                }
            }
        }
    }
    m_value.append(begin, size_t(p - begin));
    if (complete) {
        checkValue();
        m_state = State::AfterMember;
    }
    return size_t(p - piece.data());
}

void MemberArrayStream::checkValue()
{
    JsonScanner scan(m_value);
    if (!scan.skipValue() || !scan.atEnd()) {
        // The scanner refuses a few values the parser reads (integers beyond 64 bits): the parser
        // decides. The value's nesting was counted as it came, inside the object.
        try {
            (void)parse(QByteArray::fromRawData(m_value.data(), qsizetype(m_value.size())));
        } catch (const FormatError&) {
            fail("a member of the object is not valid JSON", m_valueAt);
        }
    }
    if (m_value.capacity() > kKeptValueCapacity)
        std::string().swap(m_value);
    else
        m_value.clear();
}

size_t MemberArrayStream::feedList(std::string_view piece, size_t at)
{
    const char* const data = piece.data();
    const char* const begin = data + at;
    const char* const end = data + piece.size();
    // The piece's bytes of the list are appended to m_held once read: until then, the byte at
    // `heldBase` + i of the list is begin[i].
    const size_t heldBase = size_t(m_held.size());
    const auto heldOffset = [&](const char* p) { return heldBase + size_t(p - begin); };
    const auto heldByte = [&](size_t offset) {
        return offset < heldBase ? m_held.constData()[offset] : begin[offset - heldBase];
    };
    const char* p = begin;
    const char* slowUntil = begin; // skipInside() left the bytes before it to the loop below
    while (p < end) {
        if (m_state == State::BeforeElement) {
            while (p < end && isWhiteSpace(*p))
                ++p;
            if (p == end)
                break;
            const char c = *p;
            const size_t byte = byteOf(p);
            if (c == ']') {
                if (m_afterComma)
                    fail("the list ends with a comma", byte);
                m_brackets.pop_back();
                m_held.append(begin, p - begin);
                m_state = State::AfterMember;
                return size_t(p + 1 - data);
            }
            if (c == ',')
                fail("an element of the list is empty", byte);
            if (!beginsValue(c))
                fail("an element of the list is not a JSON value", byte);
            m_elementStart = heldOffset(p);
            m_state = State::InElement;
        }
        if (m_brackets.size() > kListDepth && p >= slowUntil) {
            p = skipInside(p, end, kListDepth, slowUntil);
            continue;
        }
        if (m_inString) {
            p = readStringOn(p, end);
            continue;
        }
        p = containerStop(p, end);
        if (p == end)
            break;
        const char c = *p;
        const size_t byte = byteOf(p);
        if (c == '\0')
            fail(kNulByte, byte);
        if (c == '"') {
            m_inString = true;
            ++p;
            continue;
        }
        if (c == '[' || c == '{') {
            open(c, byte);
            ++p;
            continue;
        }
        if (m_brackets.size() > kListDepth) {
            if (c != ',')
                close(c, byte);
            ++p;
            continue;
        }
        // At the list's own depth: a comma or the closing bracket ends the element, before the
        // white space that precedes it.
        if (c == '}')
            fail("a brace closes the list", byte);
        size_t elementEnd = heldOffset(p);
        while (isWhiteSpace(heldByte(elementEnd - 1)))
            --elementEnd;
        m_spans.emplace_back(m_elementStart, elementEnd - m_elementStart);
        m_completeEnd = elementEnd;
        if (c == ',') {
            m_afterComma = true;
            m_state = State::BeforeElement;
            ++p;
            continue;
        }
        m_brackets.pop_back();
        m_held.append(begin, p - begin);
        m_state = State::AfterMember;
        return size_t(p + 1 - data);
    }
    m_held.append(begin, end - begin);
    return piece.size();
}

const char* MemberArrayStream::skipInside(const char* at, const char* end, size_t depth, const char*& slowUntil)
{
#if defined(__SSE2__)
    // Sixty-four bytes a round: the quotes, slowBytes and brackets of the block as bits; the
    // bytes inside strings are those after an odd number of quotes (a prefix sum of the quote
    // bits in xor). A block with a backslash (or a NUL byte) is left to the loop byte by byte.
    constexpr size_t kBlock = 64;
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i nul = _mm_setzero_si128();
    const __m128i lowerCase = _mm_set1_epi8(0x20); // '[' | 0x20 is '{', ']' | 0x20 is '}'
    const __m128i opening = _mm_set1_epi8('{');
    const __m128i closing = _mm_set1_epi8('}');
    while (size_t(end - at) >= kBlock && !m_escaped) {
        std::uint64_t quotes = 0;
        std::uint64_t slowBytes = 0;
        std::uint64_t opens = 0;
        std::uint64_t closes = 0;
        for (int i = 0; i < 4; ++i) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * i));
            const __m128i folded = _mm_or_si128(chunk, lowerCase);
            const int shift = 16 * i;
            quotes |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, quote)))) << shift;
            const __m128i slow = _mm_or_si128(_mm_cmpeq_epi8(chunk, backslash), _mm_cmpeq_epi8(chunk, nul));
            slowBytes |= std::uint64_t(unsigned(_mm_movemask_epi8(slow))) << shift;
            opens |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(folded, opening)))) << shift;
            closes |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(folded, closing)))) << shift;
        }
        if (slowBytes != 0) {
            slowUntil = at + kBlock;
            return at;
        }
        std::uint64_t inString = quotes;
        for (int shift = 1; shift < 64; shift *= 2)
            inString ^= inString << shift;
        if (m_inString)
            inString = ~inString;
        std::uint64_t brackets = (opens | closes) & ~inString;
        while (brackets != 0) {
            const int bit = __builtin_ctzll(brackets);
            brackets &= brackets - 1;
            const char c = at[bit];
            const size_t byte = byteOf(at + bit);
            if (c == '[' || c == '{') {
                open(c, byte);
                continue;
            }
            close(c, byte);
            if (m_brackets.size() == depth) {
                m_inString = false;
                return at + bit + 1;
            }
        }
        m_inString = (inString >> 63) != 0;
        at += kBlock;
    }
#endif
    slowUntil = end - at > 64 ? at + 64 : end;
    return at;
}

void MemberArrayStream::open(char bracket, size_t at)
{
    if (m_brackets.size() >= size_t(maxNestingDepth))
        fail("the text is nested deeper than " + std::to_string(maxNestingDepth) + " levels", at);
    m_brackets.push_back(bracket);
}

void MemberArrayStream::close(char bracket, size_t at)
{
    const char opened = m_brackets.back() == '{' ? '}' : ']';
    if (bracket != opened)
        fail("a bracket closes what it did not open", at);
    m_brackets.pop_back();
}

void MemberArrayStream::restartList()
{
    m_held.clear();
    m_spans.clear();
    m_completeEnd = 0;
    m_elementStart = 0;
    m_restarts = true;
}

size_t MemberArrayStream::completeBytes() const
{
    return m_completeEnd;
}

MemberArrayStream::ElementRun MemberArrayStream::takeElements()
{
    failIfFailed();
    ElementRun run;
    run.restarts = std::exchange(m_restarts, false);
    if (m_spans.empty())
        return run;
    // The element being read goes on in a buffer of its own; the complete ones leave with theirs.
    const size_t cut = m_state == State::InElement ? m_elementStart : size_t(m_held.size());
    QByteArray rest;
    // While the list goes on, the next run grows about as large as this one: room for it at once,
    // not copies as it grows.
    if (m_state == State::BeforeElement || m_state == State::InElement)
        rest.reserve(m_held.size());
    rest.append(m_held.sliced(qsizetype(cut)));
    m_held.truncate(qsizetype(m_completeEnd));
    run.bytes = std::move(m_held);
    m_held = std::move(rest);
    m_elementStart -= std::min(m_elementStart, cut);
    m_completeEnd = 0;
    run.elements.reserve(m_spans.size());
    for (const auto& [offset, length] : m_spans)
        run.elements.emplace_back(run.bytes.constData() + offset, length);
    m_spans.clear();
    return run;
}

MemberArrayStream::ElementRun MemberArrayStream::finish()
{
    failIfFailed();
    if (m_state != State::AfterObject)
        fail("the text ends before its object does", m_offset);
    if (!m_keySeen)
        fail("the object holds no member \"" + m_key + "\"", m_offset);
    if (!m_lastIsList)
        fail("the object's member \"" + m_key + "\" is no list", m_offset);
    m_state = State::Finished;
    return takeElements();
}

std::vector<std::string> elementsOfPieces(const QByteArray& bytes, std::string_view key, size_t pieceSize)
{
    constexpr size_t kRunBytes = 64;
    MemberArrayStream stream{std::string(key)};
    std::vector<std::string> elements;
    const auto keep = [&elements](const MemberArrayStream::ElementRun& run) {
        if (run.restarts)
            elements.clear();
        elements.insert(elements.end(), run.elements.begin(), run.elements.end());
    };
    const std::string_view text(bytes.constData(), size_t(bytes.size()));
    pieceSize = std::max<size_t>(pieceSize, 1);
    for (size_t at = 0; at < text.size(); at += pieceSize) {
        stream.feed(text.substr(at, pieceSize));
        if (stream.completeBytes() > kRunBytes)
            keep(stream.takeElements());
    }
    keep(stream.finish());
    return elements;
}

} // namespace rec
