/*
 * Checks that a colour holder starts from the brand colour and that a branding text either
 * replaces it with one stateChanged signal or leaves it alone without any.
 */
#include "app/presentation/state/app_color_cubit.h"

#include "app/config/app_colors.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(AppColorCubit, StartsWithTheBrandColourAndIsOneInstance)
{
    AppColorCubit cubit;
    EXPECT_EQ(cubit.state().rgba(), 0xFFDC5D2Au);
    EXPECT_EQ(&appColorCubit(), &appColorCubit());
}

TEST(AppColorCubit, BrandingColourTexts)
{
    // Six hex digits give an opaque colour, so #1E88E5 becomes 0xFF1E88E5, while eight carry their
    // alpha first, as in 801E88E5. 0x1E88E5 also has eight characters, but its x is no hex digit,
    // so it must be rejected.
    const struct {
        std::optional<QString> text;
        std::optional<QRgb> colour; // none: the colour stays the brand colour
    } cases[] = {
        {QStringLiteral("#1E88E5"), 0xFF1E88E5},
        {QStringLiteral("801E88E5"), 0x801E88E5},
        {QStringLiteral("  #1e88e5 "), 0xFF1E88E5},
        {QStringLiteral("##1E88E5"), 0xFF1E88E5},
        {QStringLiteral("#1E88E"), std::nullopt},
        {QStringLiteral("#1E88E5F"), std::nullopt},
        {QStringLiteral("#GGHHII"), std::nullopt},
        {QStringLiteral("0x1E88E5"), std::nullopt},
        {QStringLiteral("+1E88E5"), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // A new cubit for each case keeps an earlier colour from passing for an ignored text.
        AppColorCubit cubit;
        QSignalSpy changes(&cubit, &AppColorCubit::stateChanged);
        cubit.applyBrandingColor(c.text);
        const std::string label = c.text.value_or(QStringLiteral("<none>")).toStdString();
        EXPECT_EQ(cubit.state().rgba(), c.colour.value_or(appColor.rgba())) << label;
        EXPECT_EQ(changes.count(), c.colour ? 1 : 0) << label;
    }
}
