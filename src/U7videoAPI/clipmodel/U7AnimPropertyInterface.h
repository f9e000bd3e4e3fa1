#pragma once

#include "clipmodel/AnimKeyFrame.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QDataStream;

/// A keyframed setting of a clip, whatever its value type. Without keys it has its static value.
///
/// An `offset` counts frames from the clip's first frame; a `clipTimeMs` is a time on the clip's material.
/// Owned by its clip and guarded, like it, by the scene lock.
class U7AnimPropertyInterface {
public:
    virtual ~U7AnimPropertyInterface() = default;

    virtual int GetId() const = 0;
    virtual void SetInterpolationMode(AnimInterpolationMode mode) = 0;
    virtual AnimInterpolationMode GetInterpolationMode() const = 0;
    /// Scalable keys remember their clip time and follow the material when the clip's speed changes.
    virtual void SetKeyTimeScalable(bool scalable) = 0;

    // Keys and values.

    /// A key with the value the property has there now; false when there was one already.
    virtual bool AddKey(int offset, std::int64_t clipTimeMs) = 0;
    /// The same, but the curve keeps its shape.
    virtual bool InsertKeyPreserveShape(int offset, std::int64_t clipTimeMs) = 0;
    /// Sets the key at `offset` when the property has keys, else the static value.
    virtual bool SetValue(int offset, std::int64_t clipTimeMs, const std::string& text) = 0;
    virtual bool RemoveKey(int offset) = 0;
    virtual void ClearKeys() = 0;
    /// No keys, and the type's zero as static value.
    virtual void Reset() = 0;
    /// No keys, and the static value it was constructed with.
    virtual bool IsAtInitialValue() const = 0;

    virtual bool HasKey(int offset) const = 0;
    virtual std::size_t GetKeyCount() const = 0;
    virtual std::vector<int> GetKeyTimes() const = 0;
    /// The nearest key strictly before or after `offset`; -1 when there is none.
    virtual int GetPrevKeyTime(int offset) const = 0;
    virtual int GetNextKeyTime(int offset) const = 0;
    /// Whether some key lies before, and whether some key lies after `offset`.
    virtual std::pair<bool, bool> GetKeyBound(std::int64_t offset) const = 0;

    // Key times. A cut by offset keeps the curve's shape at the cut.

    /// Keeps what lies from `offset` on, which becomes offset 0.
    virtual void CutAfterOffset(int offset) = 0;
    /// Keeps what lies up to and including `offset`.
    virtual void CutBeforeOffset(int offset) = 0;
    /// Removes the scalable keys before that clip time.
    virtual void CutBeforeDuration(std::int64_t clipTimeMs) = 0;
    /// Removes the scalable keys at and after that clip time.
    virtual void CutAfterDuration(std::int64_t clipTimeMs) = 0;
    /// Subtracts `delta` from every offset.
    virtual void OffsetStartPos(int delta) = 0;
    /// Adds `deltaMs` to every clip time, for a clip that now plays another range of material at the same offsets.
    virtual void OffsetClipTimes(std::int64_t deltaMs) = 0;
    /// Replaces a key that lies at `to`.
    virtual void ChangeKeyTime(int from, int to, std::int64_t clipTimeMs) = 0;
    /// Places scalable keys for a constant speed.
    virtual void ScaleKeyTime(std::int64_t startMs, float factor) = 0;
    /// Places scalable keys for a speed curve.
    virtual void ScaleKeyTime(std::int64_t startMs, std::int64_t durationMs,
                              const std::vector<std::int64_t>& curveTable) = 0;

    // Curve editing. An edit answers false, changing nothing, without such a key or channel.

    virtual bool SupportsCurveEditing() const = 0;
    virtual int GetChannelCount() const = 0;
    virtual double GetKeyChannelValue(int offset, int channel) const = 0;
    virtual bool SetKeyChannelValue(int offset, int channel, double value) = 0;
    /// Not rounded, even for the integer kinds.
    virtual double EvaluateChannel(double offset, int channel) const = 0;
    virtual AnimChannelTangent GetKeyTangent(int offset, int channel) const = 0;
    /// A side that changes becomes free.
    virtual bool SetKeyTangent(int offset, int channel, const AnimChannelTangent& tangent) = 0;
    virtual AnimCurveKeyMeta GetKeyMeta(int offset) const = 0;
    virtual bool SetKeyTangentMode(int offset, bool inSide, AnimTangentMode mode) = 0;
    virtual bool SetKeyBroken(int offset, bool broken) = 0;
    /// A key's segment is the one that starts at it; the last key's is the one that ends at it.
    virtual bool ApplySegmentPreset(int offset, AnimEasePreset preset) = 0;
    virtual AnimEasePreset GetSegmentPreset(int offset) const = 0;

    // Stored forms. Neither carries the default value or the interpolation mode.

    virtual std::string ToString() const = 0;
    /// Scalable keys that the text gives no clip time get one from their neighbours, else from `materialStartMs`.
    virtual void FromString(const std::string& text, std::int64_t materialStartMs) = 0;
    void FromString(const std::string& text) { FromString(text, 0); }
    virtual void Serialize(QDataStream& out) const = 0;
    /// A damaged record fails the stream and leaves the property as it was.
    virtual void Deserialize(QDataStream& in) = 0;

protected:
    U7AnimPropertyInterface() = default;
    U7AnimPropertyInterface(const U7AnimPropertyInterface&) = default;
    U7AnimPropertyInterface& operator=(const U7AnimPropertyInterface&) = default;
};
