/*
 * Provides the clip that the tests in this folder put on tracks, trim and save. It plays nothing:
 * seeks and plays are added to a list as text with the frame number, which tests compare in order.
 * Speed and material bounds can be set directly.
 */
#pragma once

#include "clipmodel/U7TrackClip.h"
#include "support/Draft.h"

#include <QStringList>

/// A clip without media that has a speed, may have bounds, and notes how it is played.
class TestClip : public U7TrackClip {
public:
    explicit TestClip(int frames, ResourceType type = ResourceType::Video, const QString& path = "/media/a.mp4")
        : TestClip(U7Material(type, path, "label"))
    {
        m_hasImage = type != ResourceType::Audio;
        m_hasAudio = type == ResourceType::Audio;
        // Lets rotation keys move with the speed, which the speed tests rely on.
        m_rotation.SetKeyTimeScalable(true);
        SetRawDuration(test::Frame(frames).toNormalTime());
    }

    void LimitMaterial(std::int64_t lengthMs)
    {
        m_minMaterialStartPos = 0;
        m_maxDuration = lengthMs;
    }
    void SetSpeed(double speed)
    {
        // Set first, because TimeScaleFactor() returns this member to whatever asks during the
        // notification.
        m_speed = speed;
        TimeScaleFactorChanged();
    }
    U7IntAnimProperty& Rotation() { return m_rotation; }
    ParamMap Parameters(bool omitDefaults) const
    {
        ParamMap params;
        GetParameters(params, omitDefaults);
        return params;
    }

    bool Initialize(const U7PreviewSetting&) override { return true; }
    bool HasTimeScale() const override { return m_speed != 1.0; }
    double TimeScaleFactor() const override { return m_speed; }
    // Seeks count frames from the clip's start, plays count them on the timeline.
    void SetPlayPos(const U7Time& time) override { calls << QString("seek %1").arg(time.frameNum()); }
    void Play(std::int64_t ms, PlayContent) override { calls << QString("play %1").arg(U7Time(ms, true).frameNum()); }
    void PlayAudio(std::int64_t ms) override { calls << QString("audio %1").arg(U7Time(ms, true).frameNum()); }

    QStringList calls;

private:
    explicit TestClip(const U7Material& material) : U7TrackClip(&material) {}

    double m_speed = 1.0;
};
