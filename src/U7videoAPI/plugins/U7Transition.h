#pragma once

#include "clipmodel/ParamMap.h"

#include <QString>

#include <cstdint>
#include <memory>

class QDataStream;
class U7Material;
class U7Track;
class U7TrackClip;
struct TransitionData;

/// The effect that joins two adjacent clips. Their track owns it and keeps the links between it and the clips;
/// the scene's lock guards it.
class U7Transition {
public:
    enum class TransitionLabel : std::int32_t { Local = 1, Plugin = 2 };

    U7Transition(TransitionLabel label, U7TrackClip* first, U7TrackClip* second);
    U7Transition(const U7Transition&) = delete;
    U7Transition& operator=(const U7Transition&) = delete;
    virtual ~U7Transition() = default;

    TransitionLabel GetLabel() const { return m_label; }
    U7TrackClip* FirstTrackClip() const { return m_first; }
    U7TrackClip* SecondTrackClip() const { return m_second; }
    /// Does not touch the clip.
    void SetTrackClip(U7TrackClip* clip, bool first) { (first ? m_first : m_second) = clip; }
    /// The first clip's track; null without one.
    U7Track* GetTrack() const;

    /// Milliseconds, centred on the cut.
    std::int64_t GetTimeLen() const { return m_timeLen; }
    void SetTimeLen(std::int64_t ms) { m_timeLen = ms; }
    /// The longest length that the clips allow: that of the shorter one. Half of it lies in each clip, so a
    /// clip's two transitions never overlap, and neither covers a clip whole.
    std::int64_t GetLongestTimeLen() const;
    /// Shortens the transition to that length; true when it was longer.
    bool FitToClips();

    virtual QString GetTransitionName() const = 0;
    virtual TransitionData SaveScene() const;
    virtual bool LoadScene(const TransitionData& data);
    /// Adds "timeLen" and the kind's own keys where the map does not hold them yet.
    virtual void GetParameters(ParamMap& params, bool skipDefaults) const;
    virtual void SetParameters(const ParamMap& params);
    virtual void serialize(QDataStream& stream) const;
    virtual void deserialize(QDataStream& stream);

private:
    TransitionLabel m_label;
    std::int64_t m_timeLen = 500;
    U7TrackClip* m_first;
    U7TrackClip* m_second;
};

/// A built-in transition for a local material, a plug-in transition for a local plug-in's, else null.
/// Its clips are not set.
std::unique_ptr<U7Transition> GenerateTransition(const U7Material* material);

/// The material from which GenerateTransition makes a transition of the same kind; null for a null transition.
std::unique_ptr<U7Material> GetMaterialFromTransition(const U7Transition* transition);
