#pragma once

#include "app/presentation/state/cubit.h"

#include <qcoro/qcorotask.h>

#include <variant>

enum class ThemeMode { system, light, dark };

// No choice read yet: the shell follows the system's setting.
struct InitialThemeEvent {
    bool operator==(const InitialThemeEvent&) const = default;
};

struct SwitchThemeMode {
    ThemeMode themeMode;
    bool operator==(const SwitchThemeMode&) const = default;
};

using ThemeState = std::variant<InitialThemeEvent, SwitchThemeMode>;

// Holds the user's choice between light, dark and the system's setting, kept under "themeMode"
// as a real: 1.0 light, 0.0 dark, 0.5 system.
class ThemeModeCubit : public Cubit<ThemeState> {
    Q_OBJECT
public:
    explicit ThemeModeCubit(QObject* parent = nullptr);

    // Emits the stored mode (system when none is stored). A stored value that is not a real
    // throws std::runtime_error (logged) and the state stays InitialThemeEvent.
    QCoro::Task<> init();
    // Stores the mode without waiting and switches to it at once.
    void changeThemeMode(ThemeMode mode);

    static double storedValue(ThemeMode mode);
    static ThemeMode modeFromStoredValue(double value);
};
