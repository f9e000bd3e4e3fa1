#pragma once

#include <QString>

#include <cstdint>

enum class TextAnimSlot : std::int32_t;

/// The enter, exit and loop animations of a text clip and how they share the clip's length. An empty id means no
/// animation. Durations are in seconds; `clipSec` and `clipFrames` are the length of the clip.
struct TextAnimTiming {
    static constexpr float kMinSec = 0.1f;

    /// The slot that plays at a frame, and how far it has come (0..1).
    struct Phase {
        QString id;
        float progress = 1;
    };

    QString enterId;
    QString exitId;
    QString loopId;
    float enterSec = 0.5f;
    float exitSec = 0.5f;
    float loopCycleSec = 1.0f;

    /// Stored forms write "none" for no animation; in any letter case it reads as the empty id.
    static QString IdFromName(const QString& name);
    static QString NameFromId(const QString& id);

    float MaxEnterSec(float clipSec) const;
    float MaxExitSec(float clipSec) const;
    float MaxLoopCycleSec(float clipSec) const;

    /// The animation that is set takes its time from the opposite one where the clip is too short for both.
    void SetEnterSec(float seconds, float clipSec);
    void SetExitSec(float seconds, float clipSec);
    void SetLoopCycleSec(float seconds, float clipSec);
    /// After the clip's length changed: enter and exit shrink in proportion.
    void ClampToClip(float clipSec);

    /// The id is empty when nothing plays at that frame of the clip.
    Phase PhaseAt(int frame, int clipFrames) const;
    /// The frame of the clip from which a slot's animation is previewed.
    int PreviewFrame(TextAnimSlot slot, int clipFrames) const;

private:
    struct Windows {
        int enterFrames = 0;
        int exitFrames = 0;
    };

    bool HasBothEnds() const { return !enterId.isEmpty() && !exitId.isEmpty(); }
    void SetEnd(float seconds, float clipSec, float& own, float& opposite, bool hasOpposite) const;
    Windows ComputeWindows(int clipFrames) const;
};
