#include "app/config/app_localizations.h"

#include "app/config/app_texts.h"
#include "app/config/qt_translations.h"

#include <QLocale>

#include <stdexcept>

namespace {

const AppLocalizationsFr& french()
{
    static const AppLocalizationsFr set;
    return set;
}

const AppLocalizationsEn& english()
{
    static const AppLocalizationsEn set;
    return set;
}

// The language part of a locale name, lower case, with Qt's canonical language code (which
// replaces deprecated subtags).
QString languageOf(const QString& locale)
{
    // Up to the first "-" or "_" (no regular expression: compiling one at start made the regular
    // expression library's pages resident before the first frame).
    qsizetype end = 0;
    while (end < locale.size() && locale[end] != QLatin1Char('-') && locale[end] != QLatin1Char('_'))
        ++end;
    const QString language = locale.left(end).toLower();
    const QLocale::Language parsed = QLocale::codeToLanguage(language);
    return parsed == QLocale::AnyLanguage ? language : QLocale::languageToCode(parsed);
}

const AppLocalizations*& active()
{
    static const AppLocalizations* set = nullptr;
    return set;
}

} // namespace

QStringList AppLocalizations::supportedLanguages()
{
    return {QStringLiteral("en"), QStringLiteral("fr")};
}

bool AppLocalizations::isSupported(const QString& locale)
{
    return supportedLanguages().contains(languageOf(locale));
}

const AppLocalizations& AppLocalizations::load(const QString& locale)
{
    const QString language = languageOf(locale);
    if (language == QLatin1String("fr"))
        return french();
    if (language == QLatin1String("en"))
        return english();
    throw std::invalid_argument("Unsupported locale: \"" + locale.toStdString() + "\"");
}

void AppLocalizations::setActiveLanguage(const QString& code)
{
    active() = &load(code);
    QtTranslations::use(active()->languageCode());
}

const AppLocalizations& AppLocalizations::of()
{
    if (!active()) {
        const QString system = QLocale::system().name();
        active() = isSupported(system) ? &load(system) : &english();
        QtTranslations::use(active()->languageCode());
    }
    return *active();
}
