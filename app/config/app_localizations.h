#pragma once

#include <QString>
#include <QStringList>

// The language in force, French or English. The texts themselves are entries of the one
// catalogue (app_texts.h), which reads the language from here.
class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;

    // "fr" or "en".
    virtual QString languageCode() const = 0;
    bool isFrench() const { return languageCode() == QLatin1String("fr"); }

    // The active set: the one the root applied last; before that, the system's language when it
    // is supported, else English.
    static const AppLocalizations& of();
    // Makes the set of this language the active one; throws like load().
    static void setActiveLanguage(const QString& code);

    // "en", then "fr".
    static QStringList supportedLanguages();
    // Whether the language of a locale name ("fr", "fr_CI", "en-US") is supported.
    static bool isSupported(const QString& locale);
    // The set of a locale's language; throws std::invalid_argument naming an unsupported locale.
    static const AppLocalizations& load(const QString& locale);
};

class AppLocalizationsFr : public AppLocalizations {
public:
    QString languageCode() const override { return QStringLiteral("fr"); }
};

class AppLocalizationsEn : public AppLocalizations {
public:
    QString languageCode() const override { return QStringLiteral("en"); }
};
