#pragma once

#include <QString>
#include <QStringList>

// The French and English texts. Screens take the active set with AppLocalizations::of() and
// either read one of its entries or choose between their own two phrasings with choose().
class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;

    // "fr" or "en".
    virtual QString languageCode() const = 0;
    bool isFrench() const { return languageCode() == QLatin1String("fr"); }
    // The French phrasing in the French set, the English one otherwise.
    QString choose(const QString& french, const QString& english) const { return isFrench() ? french : english; }

    virtual QString name() const = 0;
    virtual QString reference() const = 0;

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
    QString name() const override { return QStringLiteral("Nom"); }
    QString reference() const override { return QStringLiteral("Réference"); }
};

class AppLocalizationsEn : public AppLocalizations {
public:
    QString languageCode() const override { return QStringLiteral("en"); }
    QString name() const override { return QStringLiteral("Name"); }
    QString reference() const override { return QStringLiteral("Reference"); }
};
