/*
 * Checks curve and root arithmetic against results that can be worked out by hand. Curves are
 * built from a few points and read at them, between them and beyond them, with tolerances that
 * leave room for rounding alone. Where monotony is the point, the test walks the curve in steps of
 * 0.01 and compares neighbours.
 */
#include "foundation/spline.h"
#include "foundation/PolynomialRoots.h"
#include "foundation/pchip.h"

#include <gmock/gmock.h>

using namespace tkspline;
using testing::DoubleNear;
using testing::Pointwise;

namespace {

// Pointwise also compares lengths, so a root too many or too few fails, and so does a wrong order.
auto Near(const std::vector<double>& expected)
{
    return Pointwise(DoubleNear(1e-9), expected);
}

const std::vector<double> kUnevenX = {0, 1, 2.5, 3, 5};

/// A spline through points of 2 - x + x²/2 + cubic·x³.
spline Through(double cubic, spline::spline_type type, spline::bd_type ends, double left, double right)
{
    std::vector<double> y;
    for (const double x : kUnevenX)
        y.push_back(2 - x + x * x / 2 + cubic * x * x * x);
    // The ends are set first, because set_points solves for the coefficients with them.
    spline curve;
    curve.set_boundary(ends, left, ends, right);
    curve.set_points(kUnevenX, y, type);
    return curve;
}

} // namespace

TEST(Pchip, NeverOvershootsAndIsConstantOutside)
{
    const pchip curve({0, 1, 2, 2.1, 5}, {0, 1, 1, 9, 10});
    for (double x = -1; x < 6; x += 0.01)
        ASSERT_LE(curve(x), curve(x + 0.01) + 1e-12) << x;
    EXPECT_EQ(curve(1.5), 1);
    EXPECT_EQ(curve(-5), 0);
    EXPECT_EQ(curve(9), 10);
    // Each derivative is compared with a central difference of the one below it. Around 3, between
    // the knots 2.1 and 5, the curve is one cubic, so no kink disturbs the difference.
    for (const int order : {1, 2, 3}) {
        const auto lower = [&](double x) { return order == 1 ? curve(x) : curve.deriv(order - 1, x); };
        EXPECT_NEAR(curve.deriv(order, 3), (lower(3.0001) - lower(2.9999)) / 0.0002, 1e-5) << order;
    }
}

TEST(Pchip, EditsKeepThePointsInOrder)
{
    pchip curve({0, 2}, {0, 4});
    EXPECT_FALSE(curve.remove_point(0));
    EXPECT_EQ(curve.add_point(2, 7), pchip::npos);
    // At index 0, x = 1 would stand before x = 0 and break the order.
    EXPECT_EQ(curve.insert_point(0, 1, 1), pchip::npos);
    EXPECT_EQ(curve.add_point(1, 4), 1u);
    EXPECT_FALSE(curve.set_point(1, 2, 9));
    EXPECT_EQ(curve(1.5), 4);
    EXPECT_TRUE(curve.remove_point(1));
    EXPECT_EQ(curve(1), 2);
}

TEST(Spline, ReproducesAPolynomialUnderEveryBoundary)
{
    // The second-order kind is exact for a cubic, the Hermite kind for a parabola.
    for (const auto& [type, k] : {std::pair(spline::c2_cubic, 0.25), {spline::hermite_cubic, 0.0}}) {
        // The end values are the polynomial's own: slopes -1 and 4 + 75k at 0 and 5, second
        // derivatives 1 and 1 + 30k.
        for (const spline& curve :
             {Through(k, type, spline::clamped_end, -1, 4 + 75 * k),
              Through(k, type, spline::curvature_end, 1, 1 + 30 * k), Through(k, type, spline::not_a_knot_end, 0, 0)}) {
            for (const double x : {0.3, 1.7, 2.8, 4.4}) {
                EXPECT_NEAR(curve(x), 2 - x + x * x / 2 + k * x * x * x, 1e-9) << type << ' ' << x;
                EXPECT_NEAR(curve.deriv(1, x), -1 + x + 3 * k * x * x, 1e-9) << type << ' ' << x;
            }
        }
    }
}

TEST(Spline, SolvesOnceAtASharedPointAndBeyondTheEnds)
{
    spline curve;
    curve.set_points({0, 1, 2}, {0, 1, 0}, spline::piecewise_linear);
    EXPECT_THAT(curve.solve(0.5, true), Near({0.5, 1.5}));
    // The peak belongs to both segments but counts once.
    EXPECT_THAT(curve.solve(1, true), Near({1}));
    EXPECT_THAT(curve.solve(-1, true), Near({}));
    // The end slopes 1 and -1 carry on outside, reaching -1 at x = -1 and x = 3.
    EXPECT_THAT(curve.solve(-1, false), Near({-1, 3}));
}

TEST(Spline, CanBeMadeMonotone)
{
    spline curve;
    curve.set_points({0, 1, 2, 3, 4}, {0, 0, 0.1, 5, 5.1});
    EXPECT_LT(curve(1.4), 0);
    EXPECT_TRUE(curve.make_monotonic());
    for (double x = 0; x < 3.99; x += 0.01)
        ASSERT_LE(curve(x), curve(x + 0.01) + 1e-12) << x;
}

TEST(PolynomialRoots, FindsSingleAndRepeatedRoots)
{
    using namespace internal;
    EXPECT_THAT(solve_cubic(-6, 11, -6, 1), Near({1, 2, 3}));
    // Coefficients run from the constant upwards: this is (x - 1)²(x - 2), whose double root is
    // listed once.
    EXPECT_THAT(solve_cubic(-2, 5, -4, 1), Near({1, 2}));
    EXPECT_THAT(solve_cubic(0, 0, 0, 1), Near({0}));
    EXPECT_THAT(solve_cubic(16, 0, 0, 2), Near({-2}));
    EXPECT_THAT(solve_cubic(-1, 0, 1, 0), Near({-1, 1}));
    EXPECT_THAT(solve_quadratic(1, 0, 1), Near({}));
    EXPECT_THAT(solve_linear(1, 0), Near({}));
}
