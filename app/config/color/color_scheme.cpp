/*
 * Builds a full set of colour roles from one seed in two steps: the seed is reduced to its hue,
 * from which the palettes are made, and each role then picks a tone from its palette by
 * brightness. The seed's own chroma and tone are dropped, so seeds of equal hue give equal
 * schemes. Foreground and background roles are kept readable by the distance between their tones,
 * so they should be changed in pairs.
 */
#include "app/config/color/color_scheme.h"

#include "app/config/color/color_math.h"
#include "app/config/color/hct.h"
#include "app/config/color/tonal_palette.h"

using color::TonalPalette;

namespace {

// The members share one type and are filled by position in tonalSpotPalettes, so a swapped order
// would still compile and only show as wrong colours.
struct Palettes {
    TonalPalette primary, secondary, tertiary, neutral, neutralVariant, error;
};

Palettes tonalSpotPalettes(QRgb seed)
{
    const double hue = color::Hct::fromArgb(seed).hue;
    // Only the hue comes from the seed; the second numbers are fixed. The tertiary hue lies 60
    // degrees further on and wraps, so 330 becomes 30. The error palette ignores the seed
    // altogether.
    return {TonalPalette(hue, 36.0),
            TonalPalette(hue, 16.0),
            TonalPalette(color::sanitizeDegrees(hue + 60.0), 24.0),
            TonalPalette(hue, 6.0),
            TonalPalette(hue, 8.0),
            TonalPalette(25.0, 84.0)};
}

// The light tone of a role, then its dark tone.
struct Tones {
    double light, dark;
};

QColor pick(const TonalPalette& palette, Tones tones, bool dark)
{
    return QColor::fromRgba(palette.tone(dark ? tones.dark : tones.light));
}

} // namespace

ColorScheme ColorScheme::fromSeed(const QColor& seed, Brightness brightness)
{
    const Palettes p = tonalSpotPalettes(seed.rgb() | 0xFF000000u);
    const bool d = brightness == Brightness::dark;
    ColorScheme s;
    s.brightness = brightness;

    // In each colour and "on" pair the tones lie 60 apart in both modes: 40 against 100 in light,
    // 80 against 20 in dark, and 90 against 30 for the containers.
    s.primary = pick(p.primary, {40, 80}, d);
    s.onPrimary = pick(p.primary, {100, 20}, d);
    s.primaryContainer = pick(p.primary, {90, 30}, d);
    s.onPrimaryContainer = pick(p.primary, {30, 90}, d);
    s.inversePrimary = pick(p.primary, {80, 40}, d);
    // Copies the finished colour, so it must follow the assignment of primary.
    s.surfaceTint = s.primary;

    s.secondary = pick(p.secondary, {40, 80}, d);
    s.onSecondary = pick(p.secondary, {100, 20}, d);
    s.secondaryContainer = pick(p.secondary, {90, 30}, d);
    s.onSecondaryContainer = pick(p.secondary, {30, 90}, d);

    s.tertiary = pick(p.tertiary, {40, 80}, d);
    s.onTertiary = pick(p.tertiary, {100, 20}, d);
    s.tertiaryContainer = pick(p.tertiary, {90, 30}, d);
    s.onTertiaryContainer = pick(p.tertiary, {30, 90}, d);

    s.error = pick(p.error, {40, 80}, d);
    s.onError = pick(p.error, {100, 20}, d);
    s.errorContainer = pick(p.error, {90, 30}, d);
    s.onErrorContainer = pick(p.error, {30, 90}, d);

    // From lowest to highest, the containers darken in light mode (100 to 90) and brighten in dark
    // mode (4 to 22). Plain surface equals surfaceBright in light mode and surfaceDim in dark
    // mode.
    s.surface = pick(p.neutral, {98, 6}, d);
    s.onSurface = pick(p.neutral, {10, 90}, d);
    s.surfaceDim = pick(p.neutral, {87, 6}, d);
    s.surfaceBright = pick(p.neutral, {98, 24}, d);
    s.surfaceContainerLowest = pick(p.neutral, {100, 4}, d);
    s.surfaceContainerLow = pick(p.neutral, {96, 10}, d);
    s.surfaceContainer = pick(p.neutral, {94, 12}, d);
    s.surfaceContainerHigh = pick(p.neutral, {92, 17}, d);
    s.surfaceContainerHighest = pick(p.neutral, {90, 22}, d);
    // Takes a dark tone in light mode and a light one in dark mode, so it stands out from the
    // surface.
    s.inverseSurface = pick(p.neutral, {20, 90}, d);
    s.onInverseSurface = pick(p.neutral, {95, 20}, d);
    s.shadow = pick(p.neutral, {0, 0}, d);
    s.scrim = pick(p.neutral, {0, 0}, d);

    s.surfaceVariant = pick(p.neutralVariant, {90, 30}, d);
    s.onSurfaceVariant = pick(p.neutralVariant, {30, 80}, d);
    s.outline = pick(p.neutralVariant, {50, 60}, d);
    s.outlineVariant = pick(p.neutralVariant, {80, 30}, d);
    return s;
}
