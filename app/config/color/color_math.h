#pragma once

#include <QtGui/qrgb.h>

#include <array>

// sRGB, linear RGB, CIE XYZ and L* conversions used by the colour-scheme generator.
// Linear components are on a 0..100 scale, as are Y and L*.
namespace color {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

Vec3 multiply(const Vec3& row, const Mat3& matrix);
Mat3 inverse(const Mat3& matrix);

// The sRGB -> XYZ (D65) matrix and the D65 white point.
const Mat3& srgbToXyz();
const Vec3& whitePointD65();

// 8-bit sRGB component -> linear 0..100.
double linearized(int component);
// Linear 0..100 -> 8-bit sRGB component, rounded and clamped.
int delinearized(double linear);
// Linear 0..100 -> sRGB on a 0..255 scale, neither rounded nor clamped.
double trueDelinearized(double linear);

QRgb argbFromLinrgb(const Vec3& linrgb);
Vec3 linrgbFromArgb(QRgb argb);

double yFromLstar(double lstar);
double lstarFromY(double y);
double lstarFromArgb(QRgb argb);
// The grey of this L*.
QRgb argbFromLstar(double lstar);

double sanitizeDegrees(double degrees);

} // namespace color
