/*
 * Fits a chain of cubics through points and evaluates, differentiates or inverts it. The boundary
 * must be set before set_points, which makes one piece per point and lets the chosen fit fill in
 * the coefficients; the last piece serves only to the right of the points. The C2 fit solves a
 * linear system for the curvatures and derives the slopes, while the Hermite fit chooses slopes
 * first and derives the rest. make_monotonic then works on the slopes of either. Reading picks a
 * piece by x and needs fitted points.
 */
#include "foundation/spline.h"

#include "foundation/PolynomialRoots.h"
#include "foundation/band_matrix.h"

#include <algorithm>
#include <cmath>

namespace tkspline {

void spline::set_boundary(bd_type left, double left_value, bd_type right, double right_value)
{
    m_left = {left, left_value};
    m_right = {right, right_value};
}

void spline::set_points(const std::vector<double>& x, const std::vector<double>& y, spline_type type)
{
    // Kept apart from m_left, since a later set_boundary must not alter how the present pieces
    // continue to the left.
    m_fittedLeft = m_left.type;
    m_pieces.clear();
    for (std::size_t i = 0; i < x.size(); ++i)
        m_pieces.push_back({.x = x[i], .y = y[i]});
    switch (type) {
    case piecewise_linear: return fit_linear();
    case c2_cubic: return fit_c2();
    case hermite_cubic: return fit_hermite();
    }
}

void spline::fit_linear()
{
    // The last point has no interval of its own and repeats the slope before it: with 3 points, i
    // = 2 uses secant 1.
    for (std::size_t i = 0; i < m_pieces.size(); ++i)
        m_pieces[i].b = secant(std::min(i, m_pieces.size() - 2));
}

std::vector<double> spline::solve_c2_curvatures() const
{
    const int last = static_cast<int>(m_pieces.size()) - 1;
    // The unknowns are the pieces' c, half the second derivative at each point. A not-a-knot row
    // reaches two columns from the diagonal, which widens the band on its side.
    internal::band_matrix a(last + 1, m_left.type == not_a_knot_end ? 2 : 1, m_right.type == not_a_knot_end ? 2 : 1);
    std::vector<double> r(m_pieces.size());
    // Each inner row makes the slopes of the two pieces meeting at a point equal. For y = 0, 1, 0
    // at x = 0, 1, 2 and no end curvature, 4/3 · c = -1 - 1 gives c = -1.5.
    for (int i = 1; i < last; ++i) {
        a(i, i - 1) = width(i - 1) / 3.0;
        a(i, i) = 2.0 * (width(i - 1) + width(i)) / 3.0;
        a(i, i + 1) = width(i) / 3.0;
        r[i] = secant(i) - secant(i - 1);
    }

    // The two ends mirror each other: `inward` leads from the end's row and interval to the next ones.
    const auto setEnd = [&](const Boundary& end, int row, int interval, int inward) {
        const double h = width(interval);
        switch (end.type) {
        case curvature_end:
            a(row, row) = 2.0;
            r[row] = end.value;
            break;
        case clamped_end:
            a(row, row) = 2.0 * h;
            a(row, row + inward) = h;
            r[row] = 3.0 * inward * (secant(interval) - end.value);
            break;
        case not_a_knot_end:
            // Equal d in the two outermost pieces, multiplied out to avoid divisions; the right
            // side stays at its initial 0.
            a(row, row) = -width(interval + inward);
            a(row, row + inward) = h + width(interval + inward);
            a(row, row + 2 * inward) = -h;
            break;
        }
    };
    setEnd(m_left, 0, 0, 1);
    setEnd(m_right, last, last - 1, -1);
    return a.lu_solve(r);
}

void spline::fit_c2()
{
    const std::vector<double> c = solve_c2_curvatures();
    const std::size_t last = m_pieces.size() - 1;
    for (std::size_t i = 0; i < last; ++i) {
        // Chosen so that the piece reaches the next point with curvature c[i + 1]. In the example
        // above the first piece gets b = 1 + 0.5 = 1.5 and d = -0.5, and 1.5 - 0.5 = 1 is the next
        // y.
        m_pieces[i].b = secant(i) - (2.0 * c[i] + c[i + 1]) * width(i) / 3.0;
        m_pieces[i].c = c[i];
        m_pieces[i].d = (c[i + 1] - c[i]) / (3.0 * width(i));
    }
    const Piece& before = m_pieces[last - 1];
    const double h = width(last - 1);
    // The slope at the right end of the piece before, so that the continuation joins without a
    // kink.
    m_pieces[last].b = (3.0 * before.d * h + 2.0 * before.c) * h + before.b;
    // Beyond a clamped end the curve goes on as a straight line; left_continuation does the same
    // on its side.
    m_pieces[last].c = m_right.type == clamped_end ? 0.0 : c[last];
}

void spline::fit_hermite()
{
    const std::size_t last = m_pieces.size() - 1;
    // The slope of the parabola through a point and its neighbours.
    for (std::size_t i = 1; i < last; ++i)
        m_pieces[i].b = (width(i) * secant(i - 1) + width(i - 1) * secant(i)) / (width(i - 1) + width(i));

    // Reads the slopes of inner points, so these must be done first. Each formula solves the end
    // condition for the slope: the given curvature, or the same d in both outer pieces.
    const auto endSlope = [&](const Boundary& end, std::size_t point, std::size_t interval, int inward) {
        const double h = width(interval);
        const double next = m_pieces[point + inward].b;
        if (end.type == clamped_end)
            return end.value;
        if (end.type == curvature_end)
            return (3.0 * secant(interval) - next - inward * end.value * h / 2.0) / 2.0;
        const double ratio = h / width(interval + inward);
        return (next + m_pieces[point + 2 * inward].b - 2.0 * secant(interval + inward)) * ratio * ratio +
               2.0 * secant(interval) - next;
    };
    m_pieces[0].b = endSlope(m_left, 0, 0, 1);
    m_pieces[last].b = endSlope(m_right, last, last - 1, -1);
    // set_coeffs_from_b leaves the last piece alone, so its curvature is set here; for a clamped
    // end it stays 0.
    if (m_right.type == curvature_end)
        m_pieces[last].c = m_right.value / 2.0;
    else if (m_right.type == not_a_knot_end)
        m_pieces[last].c = (2.0 * m_pieces[last].b + m_pieces[last - 1].b - 3.0 * secant(last - 1)) / width(last - 1);
    set_coeffs_from_b();
}

void spline::set_coeffs_from_b()
{
    for (std::size_t i = 0; i + 1 < m_pieces.size(); ++i) {
        Piece& piece = m_pieces[i];
        const double h = width(i);
        const double nextSlope = m_pieces[i + 1].b;
        // The two y values and two slopes determine the piece. Over a width of 1 with a rise of 1
        // and level ends, c = 3 and d = -2.
        piece.c = (3.0 * secant(i) - 2.0 * piece.b - nextSlope) / h;
        piece.d = ((nextSlope - piece.b) / (3.0 * h) - 2.0 / 3.0 * piece.c) / h;
    }
}

bool spline::make_monotonic()
{
    bool changed = false;
    const auto scale = [&](double& slope, double factor) {
        changed = changed || slope != 0.0;
        slope *= factor;
    };
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        Piece& piece = m_pieces[i];
        const double before = m_pieces[i == 0 ? 0 : i - 1].y;
        const double after = m_pieces[std::min(i + 1, m_pieces.size() - 1)].y;
        // A slope against the direction of its neighbours becomes level; an end point stands in
        // for its own missing neighbour.
        if ((before <= piece.y && piece.y <= after && piece.b < 0.0) ||
            (before >= piece.y && piece.y >= after && piece.b > 0.0))
            scale(piece.b, 0.0);
    }
    // Fritsch and Carlson: a piece is monotone while its end slopes lie within a circle of three secants.
    for (std::size_t i = 0; i + 1 < m_pieces.size(); ++i) {
        double& start = m_pieces[i].b;
        double& end = m_pieces[i + 1].b;
        const double limit = 3.0 * std::abs(secant(i));
        const double length = std::hypot(start, end);
        // Slopes of 3 and 4 on a secant of 1 have length 5 and shrink by 3/5 to 1.8 and 2.4.
        // Shrinking a shared slope cannot push the piece before out of its circle, so one pass is
        // enough. On a level piece the limit is 0 and both slopes vanish.
        if (start * secant(i) >= 0.0 && end * secant(i) >= 0.0 && length > limit) {
            scale(start, limit / length);
            scale(end, limit / length);
        }
    }
    if (changed)
        set_coeffs_from_b();
    return changed;
}

