/*
 * Evaluates an animated property at a frame and edits its set of keys. Without keys the constant
 * m_value applies; with keys, the first and last values extend outwards, and a segment in between
 * is held, linear or curved, decided in that order. GetValueAtTime works on whole values and
 * EvaluateChannel on one number of them, and both use EvaluateSegmentChannel for curves. Changes
 * to keys or their values end in RecalcAutoTangents, except Reset, which leaves no keys.
 */
#pragma once

// U7AnimPropertyBase: evaluating, and adding, removing and finding keys.

#include "clipmodel/U7AnimPropertyBase.h"
#include "clipmodel/U7DraftParam.h"
#include "clipmodel/anim/AnimValue.h"

#include <algorithm>
#include <iterator>

template <class T>
T U7AnimPropertyBase<T>::GetValueAtTime(int offset) const
{
    if (m_keys.empty())
        return m_value;
    const auto next = m_keys.lower_bound(offset);
    if (next == m_keys.end())
        return m_keys.rbegin()->second.value;
    // On a key, or before the first, its value is returned as stored, so std::prev below has a key
    // to step back to.
    if (next == m_keys.begin() || next->first == offset)
        return next->second.value;

    const Entry& prev = *std::prev(next);
    T value = prev.second.value;
    if (IsHeld(prev.second))
        return value;
    // A type without channels can only be blended as a whole. For a linear segment this also
    // spares the work per channel.
    if (GetChannelCount() == 0 || AnimValue::IsLinearSegment(prev, *next))
        return AnimValue::Interpolate(value, next->second.value, AnimValue::FractionBetween(prev, *next, offset));
    for (int channel = 0; channel < GetChannelCount(); ++channel)
        value = AnimValue::WithChannel(value, channel, EvaluateSegmentChannel(prev, *next, offset, channel));
    return value;
}

// Takes fractions of a frame, for drawing or editing a curve between frames. A channel that the
// type lacks gives 0.
template <class T>
double U7AnimPropertyBase<T>::EvaluateChannel(double offset, int channel) const
{
    if (!AnimValue::HasChannel<T>(channel))
        return 0.0;
    if (m_keys.empty())
        return AnimValue::ChannelOf(m_value, channel);
    // Rounding up finds the key that ends the segment: with keys at 10 and 20, offset 10.5
    // searches from 11 and finds 20. Truncating to 10 would find key 10 and return its value
    // instead of interpolating.
    const auto next = m_keys.lower_bound(TruncateTo<int>(std::ceil(offset)));
    if (next == m_keys.end())
        return AnimValue::ChannelOf(m_keys.rbegin()->second.value, channel);
    if (next == m_keys.begin() || next->first <= offset)
        return AnimValue::ChannelOf(next->second.value, channel);
    return EvaluateSegmentChannel(*std::prev(next), *next, offset, channel);
}

// `prev` and `next` have to be neighbours with `offset` between them. The held test comes first
// because a step out of `prev` overrides whatever shape the segment would otherwise have.
template <class T>
double U7AnimPropertyBase<T>::EvaluateSegmentChannel(const Entry& prev, const Entry& next, double offset,
                                                     int channel) const
{
    const double start = AnimValue::ChannelOf(prev.second.value, channel);
    if (IsHeld(prev.second))
        return start;
    if (AnimValue::IsLinearSegment(prev, next)) {
        return AnimValue::Interpolate(start, AnimValue::ChannelOf(next.second.value, channel),
                                      AnimValue::FractionBetween(prev, next, offset));
    }
    return AnimCurve::Evaluate(AnimValue::MakeSegment(prev, next, channel), offset);
}

// The key that starts a segment decides; the in mode of the key that ends it is not asked.
template <class T>
bool U7AnimPropertyBase<T>::IsHeld(const Key& segmentStart) const
{
    return m_interpolationMode == AnimInterpolationMode::Hold || segmentStart.meta.outMode == AnimTangentMode::Step;
}

// Null when no key sits exactly at `offset`. The pointer leads into the key map, so do not keep it
// across edits.
template <class T>
auto U7AnimPropertyBase<T>::GetKeyFrame(int offset) const -> const Key*
{
    const auto found = m_keys.find(offset);
    return found == m_keys.end() ? nullptr : &found->second;
}

// Between keys this returns m_value, not the animated value; GetKeyChannelValue evaluates the
// curve there instead.
template <class T>
T U7AnimPropertyBase<T>::GetKeyValue(std::int64_t offset) const
{
    const Key* key = GetKeyFrame(static_cast<int>(offset));
    return key ? key->value : m_value;
}

