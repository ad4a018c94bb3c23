#pragma once

#include <QByteArray>

#include <cstdint>
#include <string>
#include <string_view>

struct ZSTD_CDict_s;
struct ZSTD_DDict_s;
struct ZSTD_CCtx_s;

// Texts alike (the sales of a day: each the same keys around its own values) kept packed one by
// one against a dictionary made from one of them, so that each reads back alone and quickly: a
// day's sales take about a tenth of their text. Zstandard (which Qt itself links): against a
// dictionary prepared once, a sale of 2.7 kB packs in about 7 µs and reads back in about 3 µs,
// where deflate hashes its dictionary again at every text (about 19 and 4 µs, for 8 % more).

// What packs texts against a dictionary made from `sample` (its first bytes): read-only, shared by
// the packers of every thread; let go once the texts are packed (a few hundred kilobytes).
class PackingDictionary {
public:
    explicit PackingDictionary(std::string_view sample);
    ~PackingDictionary();
    PackingDictionary(const PackingDictionary&) = delete;
    PackingDictionary& operator=(const PackingDictionary&) = delete;

private:
    friend class TextPacker;
    ZSTD_CDict_s* m_dictionary = nullptr;
};

// What reads back the texts packed against the dictionary made from the same `sample`: kept with
// them, read-only, used by any thread.
class UnpackingDictionary {
public:
    explicit UnpackingDictionary(std::string_view sample);
    ~UnpackingDictionary();
    UnpackingDictionary(const UnpackingDictionary&) = delete;
    UnpackingDictionary& operator=(const UnpackingDictionary&) = delete;
    // The memory it holds.
    size_t bytes() const;

private:
    friend QByteArray unpackText(std::string_view packed, std::uint32_t plain, const UnpackingDictionary& dictionary);
    ZSTD_DDict_s* m_dictionary = nullptr;
};

// Packs texts against a dictionary, reusing its state from one text to the next: one per thread.
// The dictionary must outlive it.
class TextPacker {
public:
    explicit TextPacker(const PackingDictionary& dictionary);
    ~TextPacker();
    TextPacker(const TextPacker&) = delete;
    TextPacker& operator=(const TextPacker&) = delete;

    // Appends `text` packed to `out` and gives the length it takes there. A text that would not
    // get shorter is appended as it is: its packed length is then its own length.
    std::uint32_t pack(std::string_view text, std::string& out);

private:
    ZSTD_CCtx_s* m_context = nullptr;
    const PackingDictionary& m_dictionary;
};

// The text of `plain` bytes that `packed` holds (TextPacker::pack against the same sample).
// Throws std::runtime_error when it does not unpack to exactly that many bytes.
QByteArray unpackText(std::string_view packed, std::uint32_t plain, const UnpackingDictionary& dictionary);
