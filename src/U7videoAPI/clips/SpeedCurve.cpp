/*
 * Turns control points into a table of timeline times at equal steps of media. Sample runs a
 * spline through each segment and converts its heights to speeds; Build keeps those samples, and
 * Rebuild sums them over the media length into m_times, which the two offset methods read together
 * with m_rawDuration. Select and Deserialize change only the type and its points, so the table
 * follows them once Build is given new samples.
 */
#include "clips/SpeedCurve.h"

#include "clipmodel/SpeedCurveUtil.h"
#include "clipmodel/StreamIO.h"
#include "clipmodel/U7DraftParam.h"
#include "foundation/pchip.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSamplesPerClip = 100;
/// Far below the slowest speed that control points give; it keeps the table's times from overflowing.
constexpr double kMinSpeed = 0.001;

// Two straight lines that meet at normal speed: y = 0.25 gives 0.55 and y = 0.75 gives 5.5. The
// clamp holds the result between 0.1 and 10.
double SpeedAt(double y)
{
    y = std::clamp(y, 0.0, 1.0);
    return y >= 0.5 ? (y - 0.5) * 18 + 1 : y * 1.8 + 0.1;
}

// y need only be finite, as SpeedAt clamps it; a NaN x fails the comparisons and is refused too.
bool IsInsideClip(const QPointF& point)
{
    return point.x() >= 0 && point.x() <= 1 && std::isfinite(point.y());
}

SpeedCurveSampleData SampleSegment(const std::vector<QPointF>& points)
{
    std::vector<double> xs;
    std::vector<double> ys;
    for (const QPointF& point : points) {
        // Keeps x strictly rising for the spline: of points with the same x the first stays, and
        // one that steps back is dropped.
        if (xs.empty() || point.x() > xs.back()) {
            xs.push_back(point.x());
            ys.push_back(point.y());
        }
    }
    const tkspline::pchip spline(xs, ys);
    SpeedCurveSampleData segment{xs.front(), xs.back(), {}};
    // The end is left out, so that touching segments share no sample: 0 to 0.5 takes steps 0 to
    // 49, and 0.5 to 1 takes 50 to 99.
    for (auto step = static_cast<int>(segment.start * kSamplesPerClip); step < segment.end * kSamplesPerClip; ++step)
        segment.speeds.push_back(SpeedAt(spline(step / kSamplesPerClip)));
    return segment;
}

bool IsUsable(const SpeedCurveSampleData& segment)
{
    // A time step needs a pair of samples. A NaN speed fails the comparison, so it makes the
    // segment unusable as well.
    return segment.speeds.size() >= 2 &&
           std::ranges::all_of(segment.speeds, [](double speed) { return speed >= kMinSpeed; });
}

} // namespace

SpeedCurve::SpeedCurve() = default;

SpeedCurvePoints SpeedCurve::DefaultPoints(SpeedCurveType type)
{
    switch (type) {
    case SpeedCurveType::Customize: return {{{0, 0.5}, {0.25, 0.5}, {0.5, 0.5}, {0.75, 0.5}, {1, 0.5}}};
    case SpeedCurveType::Montage: return {{{0, 0.4}, {0.1, 0.4}, {0.6, 0.8}, {0.75, 0.25}, {0.85, 0.5}, {1, 0.5}}};
    case SpeedCurveType::HeroMoment: return {{{0, 0.5}, {0.4, 0.75}, {0.5, 0.2}, {0.6, 0.2}, {0.7, 0.75}, {1, 0.5}}};
    case SpeedCurveType::BulletTime: return {{{0, 0.7}, {0.4, 0.7}, {0.45, 0.2}, {0.55, 0.2}, {0.6, 0.7}, {1, 0.7}}};
    case SpeedCurveType::Jumpering: return {{{0, 0.3}, {0.42, 0.3}, {0.5, 0.8}, {0.58, 0.3}, {1, 0.3}}};
    case SpeedCurveType::FlashIn: return {{{0, 0.7}, {0.4, 0.7}, {0.6, 0.5}, {1, 0.5}}};
    case SpeedCurveType::FlashOut: return {{{0, 0.5}, {0.4, 0.5}, {0.6, 0.7}, {1, 0.7}}};
    default: return {};
    }
}

std::vector<SpeedCurveSampleData> SpeedCurve::Sample(const SpeedCurvePoints& points)
{
    std::vector<SpeedCurveSampleData> samples;
    for (const auto& segment : points) {
        if (segment.empty() || !std::ranges::all_of(segment, IsInsideClip))
            return {};
        samples.push_back(SampleSegment(segment));
    }
    return samples;
}

