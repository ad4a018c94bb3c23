#pragma once

#include "app/presentation/state/cubit.h"

#include <QColor>
#include <QString>

#include <optional>

// Holds the seed colour of the themes: the brand colour until a merchant's branding colour is
// applied.
class AppColorCubit : public Cubit<QColor> {
    Q_OBJECT
public:
    explicit AppColorCubit(QObject* parent = nullptr);

    // Reads "#RRGGBB" or "#AARRGGBB" (the "#" optional, surrounding spaces and either case
    // allowed) and switches to that colour; anything else leaves the colour as it is.
    void applyBrandingColor(const std::optional<QString>& text);
};

// The one instance of the process, created at first use and never closed.
AppColorCubit& appColorCubit();
