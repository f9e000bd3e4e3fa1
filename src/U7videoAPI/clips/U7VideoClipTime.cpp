// How U7VideoClip maps timeline times to media times: at a constant speed, or along a speed curve.

#include "clips/U7VideoClip.h"

#include <cmath>

std::int64_t U7VideoClip::ConvertToClipTime(const U7Time& time) const
{
    if (time < m_trackPos || time > GetEndPos())
        return -1;
    const U7Time offset = time - m_trackPos;
    if (m_curve.IsOn())
        return ClampToPlayedRange(m_materialStartPos + m_curve.MediaOffset(offset.toNormalTime()));
    return ScaleFromReference((offset + U7Time::FromFrame(m_refStartPos)).toNormalTime());
}

std::int64_t U7VideoClip::ToLocalTime(std::int64_t ms) const
{
    if (m_curve.IsOn())
        return ClampToPlayedRange(U7TrackClip::ToLocalTime(ms));
    return ScaleFromReference(ms + (U7Time::FromFrame(m_refStartPos) - m_trackPos).toNormalTime());
}

U7Time U7VideoClip::ClipGlobalToLocalTime(std::int64_t offsetMs) const
{
    return U7Time(ClampToPlayedRange(m_materialStartPos + ReverseTimeScale(offsetMs)));
}

/// A time outside the clip gives its start.
std::int64_t U7VideoClip::MediaPositionAt(const U7Time& time) const
{
    return std::max(ConvertToClipTime(time), m_materialStartPos);
}

std::int64_t U7VideoClip::ClampToPlayedRange(std::int64_t mediaMs) const
{
    const std::int64_t end = m_materialStartPos + m_rawDuration;
    return m_rawDuration > 0 && mediaMs > end ? end - 1 : mediaMs;
}

/// `ms` counts on the timeline from where the clip showed the reference position.
std::int64_t U7VideoClip::ScaleFromReference(std::int64_t ms) const
{
    const float media = static_cast<float>(ms) * m_playSpeed + static_cast<float>(m_refMaterialPos);
    return ClampToPlayedRange(static_cast<std::int64_t>(media));
}

QList<qint64> U7VideoClip::GetClipStartEnd() const
{
    return {m_materialStartPos, m_materialStartPos + m_rawDuration};
}

QList<U7Time> U7VideoClip::GetClipGlobalStartEnd() const
{
    return {m_trackPos, GetEndPos()};
}

U7Time U7VideoClip::ApplyTimeScale(std::int64_t mediaMs) const
{
    return m_curve.IsOn() ? U7Time(m_curve.TimelineOffset(mediaMs), true) : U7TrackClip::ApplyTimeScale(mediaMs);
}

std::int64_t U7VideoClip::ReverseTimeScale(std::int64_t timelineMs) const
{
    return m_curve.IsOn() ? m_curve.MediaOffset(timelineMs) : U7TrackClip::ReverseTimeScale(timelineMs);
}

float U7VideoClip::UsableSpeed(float speed)
{
    return std::isfinite(speed) && speed > 0 ? speed : 1.0f;
}

void U7VideoClip::SetPlaySpeed(float speed)
{
    speed = UsableSpeed(speed);
    if (speed == m_playSpeed)
        return;
    m_playSpeed = speed;
    m_curveDirty |= m_curve.IsOn();
    m_curve.SwitchOff();
    TimeScaleFactorChanged();
}

void U7VideoClip::SetCurveData(SpeedCurveType type, const SpeedCurvePoints& points)
{
    m_curve.Select(type, points);
    m_curveDirty = true;
}

void U7VideoClip::GetCurveData(SpeedCurveType& type, SpeedCurvePoints& points) const
{
    type = m_curve.Type();
    points = m_curve.Points(type);
}

void U7VideoClip::SetPlaySpeedCurve(const std::vector<SpeedCurveSampleData>& samples)
{
    m_curve.Build(samples, m_rawDuration);
    TimeScaleFactorChanged();
}

void U7VideoClip::SampleSpeedCurve()
{
    m_curve.Build(SpeedCurve::Sample(m_curve.Points(m_curve.Type())), m_rawDuration);
}

// Stored keys already lie where the curve put them. Placing them again would round them, and merge those that lie
// close together in a slow stretch, so that is left for a record whose length does not fit its curve. A record
// written while the curve's times were cut a millisecond short of their sum can end a frame earlier than the curve
// does now: that length fits too, or the clip would grow over the one after it.
void U7VideoClip::RestoreSpeedCurve()
{
    SampleSpeedCurve();
    if (!m_curve.IsOn())
        return;
    const std::int64_t end = m_curve.Times().back();
    if (m_duration != U7Time(end) && m_duration != U7Time(end - 1))
        TimeScaleFactorChanged();
}

void U7VideoClip::TimeScaleFactorChanged()
{
    if (!m_curve.IsOn()) {
        U7TrackClip::TimeScaleFactorChanged();
        return;
    }
    m_duration = U7Time(m_curve.Times().back());
    SetTrackRefPos(0, m_materialStartPos);
    ForEachAnimProperty([this](U7AnimPropertyInterface* property) {
        property->ScaleKeyTime(m_materialStartPos, m_rawDuration, m_curve.Times());
    });
}

void U7VideoClip::AfterDurationChanged()
{
    if (m_curve.IsOn())
        RefitSpeedCurve();
    else
        U7TrackClip::AfterDurationChanged();
}

void U7VideoClip::AfterTrackPosChanged()
{
    if (m_curve.IsOn())
        RefitSpeedCurve();
    else
        U7TrackClip::AfterTrackPosChanged();
}

/// Stretches the curve over what a trim has left of the material.
void U7VideoClip::RefitSpeedCurve()
{
    ForEachAnimProperty([this](U7AnimPropertyInterface* property) {
        property->CutBeforeDuration(m_materialStartPos);
        property->CutAfterDuration(m_materialStartPos + m_rawDuration);
    });
    m_curve.Rebuild(m_rawDuration);
    TimeScaleFactorChanged();
    ClampEnterExitDurations();
}

/// Plays another range of the media; the keys keep their places in the clip.
void U7VideoClip::SetPlayedRange(std::int64_t start, std::int64_t rawDuration)
{
    const std::int64_t shift = start - m_materialStartPos;
    ForEachAnimProperty([shift](U7AnimPropertyInterface* property) { property->OffsetClipTimes(shift); });
    m_materialStartPos = start;
    SetTrackRefPos(0, start);
    if (rawDuration > 0 && rawDuration != m_rawDuration) {
        SetRawDuration(rawDuration);
        if (m_curve.IsOn())
            RefitSpeedCurve();
    }
}
