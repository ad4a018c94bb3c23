#pragma once

#include <QColor>

// The Material 3 colour roles generated from one seed colour ("tonal spot" variant at standard
// contrast): the seed's hue gives the primary, secondary, tertiary and neutral palettes, and
// each role takes a fixed tone of its palette, one set of tones for light and one for dark.
struct ColorScheme {
    enum class Brightness { light, dark };

    Brightness brightness = Brightness::light;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, surfaceVariant, onSurfaceVariant;
    QColor surfaceDim, surfaceBright;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    QColor outline, outlineVariant, shadow, scrim;
    QColor inverseSurface, onInverseSurface, inversePrimary, surfaceTint;

    // The seed's alpha is ignored.
    static ColorScheme fromSeed(const QColor& seed, Brightness brightness);

    bool operator==(const ColorScheme&) const = default;
};
