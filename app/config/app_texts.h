#pragma once

#include <QString>

// The one catalogue of the texts the program shows, in French and in English: every text of a
// screen, a message, a dialog, a document or a receipt is an entry of text_catalogue.inc, named
// after its English wording, and is read by that name:
//
//   label->setText(Texts::saleValidated());                          // the language in force
//   line(Texts::seller(TextLanguage::french));                       // a given language
//   Texts::changeOf().arg(NumFormat::money(change));                  // with its values
//
// An entry holds both languages, or the build fails. For the test run, the pseudo-language
// gives every catalogue text between marks (TextCatalogue::setPseudoLanguage), so that a text
// shown without them did not come from here.

enum class TextLanguage { french, english };

// The entries, in the catalogue's order.
enum class TextId : int {
#define TEXT(name, french, english) name,
#include "app/config/text_catalogue.inc"
#undef TEXT
};

namespace TextCatalogue {

inline constexpr int kCount = 0
#define TEXT(name, french, english) +1
#include "app/config/text_catalogue.inc"
#undef TEXT
    ;

// The marks the pseudo-language puts around every catalogue text.
inline constexpr char16_t kOpenMark = u'\u27E6';
inline constexpr char16_t kCloseMark = u'\u27E7';

// The entry in the language in force (AppLocalizations::of()).
QString text(TextId id);
// The entry in that language.
QString text(TextId id, TextLanguage language);
// The language in force.
TextLanguage activeLanguage();

// The entry's name and its text as written in the catalogue, unmarked (for the checks).
const char* entryName(TextId id);
QString source(TextId id, TextLanguage language);

// The pseudo-language of the test run: off by default. While it is on, every catalogue text
// (and every text still chosen with AppLocalizations::choose) comes out between the marks.
void setPseudoLanguage(bool on);
bool pseudoLanguage();
// The text between the marks while the pseudo-language is on, else as it is.
QString marked(const QString& text);

} // namespace TextCatalogue

// Each entry by its name: Texts::name() in the language in force, Texts::name(language) in a
// given one.
namespace Texts {
#define TEXT(name, french, english)                                                                                    \
    inline QString name() { return TextCatalogue::text(TextId::name); }                                                \
    inline QString name(TextLanguage language) { return TextCatalogue::text(TextId::name, language); }
#include "app/config/text_catalogue.inc"
#undef TEXT
} // namespace Texts
