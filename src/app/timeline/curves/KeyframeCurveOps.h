#pragma once

#include "clipmodel/AnimKeyFrame.h"

#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class TimelineScene;
class U7TrackClip;

/// Some keys of one clip, named so that they outlive the clip: its id, and (property id, key offset) pairs in the
/// caller's order. A plain value.
struct KeyframeCurveTarget {
    QString clipId;
    std::vector<std::pair<std::int32_t, std::int32_t>> keys;
};

/// What a tangent entry does to each key. The numbers are the entries' order in the menu.
enum class KeyframeTangentAction : std::int32_t { Auto = 0, Smooth = 1, Break = 2, Flat = 3, Linear = 4 };

/// The edits of a clip's keys that the clip item, its menu and the curve panel share. Each finds the clip again by its
/// id, does nothing when it has gone, and is one undo step. GUI thread.
namespace KeyframeCurveOps {

/// Null for an empty id, or when no clip of the open draft has it.
U7TrackClip* ResolveClip(const QString& clipId);
/// Runs `edit` on the clip's properties and records the change of those properties as one undo step. True when a
/// step was recorded: an edit that reports no change, or leaves the properties as they were, records none.
bool EditWithUndo(U7TrackClip* clip, const std::vector<int>& propIds, const std::function<bool()>& edit);

/// Each true when a step was recorded.
bool ApplyPreset(const KeyframeCurveTarget& target, AnimEasePreset preset);
bool ApplyTangent(const KeyframeCurveTarget& target, KeyframeTangentAction action);
bool DeleteKeys(const KeyframeCurveTarget& target);

/// The preset that every segment of the target's keys has; Custom when they differ or none has a neighbour.
AnimEasePreset CurrentPreset(const KeyframeCurveTarget& target);
/// In order of first appearance.
std::vector<int> UniquePropIds(const KeyframeCurveTarget& target);
/// The keys of the clip's curve-editable properties at that offset.
KeyframeCurveTarget CollectClipKeysAt(U7TrackClip* clip, int offset);
bool ClipHasAnimationKeyframes(const U7TrackClip* clip);
bool ClipSupportsKeyframes(const U7TrackClip* clip);
/// The name of one channel of a property, as the user reads it.
QString PropertyName(const U7TrackClip* clip, int propId, int channel, int channelCount);

/// Opens the keyframe menu at that screen point and returns while it is open. Its entries hold their own copy of the
/// target. `scene` may be null: then the curve entry does nothing.
void ExecMenu(TimelineScene* scene, const KeyframeCurveTarget& target, const QPoint& screenPos);

} // namespace KeyframeCurveOps
