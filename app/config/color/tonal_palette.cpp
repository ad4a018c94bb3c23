/*
 * Computes each tone on request through Hct; no result is kept here.
 */
#include "app/config/color/tonal_palette.h"

#include "app/config/color/hct.h"

namespace color {

QRgb TonalPalette::tone(double tone) const
{
    return Hct::toArgb(m_hue, m_chroma, tone);
}

} // namespace color
