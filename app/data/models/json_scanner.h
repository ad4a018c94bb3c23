#pragma once

#include "app/data/models/record.h"

#include <string>
#include <string_view>
#include <vector>

namespace rec {

// Reads JSON text in one pass, value by value, without building the whole tree: for lists of
// thousands of records, whose tree costs more to build, and to give back to the system, than the
// records themselves.
//
// It accepts only what rec::parse reads to the very same values, and is stricter where that is
// simpler: a byte order mark, an integer beyond the 64-bit range, a real that overflows or
// underflows, or nesting deeper than maxNestingDepth fail it too. Once failed, every call gives
// false (or 0) and the reader is done: the caller then reads the text with rec::parse, which
// gives the values or the error. Nothing here throws.
//
//   JsonScanner scan(text);
//   if (scan.enterArray())
//       while (scan.nextElement()) { ... read one value ... }
//   if (scan.failed() || !scan.atEnd()) ... // not read: fall back on rec::parse
class JsonScanner {
public:
    explicit JsonScanner(std::string_view text);
    RECORD_READER(rec::JsonScanner(std::string_view(bytes.constData(), size_t(bytes.size()))).skipValue())
    // Reads the elements of an array whose brackets were taken off ("1, 2, 3"), as if inside it:
    // nextElement() gives false at the end of the text.
    static JsonScanner elementsOf(std::string_view elements);
    // Reads on from a place inside an array that a reading of the whole text had reached, `depth`
    // containers deep (the array the innermost, the others around it counted against the nesting
    // limit as that reading counts them): `text` begins with the array's first element when
    // `first`, else with the comma before the next one. When `runOnly`, the text is a run of the
    // array's elements and ends after one of them: nextElement() gives false at its end, and the
    // array's closing bracket fails it. Otherwise the text goes on to the end of the whole text:
    // the array closes with its bracket, and the containers around it are read on as members or
    // elements after it.
    static JsonScanner insideArray(std::string_view text, size_t depth, bool first, bool runOnly);

    bool failed() const { return m_failed; }
    // The first character of the next value, after white space ('{', '[', '"', '-', a digit,
    // 't', 'f' or 'n'), without reading it; 0 at the end of the text or once failed.
    char peek();

    // Opens the object that comes next; false (failed) when something else comes.
    bool enterObject();
    // The next member's key, with its colon read; false when the object closes (the closing
    // brace read) or the text fails.
    bool nextKey(std::string& key);
    // Opens the array that comes next; false (failed) when something else comes.
    bool enterArray();
    // True when an element follows (its comma read); false when the array closes (the closing
    // bracket read) or the text fails.
    bool nextElement();

    // The string that comes next, unescaped, into `out` (its old content replaced).
    bool readString(std::string& out);
    // The value that comes next, whole (objects and arrays as trees), into `out`.
    bool readValue(Json& out);
    // Reads past the value that comes next, checking it as readValue would.
    bool skipValue();
    // True when only white space is left (the text read whole).
    bool atEnd();
    // Where the reading stands in the text (after the last value read, before the white space
    // that follows it), to take the text of a value between two readings.
    const char* position() const { return m_at; }

private:
    bool fail();
    void skipWhiteSpace();
    bool literal(std::string_view word);
    bool readNumber(Json& out, bool keep);
    bool readStringBody(std::string* out);
    bool readEscape(std::string* out);
    bool readUtf8Sequence();
    bool readHex4(unsigned& value);
    bool open(char bracket);
    bool nextInContainer(char closing);
    bool value(Json* out);

    const char* m_at;
    const char* m_end;
    bool m_failed = false;
    bool m_endClosesArray = false; // elementsOf()
    size_t m_runDepth = 0;         // insideArray() of a run: the array's depth, 0 for any other text
    // One entry per open object or array: true until its first member or element is read.
    std::vector<bool> m_firstInContainer;
};

} // namespace rec
