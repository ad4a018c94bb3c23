#pragma once

#include "app/data/models/record.h"

#include <QByteArray>

#include <cstddef>
#include <string>
#include <string_view>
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
// (their strings, escapes and brackets followed), not checked: each is for its reader to check, so
// that the text reads whole exactly when each element read on its own does too.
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
    // (the helper's state)
};

} // namespace rec
