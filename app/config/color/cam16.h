#pragma once

#include "app/config/color/color_math.h"

// The CAM16 colour appearance model under the standard viewing conditions (D65 white, an
// adapting luminance of a grey world at L* 50, average surround). It gives the hue and chroma
// of the HCT colour space.
namespace color {

struct ViewingConditions {
    double n, aw, nbb, ncb, c, nc, fl, fLRoot, z;
    Vec3 rgbD;

    static const ViewingConditions& standard();
};

// The CAT16 adaptation matrix.
const Mat3& cat16();

struct Cam16 {
    double hue = 0;    // degrees, 0 <= hue < 360
    double chroma = 0;
    double j = 0;      // lightness

    static Cam16 fromArgb(QRgb argb);
};

} // namespace color