const SpeedCurvePoints& SpeedCurve::Points(SpeedCurveType type) const
{
    // Shared until a type is given points of its own: most clips never have a curve, and a draft opens hundreds.
    static const auto defaults = [] {
        std::array<SpeedCurvePoints, kTypeCount> points;
        for (std::size_t type = 0; type < kTypeCount; ++type)
            points[type] = DefaultPoints(static_cast<SpeedCurveType>(type));
        return points;
    }();
    const auto index = static_cast<std::size_t>(type);
    // A negative type becomes a huge index, so this one test catches it too. Index 0 has no
    // points, since Select stores none for None.
    const std::size_t known = index < kTypeCount ? index : 0;
    return m_points[known] ? *m_points[known] : defaults[known];
}

void SpeedCurve::Select(SpeedCurveType type, SpeedCurvePoints points)
{
    const auto index = static_cast<std::size_t>(type);
    m_type = index < kTypeCount ? type : SpeedCurveType::None;
    if (m_type != SpeedCurveType::None)
        m_points[index] = std::move(points);
}

void SpeedCurve::Build(std::vector<SpeedCurveSampleData> samples, std::int64_t rawDuration)
{
    m_samples = std::move(samples);
    Rebuild(rawDuration);
}

void SpeedCurve::Rebuild(std::int64_t rawDuration)
{
    m_times.clear();
    // The table is already cleared, so leaving here switches the curve off. Past this test each
    // segment has at least two samples, which keeps the divisor below above zero.
    if (m_samples.empty() || !std::ranges::all_of(m_samples, IsUsable))
        return;

    std::size_t steps = 0;
    for (const SpeedCurveSampleData& segment : m_samples)
        steps += segment.speeds.size() - 1;
    const double mediaPerStep = static_cast<double>(rawDuration) / static_cast<double>(steps);

    // The sum of many equal steps falls a hair short of the whole, and cut to whole milliseconds that hair would
    // take a frame off a clip played at an even speed.
    constexpr double kSumSlack = 1e-6;
    double total = 0;
    m_times.push_back(0);
    for (const SpeedCurveSampleData& segment : m_samples) {
        for (std::size_t i = 1; i < segment.speeds.size(); ++i) {
            // A step's time is its media divided by the mean speed of its two ends. With 100
            // samples over 9900 ms, a step is 100 ms of media: at speed 1 the last entry is 9900,
            // at speed 2 it is 4950. The total stays fractional, so the cuts do not add up.
            total += mediaPerStep / ((segment.speeds[i - 1] + segment.speeds[i]) * 0.5);
            m_times.push_back(static_cast<std::int64_t>(total + kSumSlack));
        }
    }
    m_rawDuration = rawDuration;
}

void SpeedCurve::SwitchOff()
{
    m_type = SpeedCurveType::None;
    m_times.clear();
}

std::int64_t SpeedCurve::MediaOffset(std::int64_t timelineOffset) const
{
    return SpeedCurveUtil::MediaOffset(timelineOffset, m_rawDuration, m_times);
}

std::int64_t SpeedCurve::TimelineOffset(std::int64_t mediaOffset) const
{
    return SpeedCurveUtil::ReverseTimeScale(mediaOffset, 0, m_rawDuration, m_times);
}

std::string SpeedCurve::PointsToText(const SpeedCurvePoints& points)
{
    std::string text;
    for (const auto& segment : points) {
        // The first item is told by its address, so both loops must go by reference. Two segments
        // give x1,y1,x2,y2|x3,y3.
        if (&segment != &points.front())
            text += '|';
        for (const QPointF& point : segment) {
            if (&point != &segment.front())
                text += ',';
            text += U7DraftParam::ToText(point.x()) + ',' + U7DraftParam::ToText(point.y());
        }
    }
    return text;
}

SpeedCurvePoints SpeedCurve::PointsFromText(const std::string& text)
{
    SpeedCurvePoints points;
    for (const std::string_view segmentText : U7DraftParam::SplitFields(text, '|')) {
        const auto numbers = U7DraftParam::SplitFields(segmentText, ',');
        auto& segment = points.emplace_back();
        // A last number without a partner is dropped: five numbers give two points.
        for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
            segment.emplace_back(U7DraftParam::FromText<double>(numbers[i]),
                                 U7DraftParam::FromText<double>(numbers[i + 1]));
    }
    return points;
}

void SpeedCurve::Serialize(QDataStream& stream) const
{
    StreamWriter{stream}(m_type, Points(m_type));
}

void SpeedCurve::Deserialize(QDataStream& stream)
{
    SpeedCurveType type{};
    SpeedCurvePoints points;
    // A failed read leaves the type and points as they were.
    if (StreamReader{stream}(type, points))
        Select(type, std::move(points));
}
