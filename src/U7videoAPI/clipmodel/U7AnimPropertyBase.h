#pragma once

#include "clipmodel/U7AnimPropertyInterface.h"
#include "clipmodel/anim/AnimKeyMap.h"

#include <QColor>
#include <QPoint>

#include <functional>
#include <map>

/// A keyframed property with values of type T: int, float, QColor, QPoint or QPointF. Copies share nothing.
template <class T>
class U7AnimPropertyBase : public U7AnimPropertyInterface {
public:
    using Key = AnimKeyFrame<T>;
    using KeyMap = std::map<int, Key>;

    /// `value` is both the static value and the default.
    U7AnimPropertyBase(int id, const T& value) : m_value(value), m_defaultValue(value), m_id(id) {}

    /// The static value: what the property is while it has no keys.
    const T& GetValue() const { return m_value; }
    void SetValue(const T& value) { m_value = value; }
    /// The same as a field, for parameter tables and stream records.
    T& StaticValue() { return m_value; }
    const T& StaticValue() const { return m_value; }

    T GetValueAtTime(int offset) const;
    /// The value of the key exactly there, else the static value.
    T GetKeyValue(std::int64_t offset) const;
    /// Null without a key exactly there.
    const Key* GetKeyFrame(int offset) const;
    /// False when it only replaced the value of an existing key.
    bool AddKey(int offset, std::int64_t clipTimeMs, const T& value);

    int GetId() const override { return m_id; }
    void SetInterpolationMode(AnimInterpolationMode mode) override { m_interpolationMode = mode; }
    AnimInterpolationMode GetInterpolationMode() const override { return m_interpolationMode; }
    void SetKeyTimeScalable(bool scalable) override;

    bool AddKey(int offset, std::int64_t clipTimeMs) override;
    bool InsertKeyPreserveShape(int offset, std::int64_t clipTimeMs) override;
    bool SetValue(int offset, std::int64_t clipTimeMs, const std::string& text) override;
    bool RemoveKey(int offset) override;
    void ClearKeys() override { m_keys.clear(); }
    void Reset() override;
    bool IsAtInitialValue() const override { return m_keys.empty() && m_value == m_defaultValue; }

    bool HasKey(int offset) const override { return m_keys.contains(offset); }
    std::size_t GetKeyCount() const override { return m_keys.size(); }
    std::vector<int> GetKeyTimes() const override;
    int GetPrevKeyTime(int offset) const override;
    int GetNextKeyTime(int offset) const override;
    std::pair<bool, bool> GetKeyBound(std::int64_t offset) const override;

    void CutAfterOffset(int offset) override;
    void CutBeforeOffset(int offset) override;
    void CutBeforeDuration(std::int64_t clipTimeMs) override;
    void CutAfterDuration(std::int64_t clipTimeMs) override;
    void OffsetStartPos(int delta) override;
    void OffsetClipTimes(std::int64_t deltaMs) override;
    void ChangeKeyTime(int from, int to, std::int64_t clipTimeMs) override;
    void ScaleKeyTime(std::int64_t startMs, float factor) override;
    void ScaleKeyTime(std::int64_t startMs, std::int64_t durationMs,
                      const std::vector<std::int64_t>& curveTable) override;

    bool SupportsCurveEditing() const override;
    int GetChannelCount() const override;
    double GetKeyChannelValue(int offset, int channel) const override;
    bool SetKeyChannelValue(int offset, int channel, double value) override;
    double EvaluateChannel(double offset, int channel) const override;
    AnimChannelTangent GetKeyTangent(int offset, int channel) const override;
    bool SetKeyTangent(int offset, int channel, const AnimChannelTangent& tangent) override;
    AnimCurveKeyMeta GetKeyMeta(int offset) const override;
    bool SetKeyTangentMode(int offset, bool inSide, AnimTangentMode mode) override;
    bool SetKeyBroken(int offset, bool broken) override;
    bool ApplySegmentPreset(int offset, AnimEasePreset preset) override;
    AnimEasePreset GetSegmentPreset(int offset) const override;

    std::string ToString() const override;
    using U7AnimPropertyInterface::FromString;
    void FromString(const std::string& text, std::int64_t materialStartMs) override;
    void Serialize(QDataStream& out) const override;
    void Deserialize(QDataStream& in) override;

private:
    using Entry = typename KeyMap::value_type;

    bool IsHeld(const Key& segmentStart) const;
    double EvaluateSegmentChannel(const Entry& prev, const Entry& next, double offset, int channel) const;
    bool HasCustomCurve() const;
    void RecalcAutoTangents();
    /// Whether a cut at `offset` needs a key to keep the curve, and that key's clip time.
    bool RequireKeyValueAtTime(int offset, std::int64_t& clipTimeMs) const;
    void KeepShapeAt(int offset);
    /// Moves every key to where `toClipMs` puts its clip time, in milliseconds from the clip's start.
    void RemapKeys(const std::function<std::int64_t(std::int64_t)>& toClipMs);

    AnimKeyMap<KeyMap> m_keys;
    T m_value;
    T m_defaultValue;
    int m_id;
    bool m_keyTimeScalable = false;
    AnimInterpolationMode m_interpolationMode = AnimInterpolationMode::Interpolated;
};

extern template class U7AnimPropertyBase<int>;
extern template class U7AnimPropertyBase<float>;
extern template class U7AnimPropertyBase<QColor>;
extern template class U7AnimPropertyBase<QPoint>;
extern template class U7AnimPropertyBase<QPointF>;
