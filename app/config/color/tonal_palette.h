#pragma once

#include <QtGui/qrgb.h>

// The colours of one hue and chroma at every tone (0 black .. 100 white).
namespace color {

class TonalPalette {
public:
    TonalPalette(double hue, double chroma) : m_hue(hue), m_chroma(chroma) {}

    QRgb tone(double tone) const;
    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }

private:
    double m_hue;
    double m_chroma;
};

} // namespace color