template <class T>
double U7AnimPropertyBase<T>::GetKeyChannelValue(int offset, int channel) const
{
    const Key* key = GetKeyFrame(offset);
    return key ? AnimValue::ChannelOf(key->value, channel) : EvaluateChannel(offset, channel);
}

template <class T>
bool U7AnimPropertyBase<T>::SetKeyChannelValue(int offset, int channel, double value)
{
    const auto key = m_keys.find(offset);
    if (key == m_keys.end() || !AnimValue::HasChannel<T>(channel))
        return false;
    key->second.value = AnimValue::WithChannel(key->second.value, channel, value);
    RecalcAutoTangents();
    return true;
}

// On an existing key only the value changes: its clip time and curve stay, `clipTimeMs` is ignored
// and the result is false.
template <class T>
bool U7AnimPropertyBase<T>::AddKey(int offset, std::int64_t clipTimeMs, const T& value)
{
    const auto [key, added] = m_keys.try_emplace(offset, Key{.clipTimeMs = clipTimeMs});
    key->second.value = value;
    RecalcAutoTangents();
    return added;
}

// The new key takes the value that the property already has at that frame; on an existing key the
// value stays.
template <class T>
bool U7AnimPropertyBase<T>::AddKey(int offset, std::int64_t clipTimeMs)
{
    return AddKey(offset, clipTimeMs, GetValueAtTime(offset));
}

// Once there are keys, the value goes into a key at `offset`, made if needed, and m_value stays as
// it was.
template <class T>
bool U7AnimPropertyBase<T>::SetValue(int offset, std::int64_t clipTimeMs, const std::string& text)
{
    const T value = U7DraftParam::FromText<T>(text);
    if (m_keys.empty())
        m_value = value;
    else
        AddKey(offset, clipTimeMs, value);
    return true;
}

template <class T>
bool U7AnimPropertyBase<T>::RemoveKey(int offset)
{
    if (m_keys.erase(offset) == 0)
        return false;
    RecalcAutoTangents();
    return true;
}

// The interpolation mode and m_keyTimeScalable survive a reset.
template <class T>
void U7AnimPropertyBase<T>::Reset()
{
    m_keys.clear();
    m_value = T{};
}

template <class T>
std::vector<int> U7AnimPropertyBase<T>::GetKeyTimes() const
{
    std::vector<int> offsets;
    offsets.reserve(m_keys.size());
    for (const Entry& entry : m_keys)
        offsets.push_back(entry.first);
    return offsets;
}

// Strictly before `offset`, as GetNextKeyTime is strictly after: with keys at 10 and 20, the key
// before 20 is 10, and before 10 there is none, which gives -1.
template <class T>
int U7AnimPropertyBase<T>::GetPrevKeyTime(int offset) const
{
    const auto next = m_keys.lower_bound(offset);
    return next == m_keys.begin() ? -1 : std::prev(next)->first;
}

template <class T>
int U7AnimPropertyBase<T>::GetNextKeyTime(int offset) const
{
    const auto next = m_keys.upper_bound(offset);
    return next == m_keys.end() ? -1 : next->first;
}

// Tells whether some key lies strictly before and some strictly after. Keys at 10 and 20 give
// {false, true} for 10 and {true, true} for 15; KeepShapeAt relies on the latter to have a key on
// each side.
template <class T>
std::pair<bool, bool> U7AnimPropertyBase<T>::GetKeyBound(std::int64_t offset) const
{
    if (m_keys.empty())
        return {false, false};
    return {m_keys.begin()->first < offset, offset < m_keys.rbegin()->first};
}

template <class T>
int U7AnimPropertyBase<T>::GetChannelCount() const
{
    return AnimValue::kChannelCount<T>;
}

template <class T>
bool U7AnimPropertyBase<T>::SupportsCurveEditing() const
{
    return GetChannelCount() > 0 && m_interpolationMode == AnimInterpolationMode::Interpolated;
}

// Looks at the modes and flags in `meta`, not at the tangent numbers. ToString writes the curve
// block only when this is true.
template <class T>
bool U7AnimPropertyBase<T>::HasCustomCurve() const
{
    return std::any_of(m_keys.begin(), m_keys.end(),
                       [](const Entry& entry) { return entry.second.meta != AnimCurveKeyMeta(); });
}
