#include "app/utils/packed_text.h"

#include <zstd.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

// The dictionary is the sample's first bytes: a sale is a few kilobytes, and its keys are spread
// over all of it.
constexpr size_t kDictionaryBytes = 16 * 1024;
// A sale of 2.7 kB packs to 245 bytes at this level, 269 at level 1 in about the same time, 230
// at level 5 in twice the time.
constexpr int kLevel = 3;

std::string_view dictionaryOf(std::string_view sample)
{
    return sample.substr(0, std::min(sample.size(), kDictionaryBytes));
}

// A reading context per thread, made at its first text (reading a text alone needs no more).
ZSTD_DCtx* readingContext()
{
    thread_local const std::unique_ptr<ZSTD_DCtx, size_t (*)(ZSTD_DCtx*)> context(ZSTD_createDCtx(), &ZSTD_freeDCtx);
    if (!context)
        throw std::bad_alloc();
    return context.get();
}

} // namespace

PackingDictionary::PackingDictionary(std::string_view sample)
{
    const std::string_view dictionary = dictionaryOf(sample);
    if (dictionary.empty())
        return;
    m_dictionary = ZSTD_createCDict(dictionary.data(), dictionary.size(), kLevel);
    if (!m_dictionary)
        throw std::bad_alloc();
}

PackingDictionary::~PackingDictionary()
{
    ZSTD_freeCDict(m_dictionary);
}

UnpackingDictionary::UnpackingDictionary(std::string_view sample)
{
    const std::string_view dictionary = dictionaryOf(sample);
    if (dictionary.empty())
        return;
    m_dictionary = ZSTD_createDDict(dictionary.data(), dictionary.size());
    if (!m_dictionary)
        throw std::bad_alloc();
}

UnpackingDictionary::~UnpackingDictionary()
{
    ZSTD_freeDDict(m_dictionary);
}

size_t UnpackingDictionary::bytes() const
{
    return m_dictionary ? ZSTD_sizeof_DDict(m_dictionary) : 0;
}

TextPacker::TextPacker(const PackingDictionary& dictionary) : m_context(ZSTD_createCCtx()), m_dictionary(dictionary)
{
    if (!m_context)
        throw std::bad_alloc();
}

TextPacker::~TextPacker()
{
    ZSTD_freeCCtx(m_context);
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
    if (text.empty())
        return asIs();
    // Room for the text as it is: a packed text as long is kept as it is.
    out.resize(start + text.size());
    const size_t packed = m_dictionary.m_dictionary
                              ? ZSTD_compress_usingCDict(m_context, out.data() + start, text.size(), text.data(), text.size(),
                                                         m_dictionary.m_dictionary)
                              : ZSTD_compressCCtx(m_context, out.data() + start, text.size(), text.data(), text.size(), kLevel);
    if (ZSTD_isError(packed) || packed >= text.size())
        return asIs();
    out.resize(start + packed);
    return std::uint32_t(packed);
}

QByteArray unpackText(std::string_view packed, std::uint32_t plain, const UnpackingDictionary& dictionary)
{
    if (packed.size() == plain)
        return QByteArray(packed.data(), qsizetype(packed.size()));
    if (packed.size() > plain)
        throw std::runtime_error("a packed text longer than its text");
    QByteArray text(qsizetype(plain), Qt::Uninitialized);
    ZSTD_DCtx* context = readingContext();
    const size_t read = dictionary.m_dictionary
                            ? ZSTD_decompress_usingDDict(context, text.data(), plain, packed.data(), packed.size(), dictionary.m_dictionary)
                            : ZSTD_decompressDCtx(context, text.data(), plain, packed.data(), packed.size());
    if (ZSTD_isError(read) || read != plain)
        throw std::runtime_error("a packed text does not unpack");
    return text;
}
