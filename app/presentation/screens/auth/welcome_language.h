#pragma once

#include <QList>
#include <QString>

// A language offered on the welcome screen.
struct WelcomeLanguage {
    QString code;  // "fr"
    QString label; // "FR"
    QString flag;  // "🇫🇷" (drawn as a painted flag)
};

// The languages offered, in order: French, then English.
const QList<WelcomeLanguage>& welcomeLanguages();
// The entry of code; the first entry when none matches.
const WelcomeLanguage& welcomeLanguageFor(const QString& code);
