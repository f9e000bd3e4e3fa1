/*
 * Lays a smooth curve through control points and answers questions about it by arc length.
 * SetPoints() merges coinciding neighbours, and Rebuild() interpolates the rest with pchip and
 * stores a table of samples holding arc length, position and tangent. Lookups search or walk that
 * table, so SetPoints() has to succeed first; an invalid curve yields fallback values. The static
 * functions work on plain point lists and do not touch this state.
 */
#include "text/TextPathSpline.h"

#include "foundation/pchip.h"

#include <QPolygonF>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSamplesPerSpan = 24;
/// Control points that lie closer are one point.
constexpr double kMinPointDistance = 1e-4;
constexpr double kMinLength = 0.001;
constexpr double kNegligible = 1e-6;

double Length(const QPointF& vector)
{
    return std::hypot(vector.x(), vector.y());
}

double SquaredLength(const QPointF& vector)
{
    return QPointF::dotProduct(vector, vector);
}

QPointF Direction(const QPointF& vector, const QPointF& fallback)
{
    return Length(vector) > kNegligible ? vector / Length(vector) : fallback;
}

double Unit(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

} // namespace

bool TextPathSpline::SetPoints(const std::vector<QPointF>& points)
{
    *this = {};
    for (const QPointF& point : points) {
        // Only the last kept point is compared, and the newer one wins: (0,0), (5,5), (5,5) leaves
        // two points.
        if (!m_points.empty() && Length(point - m_points.back()) <= kMinPointDistance)
            m_points.pop_back();
        m_points.push_back(point);
    }
    if (m_points.size() >= 2)
        Rebuild();
    return IsValid();
}

void TextPathSpline::Rebuild()
{
    std::vector<double> xs;
    std::vector<double> ys;
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        // Knots are summed straight distances. A replacement made in SetPoints() can end up close
        // to the point before it, so each step has a floor: pchip needs strictly increasing knots.
        m_knots.push_back(i == 0 ? 0
                                 : m_knots.back() + std::max(Length(m_points[i] - m_points[i - 1]), kMinPointDistance));
        xs.push_back(m_points[i].x());
        ys.push_back(m_points[i].y());
    }
    const tkspline::pchip x(m_knots, xs);
    const tkspline::pchip y(m_knots, ys);

    // Two points give 24 steps and 25 samples. Steps are even in the knot parameter, not in arc
    // length, so each sample records its own arc.
    const int steps = kSamplesPerSpan * (PointCount() - 1);
    QPolygonF positions;
    for (int step = 0; step <= steps; ++step) {
        const double t = m_knots.back() * step / steps;
        const QPointF position(x(t), y(t));
        // TotalLength() reads the last stored sample, here the previous step's, so this has to run
        // before the push below.
        const double arc = step == 0 ? 0 : TotalLength() + Length(position - positions.back());
        m_samples.push_back({arc, position, Direction({x.deriv(1, t), y.deriv(1, t)}, {1, 0})});
        positions << position;
    }
    m_bounds = positions.boundingRect();
}

bool TextPathSpline::IsValid() const
{
    // A NaN length fails the first comparison, an infinite one the second.
    return TotalLength() > kMinLength && std::isfinite(TotalLength());
}

TextPathSpline::Sample TextPathSpline::SampleAt(double arc) const
{
    // The table must not be empty here; callers check IsValid() first.
    const auto after = std::ranges::lower_bound(m_samples, arc, {}, &Sample::arc);
    if (after == m_samples.begin())
        return m_samples.front();
    if (after == m_samples.end())
        return m_samples.back();
    const Sample& before = *(after - 1);
    const double span = after->arc - before.arc;
    // Between samples at arcs 10 and 14, arc 11 gives a share of 0.25. Coinciding samples give 0,
    // not a division by zero.
    const double share = span > 1e-9 ? (arc - before.arc) / span : 0;
    const QPointF tangent = before.tangent + share * (after->tangent - before.tangent);
    return {arc, before.position + share * (after->position - before.position), Direction(tangent, tangent)};
}

QPointF TextPathSpline::PointAtArc(double arc, bool wrap) const
{
    return IsValid() ? SampleAt(wrap ? WrapArc(arc) : ClampArc(arc)).position : QPointF();
}

QPointF TextPathSpline::TangentAtArc(double arc, bool wrap) const
{
    return IsValid() ? SampleAt(wrap ? WrapArc(arc) : ClampArc(arc)).tangent : QPointF(1, 0);
}

double TextPathSpline::AngleAtArc(double arc, bool wrap) const
{
    const QPointF tangent = TangentAtArc(arc, wrap);
    return std::atan2(tangent.y(), tangent.x());
}

double TextPathSpline::ClampArc(double arc) const
{
    return TotalLength() > kNegligible ? std::clamp(arc, 0.0, TotalLength()) : 0;
}

