/*
 * Turns a curve's control points into a lookup table and carries the points to and from text and
 * streams. Both ways of reading end in SetPoints, which drops the cached table. Table samples the
 * curve again on the next request, so only the points are ever stored.
 */
#include "clips/ToneCurve.h"

#include "clipmodel/StreamIO.h"
#include "foundation/pchip.h"

#include <QStringList>

#include <algorithm>

namespace {

constexpr QLatin1StringView kSeparator(", ");

/// Leaves out points that do not advance in x, which no interpolant can pass through.
tkspline::pchip SplineThrough(const QList<float>& points)
{
    std::vector<double> xs;
    std::vector<double> ys;
    for (qsizetype i = 0; i + 1 < points.size(); i += 2) {
        if (xs.empty() || points[i] > xs.back()) {
            xs.push_back(points[i]);
            ys.push_back(points[i + 1]);
        }
    }
    return {xs, ys};
}

std::vector<float> SampleCurve(const QList<float>& points, std::size_t count)
{
    std::vector<float> table(count, ToneCurve::kNoCurve);
    // Fewer than two points, or the plain diagonal, change nothing, so the table keeps the marker
    // value throughout.
    if (points.size() < 4 || points == QList<float>{0, 0, 1, 1})
        return table;

    // Through two points the interpolant is the straight line.
    const tkspline::pchip spline = SplineThrough(points);
    // Five entries give a divisor of 4 and inputs 0, 0.25, 0.5, 0.75 and 1; a single entry divides
    // by 1, not 0.
    const auto last = static_cast<double>(std::max<std::size_t>(count, 2) - 1);
    for (std::size_t i = 0; i < count; ++i)
        table[i] = static_cast<float>(std::clamp(spline(static_cast<double>(i) / last), 0.0, 1.0));
    return table;
}

} // namespace

void ToneCurve::SetPoints(QList<float> points)
{
    m_points = std::move(points);
    // Table compares sizes only, so without this an equal count would return the old curve's
    // samples.
    m_table.clear();
}

std::string ToneCurve::ToText() const
{
    QStringList numbers;
    for (const float value : m_points)
        numbers << QString::number(value, 'g', 6);
    return numbers.join(kSeparator).toStdString();
}

void ToneCurve::FromText(const std::string& text)
{
    QList<float> points;
    // Splitting an empty string gives one empty piece, which would be read as a stray 0.
    if (!text.empty()) {
        for (const QString& number : QString::fromStdString(text).split(kSeparator))
            points << number.toFloat();
    }
    SetPoints(std::move(points));
}

const std::vector<float>& ToneCurve::Table(int count) const
{
    if (std::ssize(m_table) != count)
        m_table = SampleCurve(m_points, static_cast<std::size_t>(std::max(count, 0)));
    return m_table;
}

QDataStream& operator<<(QDataStream& stream, const ToneCurve& curve)
{
    StreamWriter{stream}(curve.Points());
    return stream;
}

QDataStream& operator>>(QDataStream& stream, ToneCurve& curve)
{
    curve.SetPoints(StreamReader(stream).Next<QList<float>>());
    return stream;
}
