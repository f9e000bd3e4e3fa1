/*
 * Writes a property's keys to a QDataStream and reads them back in the same order, so a change to
 * one side needs the same change in the other. Clip times follow the keys as a second list,
 * present only when key times are scalable. Deserialize collects everything in locals and replaces
 * the members once the whole record has been read without error; until then the property stays as
 * it was.
 */
#pragma once

// U7AnimPropertyBase: the binary record of snapshots and the clipboard:
//
//     static value, id, key count and curve flags, {offset, value, [curve]}..., scalable, [{offset, clip time}...]

#include "clipmodel/StreamIO.h"
#include "clipmodel/U7AnimPropertyBase.h"
#include "clipmodel/anim/AnimValue.h"

namespace KeyStreamForm {

/// Both are set when every key carries its curve.
inline constexpr quint32 kCurveFlags = 0xC0000000;
// 12 bytes, the least a key is taken to need. Deserialize passes it to Bound together with the
// stored count.
inline constexpr int kMinKeyBytes = sizeof(std::int64_t) + sizeof(std::int32_t);

template <class T>
void WriteCurve(StreamWriter& out, const AnimKeyFrame<T>& key)
{
    // The channel count is stored with the curve, so the reader knows how many tangents to take
    // from the stream whatever its own value type has.
    out(key.meta.inMode, key.meta.outMode, key.meta.broken, key.meta.segmentPreset,
        static_cast<quint8>(AnimValue::kChannelCount<T>));
    for (int channel = 0; channel < AnimValue::kChannelCount<T>; ++channel) {
        const AnimChannelTangent& tangent = key.tangents[channel];
        out(tangent.inSlope, tangent.outSlope, tangent.inWeight, tangent.outWeight);
    }
}

template <class T>
void ReadCurve(StreamReader& in, AnimKeyFrame<T>& key)
{
    quint8 inMode = 0, outMode = 0, broken = 0, preset = 0, channels = 0;
    in(inMode, outMode, broken, preset, channels);
    key.meta = AnimValue::CheckedMeta(inMode, outMode, broken, preset);
    // Tangents beyond the key's array are still read and then dropped. Skipping the read would
    // leave the stream in the middle of this key, and the next one would start at the wrong byte.
    for (int channel = 0; channel < channels; ++channel) {
        AnimChannelTangent tangent;
        in(tangent.inSlope, tangent.outSlope, tangent.inWeight, tangent.outWeight);
        if (channel < kMaxAnimChannels)
            key.tangents[channel] = AnimValue::CheckedTangent(tangent);
    }
}

} // namespace KeyStreamForm

template <class T>
void U7AnimPropertyBase<T>::Serialize(QDataStream& stream) const
{
    using namespace KeyStreamForm;
    StreamWriter out(stream);
    const bool withCurves = HasCustomCurve();
    // Count and flags share one word, with the low 30 bits for the count: three keys with curves
    // give 0xC0000003.
    out(m_value, m_id, (static_cast<quint32>(m_keys.size()) & ~kCurveFlags) | (withCurves ? kCurveFlags : 0));
    for (const auto& [offset, key] : m_keys) {
        out(std::int64_t{offset}, key.value);
        if (withCurves)
            WriteCurve(out, key);
    }
    out(m_keyTimeScalable);
    if (m_keyTimeScalable) {
        for (const auto& [offset, key] : m_keys)
            out(std::int64_t{offset}, key.clipTimeMs);
    }
}

template <class T>
void U7AnimPropertyBase<T>::Deserialize(QDataStream& stream)
{
    using namespace KeyStreamForm;
    StreamReader in(stream);
    const T value = in.Next<T>();
    const int id = in.Next<int>();
    const quint32 header = in.Next<quint32>();
    const int count = in.Bound(static_cast<int>(header & ~kCurveFlags), kMinKeyBytes);

    KeyMap keys;
    for (int index = 0; index < count && in.Ok(); ++index) {
        const auto offset = static_cast<int>(in.Next<std::int64_t>());
        // The clip time is first derived from the offset. It stays that way unless the second list
        // below supplies one.
        Key key{.value = in.Next<T>(), .clipTimeMs = U7Time::FromFrame(offset).toNormalTime()};
        if ((header & kCurveFlags) == kCurveFlags)
            ReadCurve(in, key);
        // When an offset occurs twice, the first key wins; the later one has been read in full, so
        // the stream stays in step.
        keys.try_emplace(offset, key);
    }
    const bool scalable = in.Next<bool>();
    for (int index = 0; scalable && index < count && in.Ok(); ++index) {
        // Matched by offset, not by position. The time is read even if no key has that offset, to
        // reach the next pair.
        const auto key = keys.find(static_cast<int>(in.Next<std::int64_t>()));
        const auto clipTimeMs = in.Next<std::int64_t>();
        if (key != keys.end())
            key->second.clipTimeMs = AnimValue::CheckedClipTime(clipTimeMs);
    }
    if (!in.Ok())
        return;

    m_value = value;
    m_id = id;
    m_keys = std::move(keys);
    m_keyTimeScalable = scalable;
    // Linear and Auto slopes depend on the neighbouring keys, so they are worked out anew instead
    // of taken from the stream.
    RecalcAutoTangents();
}
