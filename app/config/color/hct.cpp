/*
 * Converts between sRGB and hue, chroma and tone. Reading a colour is a direct calculation, but
 * building one has no closed formula and is searched for: Newton's method first looks for the
 * exact colour, and if that lies outside the RGB cube, a bisection finds the colour of the same
 * hue and luminance on the cube's surface. Both searches work in linear RGB on the 0..100 scale
 * and share matrices built once from the standard viewing conditions.
 */
#include "app/config/color/hct.h"

#include "app/config/color/cam16.h"

#include <array>
#include <cmath>
#include <numbers>

namespace color {

namespace {

// The solver works in linear RGB scaled and discounted by the viewing conditions, where the
// CAM16 forward model reduces to a matrix and a per-component compression.
const Mat3& scaledDiscountFromLinrgb()
{
    static const Mat3 matrix = [] {
        const ViewingConditions& vc = ViewingConditions::standard();
        Mat3 m{};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                double sum = 0;
                for (int k = 0; k < 3; ++k)
                    sum += cat16()[row][k] * srgbToXyz()[k][col];
                // Folding the white-point factor and fl / 100 into each row leaves only the 0.42
                // power and the compression to apply per component.
                m[row][col] = vc.rgbD[row] * vc.fl / 100.0 * sum;
            }
        return m;
    }();
    return matrix;
}

const Mat3& linrgbFromScaledDiscount()
{
    static const Mat3 matrix = inverse(scaledDiscountFromLinrgb());
    return matrix;
}

const Vec3& yFromLinrgb()
{
    // Must equal the middle row of srgbToXyz(), or the solver's luminance would disagree with the
    // tone that fromArgb reads back.
    static const Vec3 row{0.2126, 0.7152, 0.0722};
    return row;
}

// Linear values at which an sRGB component crosses from one 8-bit value to the next.
const std::array<double, 255>& criticalPlanes()
{
    static const std::array<double, 255> planes = [] {
        std::array<double, 255> values{};
        for (int i = 0; i < 255; ++i) {
            // Plane i lies halfway between the 8-bit values i and i + 1, hence 255 planes for 256
            // values. The curve is that of linearized(), which takes only whole components.
            const double normalized = (i + 0.5) / 255.0;
            values[i] = normalized <= 0.040449936 ? normalized / 12.92 * 100.0
                                                  : std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
        }
        return values;
    }();
    return planes;
}

double signum(double value)
{
    return value < 0 ? -1.0 : value == 0 ? 0.0 : 1.0;
}

double sanitizeRadians(double angle)
{
    // fmod keeps the sign, so four full turns are added first. That covers the differences of two
    // atan2 angles, which stay within one turn of zero.
    return std::fmod(angle + std::numbers::pi * 8.0, std::numbers::pi * 2.0);
}

double chromaticAdaptation(double component)
{
    const double af = std::pow(std::abs(component), 0.42);
    return signum(component) * 400.0 * af / (af + 27.13);
}

double inverseChromaticAdaptation(double adapted)
{
    const double adaptedAbs = std::abs(adapted);
    // Solves the compression for its power term: 27.13 * x / (400 - x). The maximum keeps the base
    // from going negative when x exceeds 400, where the power would be NaN.
    const double base = std::max(0.0, 27.13 * adaptedAbs / (400.0 - adaptedAbs));
    return signum(adapted) * std::pow(base, 1.0 / 0.42);
}

// The CAM16 hue, in radians, of a linear RGB colour.
double hueOf(const Vec3& linrgb)
{
    const Vec3 scaled = multiply(linrgb, scaledDiscountFromLinrgb());
    const double rA = chromaticAdaptation(scaled[0]);
    const double gA = chromaticAdaptation(scaled[1]);
    const double bA = chromaticAdaptation(scaled[2]);
    const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    return std::atan2(b, a);
}

// True when b is met before c on the way up from a, even across the wrap. With a = 6, b = 0.1 and
// c = 1 radians, the distances are about 0.38 and 1.28, so it holds.
bool areInCyclicOrder(double a, double b, double c)
{
    return sanitizeRadians(b - a) < sanitizeRadians(c - a);
}

bool isBounded(double x)
{
    return 0.0 <= x && x <= 100.0;
}

// Real vertices have no negative coordinate, so callers need to test only the first one.
const Vec3 kNone{-1.0, -1.0, -1.0};

// The n-th point (0..11) where the plane of luminance y meets an edge of the RGB cube, or kNone.
Vec3 nthVertex(double y, int n)
{
    const double kR = yFromLinrgb()[0], kG = yFromLinrgb()[1], kB = yFromLinrgb()[2];
    // Each axis has four parallel edges, and coordA and coordB run through the four corners of the
    // other two axes. Edges 0 to 3 solve for red, 4 to 7 for green and 8 to 11 for blue. For y =
    // 50, edge 0 needs red 235 and is rejected, while edge 4 gives green 69.9 and is kept.
    const double coordA = n % 4 <= 1 ? 0.0 : 100.0;
    const double coordB = n % 2 == 0 ? 0.0 : 100.0;
    if (n < 4) {
        const double r = (y - coordA * kG - coordB * kB) / kR;
        return isBounded(r) ? Vec3{r, coordA, coordB} : kNone;
    }
    if (n < 8) {
        const double g = (y - coordB * kR - coordA * kB) / kG;
        return isBounded(g) ? Vec3{coordB, g, coordA} : kNone;
    }
    const double b = (y - coordA * kR - coordB * kG) / kB;
    return isBounded(b) ? Vec3{coordA, coordB, b} : kNone;
}

// Finds the two vertices of the luminance polygon whose hues enclose targetHue, going upward from
// left to right. Each vertex that falls inside the current arc replaces one end of it.
std::array<Vec3, 2> bisectToSegment(double y, double targetHue)
{
    Vec3 left = kNone, right = kNone;
    double leftHue = 0, rightHue = 0;
    bool initialized = false, uncut = true;
    for (int n = 0; n < 12; ++n) {
        const Vec3 mid = nthVertex(y, n);
        if (mid[0] < 0)
            continue;
        const double midHue = hueOf(mid);
        if (!initialized) {
            left = right = mid;
            leftHue = rightHue = midHue;
            initialized = true;
            continue;
        }
        // After the first vertex both ends coincide and the arc has no width, so the second vertex
        // must be accepted without the order test. It splits the circle in two, and the half
        // holding targetHue is kept.
        if (uncut || areInCyclicOrder(leftHue, midHue, rightHue)) {
            uncut = false;
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                right = mid;
                rightHue = midHue;
            } else {
                left = mid;
                leftHue = midHue;
            }
        }
    }
    return {left, right};
}

