/*
 * Converts the theme choice to and from a stored real and emits it as state: init reads it back,
 * changeThemeMode writes it and switches without waiting for the write.
 */
#include "app/presentation/state/theme_mode_cubit.h"

#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/utils/app_log.h"

#include <stdexcept>

ThemeModeCubit::ThemeModeCubit(QObject* parent) : Cubit(InitialThemeEvent{}, parent) {}

double ThemeModeCubit::storedValue(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light: return 1.0;
    case ThemeMode::dark: return 0.0;
    case ThemeMode::system: break;
    }
    return 0.5;
}

ThemeMode ThemeModeCubit::modeFromStoredValue(double value)
{
    // Exact comparison works because 1.0 and 0.0 have exact binary forms; every other value, such
    // as 0.7, reads as system.
    if (value == 1.0)
        return ThemeMode::light;
    if (value == 0.0)
        return ThemeMode::dark;
    return ThemeMode::system;
}

QCoro::Task<> ThemeModeCubit::init()
{
    const QVariant stored = co_await LocalStorage(StorageKeys::themeMode).getData();
    // An invalid variant means nothing is stored and passes on as 0.5; a valid one of another
    // type, even an integer 1, throws before any state is emitted.
    if (stored.isValid() && stored.metaType().id() != QMetaType::Double) {
        qCWarning(appLog) << "themeMode is not a real:" << stored.typeName();
        throw std::runtime_error("the stored themeMode is not a real");
    }
    emitState(SwitchThemeMode{modeFromStoredValue(stored.isValid() ? stored.toDouble() : 0.5)});
}

void ThemeModeCubit::changeThemeMode(ThemeMode mode)
{
    LocalStorage(StorageKeys::themeMode).setData(storedValue(mode)); // not awaited
    emitState(SwitchThemeMode{mode});
}
