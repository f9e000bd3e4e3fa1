#pragma once

#include <cstddef>
#include <vector>

namespace tkspline {

/// Monotone piecewise cubic Hermite interpolant: it never overshoots its points and is constant outside them.
/// A plain value; x must be strictly ascending and as long as y.
class pchip {
public:
    /// What a refused insertion answers.
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    pchip() = default;
    pchip(const std::vector<double>& x, const std::vector<double>& y);
    void set_points(const std::vector<double>& x, const std::vector<double>& y);

    double operator()(double x) const;
    /// Orders 1 to 3; any other gives 0.
    double deriv(int order, double x) const;

    /// The new point's index; `npos` when a point has that x.
    std::size_t add_point(double x, double y);
    /// `index`, or `npos` when x does not lie strictly between the neighbours there.
    std::size_t insert_point(std::size_t index, double x, double y);
    /// Never leaves fewer than two points.
    bool remove_point(std::size_t index);
    /// False, changing nothing, when x would not stay strictly between the neighbours.
    bool set_point(std::size_t index, double x, double y);
    bool set_point_x(std::size_t index, double x);
    bool set_point_y(std::size_t index, double y);

    const std::vector<double>& x_values() const { return m_x; }
    const std::vector<double>& y_values() const { return m_y; }

private:
    void compute_slopes();
    std::size_t find_segment(double x) const;
    /// Whether x lies after all points before `before` and before all points from `after` on.
    bool fits_between(std::size_t before, std::size_t after, double x) const;

    std::vector<double> m_x;
    std::vector<double> m_y;
    std::vector<double> m_slopes;
};

} // namespace tkspline
