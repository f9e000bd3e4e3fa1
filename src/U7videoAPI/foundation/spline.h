#pragma once

#include <cstddef>
#include <vector>

namespace tkspline {

/// A cubic spline through points, continued by a parabola at either end. A plain value.
class spline {
public:
    enum spline_type {
        piecewise_linear = 10,
        c2_cubic = 30,      ///< Twice continuously differentiable.
        hermite_cubic = 31, ///< Once; a point's slope depends on its neighbours alone.
    };
    enum bd_type {
        clamped_end = 1,    ///< The first derivative is given.
        curvature_end = 2,  ///< The second derivative is given.
        not_a_knot_end = 3, ///< The two outermost pieces are one cubic.
    };

    /// Counts from the next set_points. Until then both ends have no curvature.
    void set_boundary(bd_type left, double left_value, bd_type right, double right_value);
    /// x must be strictly ascending and as long as y: at least 2 points for a linear spline, 3 for a cubic one and 4
    /// with a not-a-knot end.
    void set_points(const std::vector<double>& x, const std::vector<double>& y, spline_type type = c2_cubic);
    /// Flattens the slopes that overshoot monotone points; true when any did.
    bool make_monotonic();

    double operator()(double x) const;
    double deriv(int order, double x) const;
    /// Every x at which the spline is `y`, ascending.
    std::vector<double> solve(double y, bool ignore_extrapolation = true) const;

private:
    struct Boundary {
        bd_type type = curvature_end;
        double value = 0.0;
    };
    /// y + b·h + c·h² + d·h³ with h measured from x.
    struct Piece {
        double x = 0.0;
        double y = 0.0;
        double b = 0.0;
        double c = 0.0;
        double d = 0.0;
    };

    double width(std::size_t i) const { return m_pieces[i + 1].x - m_pieces[i].x; }
    double secant(std::size_t i) const { return (m_pieces[i + 1].y - m_pieces[i].y) / width(i); }
    void fit_linear();
    std::vector<double> solve_c2_curvatures() const;
    void fit_c2();
    void fit_hermite();
    void set_coeffs_from_b();
    Piece left_continuation() const;
    Piece find_closest(double x) const;

    /// One for each point; the last continues the spline to the right.
    std::vector<Piece> m_pieces;
    Boundary m_left;
    Boundary m_right;
    /// The left boundary with which the pieces were fitted.
    bd_type m_fittedLeft = curvature_end;
};

} // namespace tkspline