Vec3 midpoint(const Vec3& a, const Vec3& b)
{
    return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
}

// Moves along the line from source to target until the given axis reaches coordinate. The two must
// differ on that axis, or the division is by zero.
Vec3 setCoordinate(const Vec3& source, double coordinate, const Vec3& target, int axis)
{
    const double t = (coordinate - source[axis]) / (target[axis] - source[axis]);
    return {source[0] + (target[0] - source[0]) * t, source[1] + (target[1] - source[1]) * t,
            source[2] + (target[2] - source[2]) * t};
}

// Plane i sits at i + 0.5 on the 0..255 scale, so for x = 100.2 the plane below is 99 and the one
// above is 100.
int criticalPlaneBelow(double x)
{
    return int(std::floor(x - 0.5));
}

int criticalPlaneAbove(double x)
{
    return int(std::ceil(x - 0.5));
}

// The colour of luminance y on the surface of the RGB cube whose hue is targetHue.
Vec3 bisectToLimit(double y, double targetHue)
{
    std::array<Vec3, 2> segment = bisectToSegment(y, targetHue);
    Vec3 left = segment[0];
    double leftHue = hueOf(left);
    Vec3 right = segment[1];
    for (int axis = 0; axis < 3; ++axis) {
        if (left[axis] == right[axis])
            continue;
        int lPlane, rPlane;
        // Each end is rounded away from the other, so the planes enclose the whole segment
        // whichever way it runs.
        if (left[axis] < right[axis]) {
            lPlane = criticalPlaneBelow(trueDelinearized(left[axis]));
            rPlane = criticalPlaneAbove(trueDelinearized(right[axis]));
        } else {
            lPlane = criticalPlaneAbove(trueDelinearized(left[axis]));
            rPlane = criticalPlaneBelow(trueDelinearized(right[axis]));
        }
        // The planes start at most 256 apart (-1 to 255), and eight halvings bring that down to 1.
        // mPlane falls strictly between them, so the outer values -1 and 255 are never used as an
        // index.
        for (int i = 0; i < 8 && std::abs(rPlane - lPlane) > 1; ++i) {
            const int mPlane = int(std::floor((lPlane + rPlane) / 2.0));
            const Vec3 mid = setCoordinate(left, criticalPlanes()[mPlane], right, axis);
            const double midHue = hueOf(mid);
            // The part that still encloses targetHue is kept. leftHue has to move with left,
            // because later rounds and axes compare against it.
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                right = mid;
                rPlane = mPlane;
            } else {
                left = mid;
                leftHue = midHue;
                lPlane = mPlane;
            }
        }
    }
    // The ends now lie within about one 8-bit step of each other on each axis, so the middle is
    // close enough before rounding.
    return midpoint(left, right);
}

