/*
 * Serves the catalogue texts by id from tables built out of one included list. The list is
 * expanded twice here: first to check that neither language is empty, then to fill kSources. At
 * run time the UTF-8 is converted to QString once and then looked up by index. text() adds the
 * pseudo-language marks on the way out, source() does not.
 */
#include "app/config/app_texts.h"

#include "app/config/app_localizations.h"

#include <atomic>
#include <iterator>
#include <vector>

namespace {

struct Source {
    const char* name;
    const char* french;
    const char* english;
};

// Both languages of every entry, or no build.
#define TEXT(name, french, english)                                                                                    \
    static_assert(sizeof(french) > 1 && sizeof(english) > 1, "the text " #name " must be written in both languages");
#include "app/config/text_catalogue.inc"
#undef TEXT

// The rows stand in the order of TextId, because both expand the same list; this is what lets an
// id serve as the index.
constexpr Source kSources[] = {
#define TEXT(name, french, english) {#name, french, english},
#include "app/config/text_catalogue.inc"
#undef TEXT
};
static_assert(std::size(kSources) == TextCatalogue::kCount);

// Atomic, so that one thread may switch it while others read texts.
std::atomic<bool> g_pseudo{false};

// The texts of a language, read once from the catalogue's UTF-8.
const std::vector<QString>& textsOf(TextLanguage language)
{
    static const auto read = [](TextLanguage which) {
        std::vector<QString> texts;
        texts.reserve(std::size(kSources));
        for (const Source& source : kSources)
            texts.push_back(QString::fromUtf8(which == TextLanguage::french ? source.french : source.english));
        return texts;
    };
    // Both languages are converted on the first call, whichever one is asked for.
    static const std::vector<QString> french = read(TextLanguage::french);
    static const std::vector<QString> english = read(TextLanguage::english);
    return language == TextLanguage::french ? french : english;
}

} // namespace

namespace TextCatalogue {

TextLanguage activeLanguage()
{
    return AppLocalizations::of().isFrench() ? TextLanguage::french : TextLanguage::english;
}

QString text(TextId id)
{
    return text(id, activeLanguage());
}

QString text(TextId id, TextLanguage language)
{
    return marked(textsOf(language)[size_t(id)]);
}

const char* entryName(TextId id)
{
    return kSources[size_t(id)].name;
}

QString source(TextId id, TextLanguage language)
{
    return textsOf(language)[size_t(id)];
}

void setPseudoLanguage(bool on)
{
    g_pseudo = on;
}

bool pseudoLanguage()
{
    return g_pseudo;
}

QString marked(const QString& text)
{
    if (!g_pseudo)
        return text;
    return QChar(kOpenMark) + text + QChar(kCloseMark);
}

} // namespace TextCatalogue
