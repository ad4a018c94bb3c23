#pragma once

#include <QByteArray>

#include <cstdint>
#include <string>
#include <string_view>

// Texts alike (the sales of a day: each the same keys around its own values) kept deflated one by
// one against a dictionary made from one of them, so that each reads back alone and quickly: a
// day's sales take about a tenth of their text.

// The dictionary made from a text of the kind (its first bytes, as many as a text may refer to).
QByteArray packingDictionary(std::string_view sample);

// Deflates texts against one dictionary, reusing its state from one text to the next: one per
// thread. The dictionary must outlive it.
class TextPacker {
public:
    explicit TextPacker(std::string_view dictionary);
    ~TextPacker();
    TextPacker(const TextPacker&) = delete;
    TextPacker& operator=(const TextPacker&) = delete;

    // Appends `text` packed to `out` and gives the length it takes there. A text that would not
    // get shorter is appended as it is: its packed length is then its own length.
    std::uint32_t pack(std::string_view text, std::string& out);

private:
    struct Stream;
    Stream* m_stream;
    std::string_view m_dictionary;
};

// The text of `plain` bytes that `packed` holds (TextPacker::pack with `dictionary`). Throws
// std::runtime_error when it does not unpack to exactly that many bytes.
QByteArray unpackText(std::string_view packed, std::uint32_t plain, std::string_view dictionary);
