/*
 * Edits how the curve enters and leaves each key while keeping modes, tangents and presets in
 * step. A segment is described by the out side and preset of the key at its start and the in side
 * of the key at its end, so a change to an in side also touches the key before it. Edits that can
 * alter the curve end with RecalcAutoTangents, which refills Linear and Auto sides from the
 * neighbouring keys and leaves Free and Step sides alone. A slope that must survive therefore
 * needs its side set to Free first.
 */
#pragma once

// U7AnimPropertyBase: tangents, ease presets, and keys that keep the curve's shape.

#include "clipmodel/U7AnimPropertyBase.h"
#include "clipmodel/anim/AnimValue.h"

#include <iterator>

namespace KeyTangents {

inline void SetIn(AnimChannelTangent& tangent, double slope, double weight = kDefaultTangentWeight)
{
    tangent.inSlope = static_cast<float>(slope);
    tangent.inWeight = static_cast<float>(weight);
}

inline void SetOut(AnimChannelTangent& tangent, double slope, double weight = kDefaultTangentWeight)
{
    tangent.outSlope = static_cast<float>(slope);
    tangent.outWeight = static_cast<float>(weight);
}

/// The preset that describes a segment whose ends were given these modes by hand.
inline AnimEasePreset PresetOfModes(AnimTangentMode startOut, AnimTangentMode endIn)
{
    // A Step start decides alone: the value is held, whatever the mode at the far end.
    if (startOut == AnimTangentMode::Step)
        return AnimEasePreset::Hold;
    const bool straight = startOut == AnimTangentMode::Linear && endIn == AnimTangentMode::Linear;
    return straight ? AnimEasePreset::Linear : AnimEasePreset::Custom;
}

/// The start of the segment that belongs to the key at `offset`; the map's end when there is none.
auto SegmentStart(auto& keys, int offset)
{
    const auto key = keys.find(offset);
    if (key == keys.end() || keys.size() < 2)
        return keys.end();
    // The last key starts no segment, so it stands for the one that ends at it. With keys at 0, 10
    // and 20, both 10 and 20 give the key at 10.
    return std::next(key) == keys.end() ? std::prev(key) : key;
}

/// Recomputes the Linear and Auto sides of one channel. `prev` and `next` are null at the ends.
template <class Entry>
void RecalcChannel(const Entry* prev, Entry& key, const Entry* next, int channel)
{
    using AnimValue::ChannelOf;
    const AnimCurveKeyMeta& meta = key.second.meta;
    // The first and last key lack a neighbour on one side, so their Auto slope is flat.
    const double autoSlope =
        prev && next ? AnimCurve::AutoClampedSlope(true, prev->first, ChannelOf(prev->second.value, channel), key.first,
                                                   ChannelOf(key.second.value, channel), true, next->first,
                                                   ChannelOf(next->second.value, channel))
                     : 0.0;
    // Each side is handled by its own mode, so a key may be Linear on one side and Free on the
    // other. A side that is refilled also gets the default weight back.
    AnimChannelTangent& tangent = key.second.tangents[channel];
    if (meta.inMode == AnimTangentMode::Linear)
        SetIn(tangent, prev ? AnimValue::LinearSlope(*prev, key, channel) : 0.0);
    else if (meta.inMode == AnimTangentMode::Auto)
        SetIn(tangent, autoSlope);
    if (meta.outMode == AnimTangentMode::Linear)
        SetOut(tangent, next ? AnimValue::LinearSlope(key, *next, channel) : 0.0);
    else if (meta.outMode == AnimTangentMode::Auto)
        SetOut(tangent, autoSlope);
}

/// Gives a new key at `offset` and its neighbours the free tangents with which the curve between them stays as it is.
template <class T, class Entry>
void SplitCurve(Entry& prev, int offset, AnimKeyFrame<T>& key, Entry& next)
{
    for (int channel = 0; channel < AnimValue::kChannelCount<T>; ++channel) {
        const AnimCurveSegment segment = AnimValue::MakeSegment(prev, next, channel);
        const AnimCurveSplit split = AnimCurve::Split(segment, offset);
        // The outer slopes are written even if they came from a Linear side, because that side
        // becomes Free below and is then read from its tangent. Only the weights at the outer ends
        // come from the split; the new key has one slope on both sides, so the curve passes
        // through it without a corner.
        SetOut(prev.second.tangents[channel], segment.startSlope, split.startOutWeight);
        SetIn(key.tangents[channel], split.slope, split.splitInWeight);
        SetOut(key.tangents[channel], split.slope, split.splitOutWeight);
        SetIn(next.second.tangents[channel], segment.endSlope, split.endInWeight);
    }
    // Modes belong to the key and not to a channel, and MakeSegment reads them for each channel.
    // They change after the loop so that y is split from the same modes as x.
    prev.second.meta.outMode = key.meta.inMode = key.meta.outMode = next.second.meta.inMode = AnimTangentMode::Free;
    prev.second.meta.segmentPreset = key.meta.segmentPreset = AnimEasePreset::Custom;
}

} // namespace KeyTangents

