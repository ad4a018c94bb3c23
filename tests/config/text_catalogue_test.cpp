// The catalogue of the program's texts: every entry in both languages with the same values to
// fill in, no text entered twice under two names, a language given or the one in force, and the
// pseudo-language of the test run marking every text.
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <map>

namespace {

TextId idAt(int index)
{
    return TextId(index);
}

// The values a text takes (%1, %2...), in order of number.
QStringList placeholders(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("%([1-9][0-9]?)"));
    QSet<QString> found;
    for (auto match = number.globalMatch(text); match.hasNext();)
        found.insert(match.next().captured(0));
    QStringList sorted(found.begin(), found.end());
    sorted.sort();
    return sorted;
}

class TextCatalogueTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        TextCatalogue::setPseudoLanguage(false);
        AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
    }
};

} // namespace

TEST_F(TextCatalogueTest, EveryEntryIsWrittenInBothLanguagesWithTheSameValues)
{
    ASSERT_GT(TextCatalogue::kCount, 0);
    std::map<std::pair<QString, QString>, std::string> seen;
    for (int i = 0; i < TextCatalogue::kCount; ++i) {
        const TextId id = idAt(i);
        const QString french = TextCatalogue::source(id, TextLanguage::french);
        const QString english = TextCatalogue::source(id, TextLanguage::english);
        const std::string name = TextCatalogue::entryName(id);
        EXPECT_FALSE(french.trimmed().isEmpty()) << name << ": no French";
        EXPECT_FALSE(english.trimmed().isEmpty()) << name << ": no English";
        // A value filled into one language only would be lost, or printed as "%2", in the other.
        EXPECT_EQ(placeholders(french), placeholders(english)) << name;
        const auto [at, fresh] = seen.emplace(std::pair{french, english}, name);
        EXPECT_TRUE(fresh) << name << " repeats " << at->second;
        EXPECT_FALSE(english.contains(QChar(TextCatalogue::kOpenMark)) || french.contains(QChar(TextCatalogue::kOpenMark))) << name;
    }
}

TEST_F(TextCatalogueTest, AnEntryReadsInTheLanguageInForceOrInTheOneGiven)
{
    AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
    EXPECT_EQ(Texts::name(), QStringLiteral("Nom"));
    EXPECT_EQ(Texts::name(TextLanguage::english), QStringLiteral("Name"));
    AppLocalizations::setActiveLanguage(QStringLiteral("en"));
    EXPECT_EQ(Texts::name(), QStringLiteral("Name"));
    EXPECT_EQ(Texts::reference(TextLanguage::french), QStringLiteral("Réference"));
    EXPECT_EQ(TextCatalogue::activeLanguage(), TextLanguage::english);
}

// The test run's pseudo-language: every catalogue text between the marks, whatever language it is
// read in, the values filled in inside them; off again, the texts as written.
TEST_F(TextCatalogueTest, ThePseudoLanguageMarksEveryText)
{
    AppLocalizations::setActiveLanguage(QStringLiteral("en"));
    TextCatalogue::setPseudoLanguage(true);
    const QString open(QChar(TextCatalogue::kOpenMark));
    const QString close(QChar(TextCatalogue::kCloseMark));
    for (int i = 0; i < TextCatalogue::kCount; ++i) {
        const QString shown = TextCatalogue::text(idAt(i));
        EXPECT_EQ(shown, open + TextCatalogue::source(idAt(i), TextLanguage::english) + close) << TextCatalogue::entryName(idAt(i));
    }
    EXPECT_EQ(Texts::name(TextLanguage::french), open + QStringLiteral("Nom") + close);
    TextCatalogue::setPseudoLanguage(false);
    EXPECT_EQ(Texts::name(), QStringLiteral("Name"));
}