spline::Piece spline::left_continuation() const
{
    const Piece& first = m_pieces.front();
    return {.x = first.x, .y = first.y, .b = first.b, .c = m_fittedLeft == clamped_end ? 0.0 : first.c};
}

spline::Piece spline::find_closest(double x) const
{
    const auto next = std::upper_bound(m_pieces.begin(), m_pieces.end(), x,
                                       [](double value, const Piece& piece) { return value < piece.x; });
    return next == m_pieces.begin() ? left_continuation() : *std::prev(next);
}

double spline::operator()(double x) const
{
    const Piece piece = find_closest(x);
    const double h = x - piece.x;
    return ((piece.d * h + piece.c) * h + piece.b) * h + piece.y;
}

double spline::deriv(int order, double x) const
{
    const Piece piece = find_closest(x);
    const double h = x - piece.x;
    switch (order) {
    case 1: return (3.0 * piece.d * h + 2.0 * piece.c) * h + piece.b;
    case 2: return 6.0 * piece.d * h + 2.0 * piece.c;
    case 3: return 6.0 * piece.d;
    default: return 0.0;
    }
}

std::vector<double> spline::solve(double y, bool ignore_extrapolation) const
{
    std::vector<double> found;
    // Rounding can show a root at a point in both of its pieces; `tolerance` joins the two.
    const auto collect = [&](const Piece& piece, double from, double to, double tolerance) {
        for (const double h : internal::solve_cubic(piece.y - y, piece.b, piece.c, piece.d, 1)) {
            // The range is half open, so a root on a shared point belongs to the piece that starts
            // there.
            if (h < from - tolerance || h >= to)
                continue;
            if (!found.empty() && found.back() + tolerance > piece.x + h)
                found.pop_back();
            found.push_back(piece.x + h);
        }
    };
    if (!ignore_extrapolation)
        collect(left_continuation(), -HUGE_VAL, 0.0, 0.0);
    for (std::size_t i = 0; i + 1 < m_pieces.size(); ++i)
        collect(m_pieces[i], 0.0, width(i), i == 0 ? 0.0 : 512.0 * internal::get_eps() * std::min(width(i - 1), 1.0));
    if (!ignore_extrapolation)
        collect(m_pieces.back(), 0.0, HUGE_VAL, 0.0);
    return found;
}

} // namespace tkspline