template <class T>
void U7AnimPropertyBase<T>::RecalcAutoTangents()
{
    if (m_keys.empty())
        return;
    // Slopes come from the offsets and values of the neighbours, not from their tangents, so one
    // pass is enough and its direction does not matter.
    const Entry* prev = nullptr;
    for (auto key = m_keys.begin(); key != m_keys.end(); ++key) {
        const Entry* next = std::next(key) == m_keys.end() ? nullptr : &*std::next(key);
        for (int channel = 0; channel < GetChannelCount(); ++channel)
            KeyTangents::RecalcChannel(prev, *key, next, channel);
        prev = &*key;
    }
}

template <class T>
AnimChannelTangent U7AnimPropertyBase<T>::GetKeyTangent(int offset, int channel) const
{
    const Key* key = GetKeyFrame(offset);
    return key && channel >= 0 && channel < kMaxAnimChannels ? key->tangents[channel] : AnimChannelTangent();
}

template <class T>
bool U7AnimPropertyBase<T>::SetKeyTangent(int offset, int channel, const AnimChannelTangent& tangent)
{
    const auto key = m_keys.find(offset);
    if (key == m_keys.end() || !AnimValue::HasChannel<T>(channel))
        return false;

    const AnimChannelTangent now = AnimValue::CheckedTangent(tangent);
    // The old tangent is kept for comparison, so that a side turns Free only if its slope or
    // weight really changed. Setting just the out side leaves an Auto in side automatic.
    const AnimChannelTangent before = std::exchange(key->second.tangents[channel], now);
    AnimCurveKeyMeta& meta = key->second.meta;
    if (now.inSlope != before.inSlope || now.inWeight != before.inWeight) {
        meta.inMode = AnimTangentMode::Free;
        // The in side shapes the segment that starts at the key before, so that key's preset no
        // longer describes it.
        if (key != m_keys.begin())
            std::prev(key)->second.meta.segmentPreset = AnimEasePreset::Custom;
    }
    // A key that holds its value goes on holding it: the new out tangent is stored, but mode and
    // preset stay.
    if ((now.outSlope != before.outSlope || now.outWeight != before.outWeight) &&
        meta.outMode != AnimTangentMode::Step) {
        meta.outMode = AnimTangentMode::Free;
        meta.segmentPreset = AnimEasePreset::Custom;
    }
    // The sides changed above are Free or Step by now, so this does not overwrite them.
    RecalcAutoTangents();
    return true;
}

template <class T>
AnimCurveKeyMeta U7AnimPropertyBase<T>::GetKeyMeta(int offset) const
{
    const Key* key = GetKeyFrame(offset);
    return key ? key->meta : AnimCurveKeyMeta();
}

template <class T>
bool U7AnimPropertyBase<T>::SetKeyTangentMode(int offset, bool inSide, AnimTangentMode mode)
{
    const auto key = m_keys.find(offset);
    // Step says how the curve leaves a key, so it is refused for the in side.
    if (key == m_keys.end() || (inSide && mode == AnimTangentMode::Step))
        return false;

    AnimCurveKeyMeta& meta = key->second.meta;
    if (inSide) {
        meta.inMode = mode;
        if (key != m_keys.begin()) {
            AnimCurveKeyMeta& before = std::prev(key)->second.meta;
            // The out mode of the key before still counts: if it is Step, its segment stays Hold
            // whatever is set here.
            before.segmentPreset = KeyTangents::PresetOfModes(before.outMode, mode);
        }
    } else {
        const auto next = std::next(key);
        meta.outMode = mode;
        // After the last key there is no segment, and Linear stands in for the missing end.
        meta.segmentPreset =
            KeyTangents::PresetOfModes(mode, next == m_keys.end() ? AnimTangentMode::Linear : next->second.meta.inMode);
    }
    RecalcAutoTangents();
    return true;
}

