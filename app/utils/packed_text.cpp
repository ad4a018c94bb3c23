#include "app/utils/packed_text.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

// Raw deflate (no header, no checksum: the length is kept beside) with the largest window, so that
// a text refers to anything of the dictionary and of itself.
constexpr int kWindowBits = 15;
// A text refers back at most this far; the dictionary is kept shorter so that a text of a few
// kilobytes still reaches all of it.
constexpr size_t kDictionaryBytes = 16 * 1024;
// A sale of 2.7 kB packs to 264 bytes in about 25 µs at this level, to 249 bytes in about 35 µs at
// the default level (6), to 343 bytes at the fastest (1) in no less time: the dictionary's
// hashing, paid at every text, is most of it.
constexpr int kLevel = 3;

} // namespace

struct TextPacker::Stream {
    z_stream z{};
};

QByteArray packingDictionary(std::string_view sample)
{
    const size_t length = std::min(sample.size(), kDictionaryBytes);
    return QByteArray(sample.data(), qsizetype(length));
}

TextPacker::TextPacker(std::string_view dictionary) : m_stream(new Stream), m_dictionary(dictionary)
{
    if (deflateInit2(&m_stream->z, kLevel, Z_DEFLATED, -kWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        delete m_stream;
        throw std::bad_alloc();
    }
}

TextPacker::~TextPacker()
{
    deflateEnd(&m_stream->z);
    delete m_stream;
}

std::uint32_t TextPacker::pack(std::string_view text, std::string& out)
{
    if (text.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("a text of more than 4 GB");
    const size_t start = out.size();
    const auto asIs = [&] {
        out.resize(start);
        out.append(text);
        return std::uint32_t(text.size());
    };
    z_stream& z = m_stream->z;
    if (text.empty() || deflateReset(&z) != Z_OK)
        return asIs();
    if (!m_dictionary.empty()
        && deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(m_dictionary.data()), uInt(m_dictionary.size())) != Z_OK)
        return asIs();
    // Room for the text as it is: a packed text as long is kept as it is.
    out.resize(start + text.size());
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data() + start);
    z.avail_out = uInt(text.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END || z.total_out >= text.size())
        return asIs();
    out.resize(start + z.total_out);
    return std::uint32_t(z.total_out);
}

QByteArray unpackText(std::string_view packed, std::uint32_t plain, std::string_view dictionary)
{
    if (packed.size() == plain)
        return QByteArray(packed.data(), qsizetype(packed.size()));
    if (packed.size() > plain)
        throw std::runtime_error("a packed text longer than its text");
    z_stream z{};
    if (inflateInit2(&z, -kWindowBits) != Z_OK)
        throw std::bad_alloc();
    struct End {
        z_stream& z;
        ~End() { inflateEnd(&z); }
    } end{z};
    if (!dictionary.empty()
        && inflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()), uInt(dictionary.size())) != Z_OK)
        throw std::runtime_error("a packed text's dictionary is refused");
    QByteArray text(qsizetype(plain), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = uInt(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(text.data());
    z.avail_out = uInt(plain);
    if (inflate(&z, Z_FINISH) != Z_STREAM_END || z.total_out != plain || z.avail_in != 0)
        throw std::runtime_error("a packed text does not unpack");
    return text;
}
