/*
 * Draws a smooth curve through ascending points from cubic Hermite pieces whose slopes are limited
 * so that it follows the rise and fall of the data. Points and slopes lie in three parallel
 * vectors, and a change to the points ends in compute_slopes, so that reading needs no
 * preparation. A read finds the segment around x and blends its two end values and slopes by t,
 * the position from 0 to 1 within it.
 */
#include "foundation/pchip.h"

#include <algorithm>

namespace tkspline {

pchip::pchip(const std::vector<double>& x, const std::vector<double>& y)
{
    set_points(x, y);
}

void pchip::set_points(const std::vector<double>& x, const std::vector<double>& y)
{
    m_x = x;
    m_y = y;
    compute_slopes();
}

void pchip::compute_slopes()
{
    const std::size_t count = m_x.size();
    m_slopes.assign(count, 0.0);
    if (count < 2)
        return;
    const auto width = [&](std::size_t k) { return m_x[k + 1] - m_x[k]; };
    const auto secant = [&](std::size_t k) { return (m_y[k + 1] - m_y[k]) / width(k); };
    m_slopes.front() = secant(0);
    m_slopes.back() = secant(count - 2);
    for (std::size_t k = 1; k + 1 < count; ++k) {
        // At a peak, in a valley or beside a level stretch the slope stays 0, which also keeps a
        // zero secant out of the divisions below.
        if (secant(k - 1) * secant(k) <= 0.0)
            continue;
        // The weighted harmonic mean of Fritsch and Butland.
        const double before = 2.0 * width(k) + width(k - 1);
        const double after = width(k) + 2.0 * width(k - 1);
        // Widths of 1 with secants of 1 and 3 give 6 / (3/1 + 3/3) = 1.5, nearer to the flatter
        // side than their plain mean of 2.
        m_slopes[k] = (before + after) / (before / secant(k - 1) + after / secant(k));
    }
}

std::size_t pchip::find_segment(double x) const
{
    // Leaving both end points out of the search keeps the result between 0 and size - 2, so i + 1
    // is valid even for an x outside the points. Needs at least two points.
    const auto next = std::upper_bound(m_x.begin() + 1, m_x.end() - 1, x);
    return static_cast<std::size_t>(next - m_x.begin()) - 1;
}

double pchip::operator()(double x) const
{
    if (m_x.size() < 2)
        return m_y.empty() ? 0.0 : m_y.front();
    const std::size_t i = find_segment(x);
    const double h = m_x[i + 1] - m_x[i];
    if (h <= 0.0 || x <= m_x[i])
        return m_y[i];
    const double t = (x - m_x[i]) / h;
    if (t >= 1.0)
        return m_y[i + 1];
    const double t2 = t * t;
    const double t3 = t2 * t;
    return (2.0 * t3 - 3.0 * t2 + 1.0) * m_y[i] + (t3 - 2.0 * t2 + t) * h * m_slopes[i] +
           (3.0 * t2 - 2.0 * t3) * m_y[i + 1] + (t3 - t2) * h * m_slopes[i + 1];
}

double pchip::deriv(int order, double x) const
{
    if (m_x.size() < 2)
        return 0.0;
    const std::size_t i = find_segment(x);
    const double h = m_x[i + 1] - m_x[i];
    const double t = h > 0.0 ? (x - m_x[i]) / h : 0.0;
    if (t <= 0.0 || t >= 1.0)
        return order == 1 ? m_slopes[t <= 0.0 ? i : i + 1] : 0.0;

    // Times h, the slopes become changes per unit of t; dividing by h once per order leads back to
    // derivatives in x.
    const double rise = m_y[i + 1] - m_y[i];
    const double start = h * m_slopes[i];
    const double end = h * m_slopes[i + 1];
    switch (order) {
    case 1: return (6.0 * (t - t * t) * rise + (1.0 - 3.0 * t) * (1.0 - t) * start + (3.0 * t - 2.0) * t * end) / h;
    case 2: return ((6.0 - 12.0 * t) * rise + (6.0 * t - 4.0) * start + (6.0 * t - 2.0) * end) / (h * h);
    case 3: return (6.0 * (start + end) - 12.0 * rise) / (h * h * h);
    default: return 0.0;
    }
}

bool pchip::fits_between(std::size_t before, std::size_t after, double x) const
{
    // An insertion passes the same index twice; a replacement passes index and index + 1, which
    // leaves the replaced point out of the comparison.
    return (before == 0 || m_x[before - 1] < x) && (after >= m_x.size() || x < m_x[after]);
}

std::size_t pchip::add_point(double x, double y)
{
    // An equal x lands behind its twin: adding 1 to points at 0, 1 and 2 gives index 2, which
    // insert_point refuses because 1 < 1 fails.
    return insert_point(static_cast<std::size_t>(std::upper_bound(m_x.begin(), m_x.end(), x) - m_x.begin()), x, y);
}

std::size_t pchip::insert_point(std::size_t index, double x, double y)
{
    if (index > m_x.size() || !fits_between(index, index, x))
        return npos;
    m_x.insert(m_x.begin() + static_cast<std::ptrdiff_t>(index), x);
    m_y.insert(m_y.begin() + static_cast<std::ptrdiff_t>(index), y);
    compute_slopes();
    return index;
}

bool pchip::remove_point(std::size_t index)
{
    if (m_x.size() < 3 || index >= m_x.size())
        return false;
    m_x.erase(m_x.begin() + static_cast<std::ptrdiff_t>(index));
    m_y.erase(m_y.begin() + static_cast<std::ptrdiff_t>(index));
    compute_slopes();
    return true;
}

bool pchip::set_point(std::size_t index, double x, double y)
{
    if (index >= m_x.size() || !fits_between(index, index + 1, x))
        return false;
    m_x[index] = x;
    return set_point_y(index, y);
}

bool pchip::set_point_x(std::size_t index, double x)
{
    return index < m_y.size() && set_point(index, x, m_y[index]);
}

bool pchip::set_point_y(std::size_t index, double y)
{
    if (index >= m_y.size())
        return false;
    m_y[index] = y;
    compute_slopes();
    return true;
}

} // namespace tkspline
