/*
 * Restores the display language from local storage and switches it on request, publishing each
 * choice as a SwitchLanguage state. Both paths check the code against AppLocalizations, but a bad
 * stored code falls back to the default while a bad requested one changes nothing.
 */
#include "app/presentation/state/language_cubit.h"

#include "app/config/app_localizations.h"
#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/utils/app_log.h"

#include <stdexcept>

LanguageCubit::LanguageCubit(QObject* parent) : Cubit(LanguageInitial{}, parent) {}

QCoro::Task<> LanguageCubit::init()
{
    const QVariant stored = co_await LocalStorage(StorageKeys::appLanguage).getData();
    // An invalid QVariant means nothing is stored; the default is shown but not written back.
    if (!stored.isValid()) {
        emitState(SwitchLanguage{defaultLanguage});
        co_return;
    }
    // Checked before toString(), which would turn a stored number such as 5 into "5" and hide the
    // wrong type.
    if (stored.metaType().id() != QMetaType::QString) {
        qCWarning(appLog) << "appLanguage is not a text:" << stored.typeName();
        throw std::runtime_error("the stored appLanguage is not a text");
    }
    const QString code = stored.toString();
    if (!AppLocalizations::isSupported(code)) {
        // A damaged value must not leave the application without texts.
        qCWarning(appLog) << "appLanguage holds an unsupported language:" << code;
        emitState(SwitchLanguage{defaultLanguage});
        co_return;
    }
    emitState(SwitchLanguage{code});
}

void LanguageCubit::changeLanguage(const QString& code)
{
    if (!AppLocalizations::isSupported(code)) {
        qCWarning(appLog) << "changeLanguage: unsupported language" << code;
        return;
    }
    LocalStorage(StorageKeys::appLanguage).setData(code); // not awaited
    emitState(SwitchLanguage{code});
}
