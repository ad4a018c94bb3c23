/*
 * Holds the stateless conversions on which the colour generator is built: 8-bit sRGB to linear
 * RGB, on to XYZ, and between luminance Y and L*. Each forward step has an inverse whose threshold
 * and constants must stay paired with it, or round trips drift. The matrices and the white point
 * are function-local statics, built on first use.
 */
#include "app/config/color/color_math.h"

#include <algorithm>
#include <cmath>

namespace color {

namespace {

// The two branches of labF meet at kEpsilon: kKappa * kEpsilon is 8, and (8 + 16) / 116 equals the
// cube root of kEpsilon, about 0.207.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

double labF(double t)
{
    return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}

double labInvf(double ft)
{
    const double ft3 = ft * ft * ft;
    return ft3 > kEpsilon ? ft3 : (116.0 * ft - 16.0) / kKappa;
}

} // namespace

// Despite the parameter name, the vector acts as a column: each result is the dot product of one
// matrix row with it.
Vec3 multiply(const Vec3& row, const Mat3& m)
{
    return {row[0] * m[0][0] + row[1] * m[0][1] + row[2] * m[0][2],
            row[0] * m[1][0] + row[1] * m[1][1] + row[2] * m[1][2],
            row[0] * m[2][0] + row[1] * m[2][1] + row[2] * m[2][2]};
}

// Divides the adjugate by the determinant, so the matrix must not be singular.
Mat3 inverse(const Mat3& m)
{
    const double a = m[0][0], b = m[0][1], c = m[0][2];
    const double d = m[1][0], e = m[1][1], f = m[1][2];
    const double g = m[2][0], h = m[2][1], i = m[2][2];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    return {Vec3{(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det},
            Vec3{(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det},
            Vec3{(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det}};
}

const Mat3& srgbToXyz()
{
    // The middle row holds the luminance weights. They add up to 1, so linear white (100, 100,
    // 100) has Y = 100.
    static const Mat3 matrix{Vec3{0.41233895, 0.35762064, 0.18051042},
                             Vec3{0.2126, 0.7152, 0.0722},
                             Vec3{0.01932141, 0.11916382, 0.95034478}};
    return matrix;
}

const Vec3& whitePointD65()
{
    static const Vec3 white{95.047, 100.0, 108.883};
    return white;
}

double linearized(int component)
{
    const double normalized = component / 255.0;
    // Components up to 10 (10 / 255 = 0.039) take the straight segment, 11 and above the power
    // curve.
    if (normalized <= 0.040449936)
        return normalized / 12.92 * 100.0;
    return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

double trueDelinearized(double linear)
{
    // Negative input stays on the straight segment, so the power never sees a negative base.
    const double normalized = linear / 100.0;
    const double delinearized = normalized <= 0.0031308 ? normalized * 12.92
                                                        : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    return delinearized * 255.0;
}

int delinearized(double linear)
{
    // Rounds halves up, like the reference generator, so that the schemes match it bit for bit.
    return std::clamp(int(std::floor(trueDelinearized(linear) + 0.5)), 0, 255);
}

QRgb argbFromLinrgb(const Vec3& linrgb)
{
    return qRgb(delinearized(linrgb[0]), delinearized(linrgb[1]), delinearized(linrgb[2]));
}

Vec3 linrgbFromArgb(QRgb argb)
{
    return {linearized(qRed(argb)), linearized(qGreen(argb)), linearized(qBlue(argb))};
}

// For example, L* 50 gives (66 / 116) cubed times 100, about 18.4.
double yFromLstar(double lstar)
{
    return 100.0 * labInvf((lstar + 16.0) / 116.0);
}

double lstarFromY(double y)
{
    return labF(y / 100.0) * 116.0 - 16.0;
}

double lstarFromArgb(QRgb argb)
{
    return lstarFromY(multiply(linrgbFromArgb(argb), srgbToXyz())[1]);
}

QRgb argbFromLstar(double lstar)
{
    // Because the luminance weights add up to 1, a grey's linear components all equal its Y, so no
    // matrix is needed.
    const int component = delinearized(yFromLstar(lstar));
    return qRgb(component, component, component);
}

double sanitizeDegrees(double degrees)
{
    // fmod keeps the sign of its input, so -30 stays -30 and needs the turn added to become 330.
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

} // namespace color
