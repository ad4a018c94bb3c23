#pragma once

#include "app/presentation/state/cubit.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <variant>

// No language chosen yet: the root leaves the system's language in force.
struct LanguageInitial {
    bool operator==(const LanguageInitial&) const = default;
};

// The language the application shows ("fr" or "en").
struct SwitchLanguage {
    QString languageCode;
    bool operator==(const SwitchLanguage&) const = default;
};

using LanguageState = std::variant<LanguageInitial, SwitchLanguage>;

// Holds the active language, kept under "appLanguage"; French by default.
class LanguageCubit : public Cubit<LanguageState> {
    Q_OBJECT
public:
    static inline const QString defaultLanguage = QStringLiteral("fr");

    explicit LanguageCubit(QObject* parent = nullptr);

    // Emits the stored language, French when none is stored. A stored value that is not a text
    // throws std::runtime_error (logged) and the state stays LanguageInitial.
    QCoro::Task<> init();
    // Stores the code without waiting and switches to it at once; an unsupported code is
    // ignored and logged.
    void changeLanguage(const QString& code);
};
