/*
 * Builds a colour scheme from each seed in a JSON fixture, light or dark, and compares it role by
 * role with the values recorded there. Scheme and fixture meet in two forms: rolesOf gives the
 * scheme's colours the fixture's role names, and hexText brings both colours to the same text
 * before they are compared.
 */
#include "app/config/color/color_scheme.h"

#include "app/data/models/record.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Drops the leading '#' and reads the rest as AARRGGBB, so "#FF0000FF" is opaque blue. Text that
// is not hexadecimal reads as 0, a fully transparent black, since the conversion's success flag is
// not asked for.
QColor hexColor(const rec::Json& text)
{
    return QColor::fromRgba(QString::fromStdString(text.get<std::string>()).mid(1).toUInt(nullptr, 16));
}

QString hexText(const QColor& c)
{
    // Padding to eight digits keeps leading zeros: a value of 0x00000001 gives "#00000001".
    return QStringLiteral("#%1").arg(c.rgba(), 8, 16, QLatin1Char('0')).toUpper();
}

// Each role as the reference generator names it.
std::map<std::string, QColor> rolesOf(const ColorScheme& s)
{
    return {{"primary", s.primary},
            {"onPrimary", s.onPrimary},
            {"primaryContainer", s.primaryContainer},
            {"onPrimaryContainer", s.onPrimaryContainer},
            {"secondary", s.secondary},
            {"onSecondary", s.onSecondary},
            {"secondaryContainer", s.secondaryContainer},
            {"onSecondaryContainer", s.onSecondaryContainer},
            {"tertiary", s.tertiary},
            {"onTertiary", s.onTertiary},
            {"tertiaryContainer", s.tertiaryContainer},
            {"onTertiaryContainer", s.onTertiaryContainer},
            {"error", s.error},
            {"onError", s.onError},
            {"errorContainer", s.errorContainer},
            {"onErrorContainer", s.onErrorContainer},
            {"surface", s.surface},
            {"onSurface", s.onSurface},
            {"surfaceVariant", s.surfaceVariant},
            {"onSurfaceVariant", s.onSurfaceVariant},
            {"surfaceDim", s.surfaceDim},
            {"surfaceBright", s.surfaceBright},
            {"surfaceContainerLowest", s.surfaceContainerLowest},
            {"surfaceContainerLow", s.surfaceContainerLow},
            {"surfaceContainer", s.surfaceContainer},
            {"surfaceContainerHigh", s.surfaceContainerHigh},
            {"surfaceContainerHighest", s.surfaceContainerHighest},
            {"outline", s.outline},
            {"outlineVariant", s.outlineVariant},
            {"shadow", s.shadow},
            {"scrim", s.scrim},
            {"inverseSurface", s.inverseSurface},
            {"inverseOnSurface", s.onInverseSurface},
            {"inversePrimary", s.inversePrimary},
            {"surfaceTint", s.surfaceTint}};
}

} // namespace

// The reference values come from the public Material colour utilities (tonal spot scheme,
// standard contrast) for seeds that take every path of the HCT solver: brand orange, blue,
// green, a yellow, pure blue at the edge of sRGB, and a grey without chroma.
TEST(ColorScheme, GeneratedRolesEqualTheReferenceGenerator)
{
    const rec::Json cases = rec::parse(readFixture(QStringLiteral("material_tonal_spot_schemes.json")));
    // An empty list would let the loop below pass without comparing anything.
    ASSERT_FALSE(cases.empty());
    for (const rec::Json& c : cases) {
        const QColor seed = hexColor(c["seed"]);
        const bool dark = c["brightness"] == "dark";
        const ColorScheme scheme =
            ColorScheme::fromSeed(seed, dark ? ColorScheme::Brightness::dark : ColorScheme::Brightness::light);
        const auto roles = rolesOf(scheme);
        // The fixture decides which roles are compared. A name that rolesOf lacks ends the test
        // here, before at() could throw.
        for (const auto& [name, expected] : c["roles"].items()) {
            ASSERT_TRUE(roles.contains(name)) << name;
            // Compared as text because QColor holds 16 bits per channel, while the reference has
            // 8; a failure then also prints readable colours.
            EXPECT_EQ(hexText(roles.at(name)), hexText(hexColor(expected)))
                << hexText(seed).toStdString() << " " << c["brightness"] << " " << name;
        }
    }
}
