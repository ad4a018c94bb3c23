/*
 * Turns an sRGB colour into CAM16 hue, chroma and lightness. The constants of the viewing
 * conditions are computed once, on first use, and shared from then on. A colour passes from linear
 * RGB through XYZ to the CAT16 channels, is adapted to the white point and compressed, and is then
 * split into opponent signals that give the three results. The solver in hct.cpp runs these
 * formulas backwards with the same constants, so a change to one side needs the matching change on
 * the other.
 */
#include "app/config/color/cam16.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace color {

namespace {

double lerp(double start, double stop, double amount)
{
    return (1.0 - amount) * start + amount * stop;
}

double signum(double value)
{
    return value < 0 ? -1.0 : value == 0 ? 0.0 : 1.0;
}

ViewingConditions makeStandard()
{
    const Vec3& white = whitePointD65();
    // yFromLstar(50) is about 18.4, which makes this about 11.7.
    const double adaptingLuminance = (200.0 / std::numbers::pi) * yFromLstar(50.0) / 100.0;
    const double backgroundLstar = 50.0;
    const double surround = 2.0;

    const Vec3 rgbW = multiply(white, cat16());
    const double f = 0.8 + surround / 10.0;
    // With surround 2.0, f is 1.0 and the first branch gives c = 0.69.
    const double c = f >= 0.9 ? lerp(0.59, 0.69, (f - 0.9) * 10.0) : lerp(0.525, 0.59, (f - 0.8) * 10.0);
    double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
    d = std::clamp(d, 0.0, 1.0);
    // Blends between no adaptation (d = 0, factor 1) and full adaptation (d = 1, factor 100 /
    // white). Here d is about 0.85.
    const Vec3 rgbD{d * (100.0 / rgbW[0]) + 1.0 - d, d * (100.0 / rgbW[1]) + 1.0 - d,
                    d * (100.0 / rgbW[2]) + 1.0 - d};
    const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
    const double k4 = k * k * k * k;
    const double k4F = 1.0 - k4;
    const double fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
    const double n = yFromLstar(backgroundLstar) / white[1];
    const double z = 1.48 + std::sqrt(n);
    const double nbb = 0.725 / std::pow(n, 0.2);
    Vec3 rgbA;
    for (int i = 0; i < 3; ++i) {
        const double factor = std::pow(fl * rgbD[i] * rgbW[i] / 100.0, 0.42);
        rgbA[i] = 400.0 * factor / (factor + 27.13);
    }
    const double aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * nbb;
    // Positional: nbb also fills ncb, and f fills nc.
    return ViewingConditions{n, aw, nbb, nbb, c, f, fl, std::pow(fl, 0.25), z, rgbD};
}

} // namespace

const ViewingConditions& ViewingConditions::standard()
{
    static const ViewingConditions conditions = makeStandard();
    return conditions;
}

const Mat3& cat16()
{
    static const Mat3 matrix{Vec3{0.401288, 0.650173, -0.051461},
                             Vec3{-0.250268, 1.204414, 0.045854},
                             Vec3{-0.002079, 0.048952, 0.953127}};
    return matrix;
}

Cam16 Cam16::fromArgb(QRgb argb)
{
    const ViewingConditions& vc = ViewingConditions::standard();
    const Vec3 xyz = multiply(linrgbFromArgb(argb), srgbToXyz());
    const Vec3 rgbC = multiply(xyz, cat16());
    Vec3 rgbA;
    for (int i = 0; i < 3; ++i) {
        const double discounted = vc.rgbD[i] * rgbC[i];
        // A fractional power of a negative number is NaN, so the magnitude is compressed and the
        // sign put back afterwards.
        const double factor = std::pow(vc.fl * std::abs(discounted) / 100.0, 0.42);
        rgbA[i] = signum(discounted) * 400.0 * factor / (factor + 27.13);
    }
    const double a = (11.0 * rgbA[0] + -12.0 * rgbA[1] + rgbA[2]) / 11.0;
    const double b = (rgbA[0] + rgbA[1] - 2.0 * rgbA[2]) / 9.0;
    const double u = (20.0 * rgbA[0] + 20.0 * rgbA[1] + 21.0 * rgbA[2]) / 20.0;
    const double p2 = (40.0 * rgbA[0] + 20.0 * rgbA[1] + rgbA[2]) / 20.0;

    // atan2 gives -180 to 180 degrees; -30 becomes 330.
    double hue = std::atan2(b, a) * 180.0 / std::numbers::pi;
    if (hue < 0)
        hue += 360.0;
    else if (hue >= 360.0)
        hue -= 360.0;

    const double ac = p2 * vc.nbb;
    // aw is the same sum taken for the white point, so white comes out at about 100.
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
    const double eHue = 0.25 * (std::cos(huePrime * std::numbers::pi / 180.0 + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
    // The 0.305 keeps the divisor above zero for black, where a, b and u are all 0 and t becomes
    // 0.
    const double t = p1 * std::sqrt(a * a + b * b) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    return Cam16{hue, alpha * std::sqrt(j / 100.0), j};
}

} // namespace color
