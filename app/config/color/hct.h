#pragma once

#include <QtGui/qrgb.h>

// A colour in the HCT space: CAM16 hue and chroma with CIE L* as tone. Building one from hue,
// chroma and tone gives the sRGB colour of that hue and tone whose chroma comes nearest to the
// one asked for (sRGB cannot hold every chroma at every tone).
namespace color {

struct Hct {
    double hue = 0;
    double chroma = 0;
    double tone = 0;

    static Hct fromArgb(QRgb argb);
    static QRgb toArgb(double hue, double chroma, double tone);
};

} // namespace color
