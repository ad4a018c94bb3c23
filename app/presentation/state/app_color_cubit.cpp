/*
 * Turns a merchant's colour text into the colour the cubit emits; text that does not parse emits
 * nothing.
 */
#include "app/presentation/state/app_color_cubit.h"

#include "app/config/app_colors.h"

#include <QRegularExpression>

AppColorCubit::AppColorCubit(QObject* parent) : Cubit(appColor, parent) {}

void AppColorCubit::applyBrandingColor(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return;
    QString hex = text->trimmed().remove(QLatin1Char('#'));
    // Six digits carry no alpha, so an opaque one is put in front: "#DC5D2A" becomes "FFDC5D2A".
    if (hex.size() == 6)
        hex.prepend(QStringLiteral("FF"));
    else if (hex.size() != 8)
        return;
    static const QRegularExpression eightHexDigits(QStringLiteral("^[0-9A-Fa-f]{8}$"));
    if (!eightHexDigits.match(hex).hasMatch())
        return;
    // Cannot fail here: eight checked hex digits fit 32 bits.
    const uint argb = hex.toUInt(nullptr, 16);
    emitState(QColor::fromRgba(argb));
}

AppColorCubit& appColorCubit()
{
    static auto* cubit = new AppColorCubit; // never freed: lives as long as the process
    return *cubit;
}
