#pragma once

#include "app/data/models/record.h"

#include <QByteArray>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rec {

// The elements of the array that a JSON object holds under one key, found in the object's text as
// it arrives in pieces: a reply of tens of megabytes is read as it comes, never held whole.
//
//   rec::MemberArrayStream stream("sales");
//   for each piece of the text: stream.feed(piece); if (stream.completeBytes() > n) use(stream.takeElements());
//   use(stream.finish());
//
// What lies around the elements is checked as rec::parse checks it: the text is one object (a byte
// order mark allowed before it), each key a valid string, each other member's value one whole JSON
// value (read by JsonScanner, else by rec::parse), commas between the members and between the
// elements, nothing but white space after the object. The elements themselves are only delimited
// (their strings, escapes and brackets followed, their nesting counted, a NUL byte refused, their
// first byte one a value begins with), not checked: each is for its reader to check, so that the
// text reads whole exactly when each element read on its own does too.
//
// The object's last member of the key is its list, as rec::parse keeps it: a later member of the
// key drops the elements given so far (ElementRun::restarts). Throws FormatError as soon as the
// text can no longer be such an object, and again at every later call.
class MemberArrayStream {
public:
    // Complete elements, in their order: views into `bytes`, each without the white space around it.
    struct ElementRun {
        QByteArray bytes;
        std::vector<std::string_view> elements;
        // The elements given before this run are not the list: a later member of the key replaced them.
        bool restarts = false;
    };

    explicit MemberArrayStream(std::string key);

    // Reads the next piece of the text.
    void feed(std::string_view piece);
    // The bytes held of complete elements not yet taken.
    size_t completeBytes() const;
    // The complete elements not yet taken; what is held of the next one is kept.
    ElementRun takeElements();
    // The end of the text: the elements not yet taken. Throws FormatError when the text ends before
    // its object does, or when the object holds no member of the key or its last one is no array.
    ElementRun finish();

private:
    enum class State : unsigned char {
        ByteOrderMark, // the text's first bytes, which may be a byte order mark
        BeforeObject,  // white space, then the object's opening brace
        FirstKey,      // after the opening brace: a key or the closing brace
        NextKey,       // after a comma between members: a key
        InKey,         // inside a key's string
        Colon,         // after a key
        BeforeValue,   // after a key's colon
        InValue,       // inside a value held to be checked whole
        BeforeElement, // in the list: white space, then an element (or the list's end when it is empty)
        InElement,     // inside an element of the list
        AfterMember,   // after a member's value: a comma or the object's closing brace
        AfterObject,   // only white space is left
        Finished,
        Failed,
    };

    // Each reads the piece from `at` on while the state is its own; gives where it stopped.
    size_t feedKey(std::string_view piece, size_t at);
    size_t feedValue(std::string_view piece, size_t at);
    size_t feedList(std::string_view piece, size_t at);
    // Inside a value's containers, fast: to where its outermost container closes (back at
    // `depth`), or to where the bytes are for the caller to read one by one, up to `slowUntil`.
    const char* skipInside(const char* at, const char* end, size_t depth, const char*& slowUntil);
    // Past the string's closing quote, or to `end` when the string goes on.
    const char* readStringOn(const char* at, const char* end);
    void checkValue();
    // Where `p`, in the current piece, is in the text.
    size_t byteOf(const char* p) const { return m_offset + size_t(p - m_piece); }
    // `at`: the byte of the text, counted from its first, that the error names.
    [[noreturn]] void fail(const std::string& what, size_t at);
    void failIfFailed() const;
    void open(char bracket, size_t at);
    void close(char bracket, size_t at);
    void restartList();

    std::string m_key;
    State m_state = State::ByteOrderMark;
    size_t m_offset = 0;           // bytes of the text fed before the current piece
    const char* m_piece = nullptr; // the current piece
    size_t m_byteOrderMarkRead = 0; // bytes of a byte order mark read so far
    // The open objects and arrays ('{', '['), the text's object first.
    std::string m_brackets;
    bool m_inString = false;
    bool m_escaped = false; // the last byte read was a backslash inside a string
    std::string m_name;     // the text of the key being read, with its quotes
    bool m_ourKey = false;  // the member being read is of the key
    // A value being held to be checked whole: its text, and whether it is a string, a container
    // (brackets followed) or a word (a number, true, false, null) that ends before the first byte
    // that cannot be in one.
    std::string m_value;
    enum class ValueKind : unsigned char { String, Container, Word } m_valueKind = ValueKind::Word;
    size_t m_valueAt = 0;
    // Members of the key: whether one was read, and whether the last one is a list.
    bool m_keySeen = false;
    bool m_lastIsList = false;
    bool m_restarts = false;
    // The list's text since the last take: complete elements as spans of it, then what is read of
    // the next element.
    QByteArray m_held;
    std::vector<std::pair<size_t, size_t>> m_spans; // (offset, length) in m_held
    size_t m_completeEnd = 0;  // the end of the last complete element in m_held
    size_t m_elementStart = 0; // where the element being read begins in m_held
    bool m_afterComma = false; // in the list, a comma was read since the last element
};

// The elements of the "key" member's list in `bytes`, fed in pieces of `pieceSize` bytes (taken
// in runs as they complete), each as its text; throws FormatError as MemberArrayStream does.
std::vector<std::string> elementsOfPieces(const QByteArray& bytes, std::string_view key, size_t pieceSize);
RECORD_READER(rec::elementsOfPieces(bytes, "sales", 3))
RECORD_READER(rec::elementsOfPieces(bytes, "sales", size_t(bytes.size()) + 1))

} // namespace rec
