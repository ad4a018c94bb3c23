/*
 * Walks the UTF-16 units once, joins surrogate pairs into code points and appends each as UTF-8.
 */
#include "host/wide_to_utf8.h"

#include "platform/utf8_append.h"

namespace {

bool isHighSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::string WideToUtf8(const char16_t* text)
{
    std::string out;
    if (!text)
        return out;
    for (const char16_t* unit = text; *unit; ++unit) {
        char32_t codePoint = *unit;
        if (isLowSurrogate(codePoint))
            return {};
        if (isHighSurrogate(codePoint)) {
            // At the end of the text this reads the terminating NUL, which is no low surrogate and
            // so is rejected.
            const char32_t low = unit[1];
            if (!isLowSurrogate(low))
                return {};
            // For example, D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
            ++unit;
        }
        platform::appendUtf8(out, codePoint);
    }
    return out;
}
