/*
 * Keeps at most one Qt translator installed for the process and swaps it when the language
 * changes. use() compares the request with the shared state, withdraws the old translator, then
 * loads and installs the new one.
 */
#include "app/config/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

struct Installed {
    std::unique_ptr<QTranslator> translator;
    QString languageCode;
};

Installed& installed()
{
    static Installed state;
    return state;
}

// Qt's folder of translations, else the folder "translations" beside the program (where a
// Windows installation keeps them).
std::unique_ptr<QTranslator> loadQtBase(const QString& languageCode)
{
    auto translator = std::make_unique<QTranslator>();
    // For "fr" this gives qtbase_fr; load() tries the .qm suffix itself.
    const QString name = QStringLiteral("qtbase_") + languageCode;
    for (const QString& folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                  QCoreApplication::applicationDirPath() + QStringLiteral("/translations")}) {
        if (translator->load(name, folder))
            return translator;
    }
    return nullptr;
}

} // namespace

namespace QtTranslations {

bool use(const QString& languageCode)
{
    if (!QCoreApplication::instance())
        return false;
    Installed& state = installed();
    if (state.translator && state.languageCode == languageCode)
        return true;
    if (state.translator) {
        // Withdrawn while the object still exists, since the application holds only a bare pointer
        // to it.
        QCoreApplication::removeTranslator(state.translator.get());
        state.translator.reset();
        state.languageCode.clear();
    }
    if (languageCode == QLatin1String("en"))
        return true;
    state.translator = loadQtBase(languageCode);
    // The old translator is already gone here and the state is empty, so a later call for the same
    // language searches the folders again.
    if (!state.translator)
        return false;
    state.languageCode = languageCode;
    QCoreApplication::installTranslator(state.translator.get());
    return true;
}

} // namespace QtTranslations
