/*
 * Holds the fixed language list, built on first use, and looks entries up by exact code.
 */
#include "app/presentation/screens/auth/welcome_language.h"

const QList<WelcomeLanguage>& welcomeLanguages()
{
    static const QList<WelcomeLanguage> languages{
        {QStringLiteral("fr"), QStringLiteral("FR"), QStringLiteral("🇫🇷")},
        {QStringLiteral("en"), QStringLiteral("EN"), QStringLiteral("🇬🇧")},
    };
    return languages;
}

const WelcomeLanguage& welcomeLanguageFor(const QString& code)
{
    for (const WelcomeLanguage& language : welcomeLanguages()) {
        if (language.code == code)
            return language;
    }
    // Needs a non-empty list; the reference stays valid because the list is static.
    return welcomeLanguages().first();
}
