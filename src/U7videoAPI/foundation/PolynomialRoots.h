#pragma once

#include <limits>
#include <vector>

// The real roots of a + b·x + c·x² + d·x³, ascending, each refined by `newton_iter` Newton steps.
namespace tkspline::internal {

constexpr double get_eps()
{
    return std::numeric_limits<double>::epsilon();
}

/// When every x is a root, 0 stands for them.
std::vector<double> solve_linear(double a, double b);
std::vector<double> solve_quadratic(double a, double b, double c, int newton_iter = 0);
std::vector<double> solve_cubic(double a, double b, double c, double d, int newton_iter = 0);

} // namespace tkspline::internal