// Newton iterations on CAM16 lightness J for the exact hue and chroma; 0 when the colour falls
// outside the RGB cube.
QRgb findResultByJ(double hueRadians, double chroma, double y)
{
    // Only a starting guess: y = 25 starts at J = 55.
    double j = std::sqrt(y) * 11.0;
    const ViewingConditions& vc = ViewingConditions::standard();
    const double tInnerCoeff = 1.0 / std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    const double eHue = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double hSin = std::sin(hueRadians);
    const double hCos = std::cos(hueRadians);
    for (int round = 0; round < 5; ++round) {
        const double jNormalized = j / 100.0;
        // Avoids dividing by zero when J is 0.
        const double alpha = chroma == 0.0 || j == 0.0 ? 0.0 : chroma / std::sqrt(jNormalized);
        const double t = std::pow(alpha * tInnerCoeff, 1.0 / 0.9);
        const double ac = vc.aw * std::pow(jNormalized, 1.0 / vc.c / vc.z);
        const double p2 = ac / vc.nbb;
        // Follows from putting a = gamma * hCos and b = gamma * hSin into the formula for t in
        // Cam16::fromArgb, where u equals p2 - (11a + 108b) / 23, and solving for gamma.
        const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
        const double a = gamma * hCos;
        const double b = gamma * hSin;
        // Inverts the three linear formulas for p2, a and b in Cam16::fromArgb.
        const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
        const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
        const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
        const Vec3 scaled{inverseChromaticAdaptation(rA), inverseChromaticAdaptation(gA),
                          inverseChromaticAdaptation(bA)};
        const Vec3 linrgb = multiply(scaled, linrgbFromScaledDiscount());
        // 0 can serve as the failure value because qRgb sets full alpha, so even black is nonzero.
        if (linrgb[0] < 0 || linrgb[1] < 0 || linrgb[2] < 0)
            return 0;
        const double fnj = yFromLinrgb()[0] * linrgb[0] + yFromLinrgb()[1] * linrgb[1] + yFromLinrgb()[2] * linrgb[2];
        if (fnj <= 0)
            return 0;
        // The fifth round accepts whatever luminance it has reached. The limit of 100.01 lets
        // rounding noise at the cube's faces through, and delinearized() clamps it.
        if (round == 4 || std::abs(fnj - y) < 0.002) {
            if (linrgb[0] > 100.01 || linrgb[1] > 100.01 || linrgb[2] > 100.01)
                return 0;
            return argbFromLinrgb(linrgb);
        }
        // Luminance grows roughly with the square of J, so its slope is taken as 2 * fnj / j. With
        // j = 50, fnj = 25 and y = 20, the next j is 45.
        j = j - (fnj - y) * j / (2.0 * fnj);
    }
    return 0;
}

} // namespace

Hct Hct::fromArgb(QRgb argb)
{
    const Cam16 cam = Cam16::fromArgb(argb);
    // Tone is L* from the luminance, not the lightness j of CAM16.
    return Hct{cam.hue, cam.chroma, lstarFromArgb(argb)};
}

QRgb Hct::toArgb(double hue, double chroma, double tone)
{
    // Without chroma the hue has no effect, and at either end of the tone range only black or
    // white fits. Returning here also keeps y strictly between 0 and 100 for both searches.
    if (chroma < 0.0001 || tone < 0.0001 || tone > 99.9999)
        return argbFromLstar(tone);
    const double hueRadians = sanitizeDegrees(hue) / 180.0 * std::numbers::pi;
    const double y = yFromLstar(tone);
    if (const QRgb exact = findResultByJ(hueRadians, chroma, y))
        return exact;
    // Chroma is not passed on: a chroma out of reach gives the surface colour, which keeps hue and
    // tone.
    return argbFromLinrgb(bisectToLimit(y, hueRadians));
}

} // namespace color