template <class T>
bool U7AnimPropertyBase<T>::SetKeyBroken(int offset, bool broken)
{
    const auto key = m_keys.find(offset);
    if (key == m_keys.end())
        return false;
    // No recalculation is needed, as no slope is derived from this flag.
    key->second.meta.broken = broken;
    return true;
}

template <class T>
AnimEasePreset U7AnimPropertyBase<T>::GetSegmentPreset(int offset) const
{
    const auto start = KeyTangents::SegmentStart(m_keys, offset);
    return start == m_keys.end() ? AnimEasePreset::Linear : start->second.meta.segmentPreset;
}

template <class T>
bool U7AnimPropertyBase<T>::ApplySegmentPreset(int offset, AnimEasePreset preset)
{
    const auto startEntry = KeyTangents::SegmentStart(m_keys, offset);
    // Custom names no shape that could be applied. Past this check the segment has both ends,
    // since SegmentStart does not return the last key.
    if (startEntry == m_keys.end() || preset == AnimEasePreset::Custom)
        return false;

    const auto endEntry = std::next(startEntry);
    Key& start = startEntry->second;
    Key& end = endEntry->second;
    if (preset == AnimEasePreset::Linear) {
        start.meta.outMode = end.meta.inMode = AnimTangentMode::Linear;
    } else if (preset == AnimEasePreset::Hold) {
        // The end key's in side keeps its mode, so a later change of the out mode finds it as it
        // was.
        start.meta.outMode = AnimTangentMode::Step;
    } else {
        for (int channel = 0; channel < GetChannelCount(); ++channel) {
            double startSlope = 0.0;
            double endSlope = 0.0;
            AnimCurve::PresetSlopes(preset, AnimValue::LinearSlope(*startEntry, *endEntry, channel), startSlope,
                                    endSlope);
            KeyTangents::SetOut(start.tangents[channel], startSlope);
            KeyTangents::SetIn(end.tangents[channel], endSlope);
        }
        // Free keeps the recalculation below from replacing the preset's slopes. The modes hold
        // for all channels, and are set even for colours, where the loop above does nothing.
        start.meta.outMode = end.meta.inMode = AnimTangentMode::Free;
        start.meta.broken = end.meta.broken = true;
    }
    start.meta.segmentPreset = preset;
    RecalcAutoTangents();
    return true;
}

template <class T>
bool U7AnimPropertyBase<T>::InsertKeyPreserveShape(int offset, std::int64_t clipTimeMs)
{
    if (HasKey(offset))
        return false;
    // No key lies at the offset itself, so this is the end of the segment around it and the entry
    // before is its start. Ahead of the first key, after the last one or in an empty map there is
    // no segment to split, and AddKey takes over.
    const auto next = m_keys.upper_bound(offset);
    if (next == m_keys.begin() || next == m_keys.end())
        return AddKey(offset, clipTimeMs);

    Entry& prev = *std::prev(next);
    // The value is taken while the curve is still untouched; SplitCurve changes the tangents of
    // both neighbours.
    Key key{.value = GetValueAtTime(offset), .clipTimeMs = clipTimeMs};
    if (IsHeld(prev.second)) {
        // The new key has to hold as well. If 5 is held from frame 0 to 20, a key at 10 without
        // Step would start moving towards the next value there instead of at 20.
        key.meta.outMode = AnimTangentMode::Step;
        key.meta.segmentPreset = AnimEasePreset::Hold;
    } else if (GetChannelCount() > 0 && !AnimValue::IsLinearSegment(prev, *next)) {
        // Colours have no channels and a straight segment has no curve to preserve, so both go
        // without the split and their neighbours keep their modes.
        KeyTangents::SplitCurve(prev, offset, key, *next);
    }
    // The split changes entries but not the map's order, so `next` is still the first key after
    // the offset and thus the right hint.
    m_keys.emplace_hint(next, offset, key);
    RecalcAutoTangents();
    return true;
}
