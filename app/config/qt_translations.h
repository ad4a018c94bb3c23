#pragma once

#include <QString>

// Qt's own texts (the buttons of the standard dialogs, the menus of text fields) in the
// application's language: Qt's French translations are in force while French is.
namespace QtTranslations {

// Installs Qt's translations for the language ("fr"), or removes them for a language Qt's texts
// are already written in ("en"). False when the translations are not installed on this system
// (Qt's texts then stay in English) or there is no application yet.
bool use(const QString& languageCode);

} // namespace QtTranslations
