/*
 * Checks how a language code picks a set of texts, and that the active set drives both the
 * program's catalogue and Qt's own translations. The active language is shared by the whole
 * process, so each test that depends on it sets it first and ends in English.
 */
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

TEST(AppLocalizations, LoadsTheSetOfEachSupportedLanguageAndNamesAnUnsupportedOne)
{
    EXPECT_EQ(AppLocalizations::supportedLanguages(), QStringList({"en", "fr"}));
    EXPECT_EQ(AppLocalizations::load(QStringLiteral("fr")).languageCode(), QStringLiteral("fr"));
    // The region is dropped after either separator: fr_CI gives fr, en-US gives en.
    EXPECT_EQ(AppLocalizations::load(QStringLiteral("fr_CI")).languageCode(), QStringLiteral("fr"));
    EXPECT_EQ(AppLocalizations::load(QStringLiteral("en-US")).languageCode(), QStringLiteral("en"));
    EXPECT_FALSE(AppLocalizations::isSupported(QStringLiteral("de")));
    // EXPECT_THROW would not let the message be checked; it must name the full code asked for, not
    // just "de".
    try {
        (void)AppLocalizations::load(QStringLiteral("de_DE"));
        FAIL() << "expected an error";
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find("de_DE"), std::string::npos);
    }
}

TEST(AppLocalizations, TheActiveSetGivesTheCatalogueItsLanguage)
{
    AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
    EXPECT_EQ(Texts::reference(), QStringLiteral("Réference"));
    AppLocalizations::setActiveLanguage(QStringLiteral("en"));
    EXPECT_EQ(Texts::reference(), QStringLiteral("Reference"));
    EXPECT_THROW(AppLocalizations::setActiveLanguage(QStringLiteral("xx")), std::invalid_argument);
    EXPECT_EQ(AppLocalizations::of().languageCode(), QStringLiteral("en")); // a refused language changes nothing
}

// Qt's own texts follow the language: the standard dialogs' buttons read "Annuler" in French.
TEST(AppLocalizations, QtsOwnTextsFollowTheActiveLanguage)
{
    // A lambda, so that the lookup runs again after each switch; a stored string would keep the
    // earlier language.
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
    EXPECT_EQ(cancel(), QStringLiteral("Annuler"));
    AppLocalizations::setActiveLanguage(QStringLiteral("en"));
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
}
