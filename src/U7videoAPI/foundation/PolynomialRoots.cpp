/*
 * Finds real roots by closed formulas and then polishes them with Newton steps. A leading
 * coefficient of exactly 0 hands the work to the next lower degree, from cubic to quadratic to
 * linear. Roots that coincide within the rounding error are given once, so a cubic has one to
 * three entries.
 */
#include "foundation/PolynomialRoots.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tkspline::internal {

namespace {

void Refine(std::vector<double>& roots, double a, double b, double c, double d, int steps)
{
    constexpr double kFlat = 1e-8;
    for (double& x : roots) {
        for (int step = 0; step < steps; ++step) {
            const double slope = (3.0 * d * x + 2.0 * c) * x + b;
            // At a double root the slope is close to 0, and dividing by it would throw x far off,
            // so such a root keeps its value.
            if (std::abs(slope) > kFlat)
                x -= (((d * x + c) * x + b) * x + a) / slope;
        }
    }
}

/// The roots of a + b·x + c·x² + x³ in z = x + c/3. Whether roots coincide is judged against the rounding errors.
std::vector<double> ShiftedCubicRoots(double a, double b, double c)
{
    using std::abs;
    constexpr double eps = get_eps();
    // The shift leaves z³ - 3p·z - 2q = 0, and the sign of p³ - q² tells how many real roots that
    // has.
    const double l = 2.0 * c * c - 9.0 * b;
    const double p = c * c / 9.0 - b / 3.0;
    const double q = -a / 2.0 - c * l / 54.0;
    const double discriminant = p * p * p - q * q;

    const double pError = eps * (4.0 * c * c / 9.0 + abs(b) + abs(p));
    const double lError = eps * (18.0 * abs(b) + 6.0 * c * c + abs(l)) + 3.0 * abs(l) * eps;
    const double qError = abs(c) / 54.0 * lError + abs(a) * eps / 2.0 + abs(q) * eps;
    const double discriminantError =
        p * p * (2.0 * abs(p) * eps + 3.0 * pError) + abs(q) * (2.0 * qError + abs(q) * eps) + abs(discriminant) * eps;

    // With p also negligible all three roots meet at 0. Otherwise two meet at -q / p: x³ - 3x + 2
    // has p = 1 and q = -1, which gives -2 and 1.
    if (abs(discriminant) <= discriminantError)
        return abs(p) <= pError ? std::vector{0.0} : std::vector{2.0 * q / p, -q / p};
    if (discriminant > 0.0) {
        constexpr double kThirdTurn = 2.0 * std::numbers::pi / 3.0;
        // A positive discriminant means p > 0 and |q| < p·√p, so the root and the arc cosine are
        // both defined.
        const double angle = std::acos(q / (p * std::sqrt(p))) / 3.0;
        const double radius = 2.0 * std::sqrt(p);
        return {radius * std::cos(angle), radius * std::cos(angle - kThirdTurn),
                radius * std::cos(angle - 2.0 * kThirdTurn)};
    }
    // s takes the sign of q so that the two terms add and never cancel. For x³ - 8, p = 0 and q =
    // 4 give s = 2, the root.
    const double s = (q >= 0.0 ? 1.0 : -1.0) * std::cbrt(std::sqrt(-discriminant) + abs(q));
    return {p / s + s};
}

} // namespace

std::vector<double> solve_linear(double a, double b)
{
    if (b != 0.0)
        return {-a / b};
    return a == 0.0 ? std::vector{0.0} : std::vector<double>();
}

std::vector<double> solve_quadratic(double a, double b, double c, int newton_iter)
{
    if (c == 0.0)
        return solve_linear(a, b);
    const double p = b / (2.0 * c);
    const double q = p * p - a / c;
    std::vector<double> roots;
    if (std::abs(q) <= (3.0 * std::abs(a / c) + 6.0 * p * p + std::abs(q)) * get_eps() / 2.0)
        roots = {-p};
    else if (q > 0.0)
        roots = {-p - std::sqrt(q), -p + std::sqrt(q)};
    Refine(roots, a, b, c, 0.0, newton_iter);
    return roots;
}

std::vector<double> solve_cubic(double a, double b, double c, double d, int newton_iter)
{
    if (d == 0.0)
        return solve_quadratic(a, b, c, newton_iter);
    a /= d;
    b /= d;
    c /= d;
    std::vector<double> roots = ShiftedCubicRoots(a, b, c);
    for (double& root : roots)
        root -= c / 3.0;
    Refine(roots, a, b, c, 1.0, newton_iter);
    // Without a constant term 0 is an exact root, so the nearest computed one is set to it. The
    // list is never empty here.
    if (a == 0.0)
        *std::min_element(roots.begin(), roots.end(), [](double x, double y) { return std::abs(x) < std::abs(y); }) =
            0.0;
    std::sort(roots.begin(), roots.end());
    return roots;
}

} // namespace tkspline::internal
