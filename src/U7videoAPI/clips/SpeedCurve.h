#pragma once

#include <QPointF>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QDataStream;

enum class SpeedCurveType : std::int32_t {
    None,
    Customize,
    Montage,
    HeroMoment,
    BulletTime,
    Jumpering,
    FlashIn,
    FlashOut,
};

/// Control points in segments. x runs from 0 at the clip's start to 1 at its end; y = 0.5 is normal speed, 0 a tenth
/// of it and 1 ten times it.
using SpeedCurvePoints = std::vector<std::vector<QPointF>>;

/// One segment of a curve, sampled at every hundredth of the clip.
struct SpeedCurveSampleData {
    double start = 0;
    double end = 0;
    std::vector<double> speeds;
};

/// The speed curve of a video clip: the control points of each curve type, the type in use, and the table of times
/// (see `SpeedCurveUtil`) that its samples give for the clip's length.
class SpeedCurve {
public:
    SpeedCurve();

    static SpeedCurvePoints DefaultPoints(SpeedCurveType type);
    /// Empty when a point lies outside the clip.
    static std::vector<SpeedCurveSampleData> Sample(const SpeedCurvePoints& points);

    SpeedCurveType Type() const { return m_type; }
    const SpeedCurvePoints& Points(SpeedCurveType type) const;
    /// Makes `type` the one in use; an unknown type counts as none. The table is not touched.
    void Select(SpeedCurveType type, SpeedCurvePoints points);

    /// Builds the table over `rawDuration` ms of media. Without usable samples the curve is off.
    void Build(std::vector<SpeedCurveSampleData> samples, std::int64_t rawDuration);
    /// Builds the table again, from the same samples, for another length.
    void Rebuild(std::int64_t rawDuration);
    /// Drops the table and selects no curve; the points of every type stay.
    void SwitchOff();
    bool IsOn() const { return !m_times.empty(); }
    const std::vector<std::int64_t>& Times() const { return m_times; }

    /// Between ms from the material start and ms from the clip's start on the timeline.
    std::int64_t MediaOffset(std::int64_t timelineOffset) const;
    std::int64_t TimelineOffset(std::int64_t mediaOffset) const;

    /// Segments joined by "|", each the "x,y" of its points joined by ",".
    static std::string PointsToText(const SpeedCurvePoints& points);
    static SpeedCurvePoints PointsFromText(const std::string& text);

    /// The type in use and its points.
    void Serialize(QDataStream& stream) const;
    void Deserialize(QDataStream& stream);

private:
    static constexpr std::size_t kTypeCount = static_cast<std::size_t>(SpeedCurveType::FlashOut) + 1;

    SpeedCurveType m_type = SpeedCurveType::None;
    /// Of each type that has been given its own; the others have their default.
    std::array<std::optional<SpeedCurvePoints>, kTypeCount> m_points;
    std::vector<SpeedCurveSampleData> m_samples;
    std::vector<std::int64_t> m_times;
    std::int64_t m_rawDuration = 0;
};