double TextPathSpline::WrapArc(double arc) const
{
    if (TotalLength() <= kNegligible)
        return 0;
    // fmod keeps the sign: for a length of 100, 250 becomes 50, while -30 stays negative and is
    // then lifted to 70. Exactly 100 becomes 0.
    const double wrapped = std::fmod(arc, TotalLength());
    return wrapped < 0 ? wrapped + TotalLength() : wrapped;
}

bool TextPathSpline::ClosestOnCurve(const QPointF& point, double maxDistance, QPointF* closest, double* arc) const
{
    if (!IsValid())
        return false;
    bool found = false;
    double best = maxDistance * maxDistance;
    for (std::size_t i = 1; i < m_samples.size(); ++i) {
        const Sample& from = m_samples[i - 1];
        const QPointF chord = m_samples[i].position - from.position;
        // Projects the point onto the chord, held between its ends: for a chord from (0,0) to
        // (10,0) and point (4,3), the share is 40 / 100 and the foot (4,0).
        const double share = SquaredLength(chord) > 1e-8
                                 ? Unit(QPointF::dotProduct(point - from.position, chord) / SquaredLength(chord))
                                 : 0;
        const QPointF foot = from.position + share * chord;
        // A foot exactly at maxDistance still counts, and on a tie the later segment wins.
        if (SquaredLength(point - foot) > best)
            continue;
        found = true;
        best = SquaredLength(point - foot);
        if (closest)
            *closest = foot;
        if (arc)
            *arc = from.arc + share * (m_samples[i].arc - from.arc);
    }
    return found;
}

int TextPathSpline::InsertIndexForArc(double arc) const
{
    if (m_knots.size() < 2)
        return 1;
    const double share = TotalLength() > kNegligible ? Unit(arc / TotalLength()) : 0;
    // The search skips the first knot, so a new point never goes before the first one. With knots
    // 0, 10 and 30, half the length looks for 15 and gives index 2.
    return static_cast<int>(std::lower_bound(m_knots.begin() + 1, m_knots.end(), m_knots.back() * share) -
                            m_knots.begin());
}

std::vector<QPointF> TextPathSpline::SamplePolyline(int count) const
{
    if (!IsValid())
        return m_points;
    const int steps = std::max(count, 2) - 1;
    std::vector<QPointF> polyline;
    for (int step = 0; step <= steps; ++step)
        polyline.push_back(PointAtArc(step * TotalLength() / steps, false));
    return polyline;
}

QString TextPathSpline::EncodePoints(const std::vector<QPointF>& points)
{
    constexpr int kDigits = 8;
    QStringList parts;
    for (const QPointF& point : points)
        parts << QString::number(point.x(), 'g', kDigits) + u',' + QString::number(point.y(), 'g', kDigits);
    return parts.join(u';');
}

std::string TextPathSpline::EncodePointsStd(const std::vector<QPointF>& points)
{
    return EncodePoints(points).toStdString();
}

std::vector<QPointF> TextPathSpline::DecodePoints(const QString& text)
{
    std::vector<QPointF> points;
    for (const QString& part : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList fields = part.split(u',');
        // Parts with fewer than two fields are dropped, extra fields are ignored, and a field that
        // is no number reads as 0.
        if (fields.size() >= 2)
            points.emplace_back(fields[0].toDouble(), fields[1].toDouble());
    }
    return points;
}

std::vector<QPointF> TextPathSpline::DecodePointsStd(const std::string& text)
{
    return DecodePoints(QString::fromStdString(text));
}

std::vector<QPointF> TextPathSpline::DefaultProgressCurve()
{
    return {{0, 0}, {1, 1}};
}

double TextPathSpline::EvaluateProgress(const std::vector<QPointF>& curve, double timeShare)
{
    std::vector<double> times;
    std::vector<double> ways;
    for (const QPointF& point : curve) {
        // pchip needs strictly increasing times, so of the times 0, 0.5, 0.5 and 1 the second 0.5
        // is dropped.
        if (times.empty() || Unit(point.x()) > times.back()) {
            times.push_back(Unit(point.x()));
            ways.push_back(Unit(point.y()));
        }
    }
    // With fewer than two usable points the way simply follows the time.
    return Unit(times.size() < 2 ? timeShare : tkspline::pchip(times, ways)(Unit(timeShare)));
}

int TextPathSpline::HitControlPoint(const std::vector<QPointF>& points, const QPointF& point, double radius)
{
    int hit = -1;
    double best = radius * radius;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // On a tie the later point wins, and a point exactly at `radius` is hit.
        if (SquaredLength(points[i] - point) <= best) {
            best = SquaredLength(points[i] - point);
            hit = static_cast<int>(i);
        }
    }
    return hit;
}
