/*
 * Moves, removes and re-times the keys of an animated property when its clip is cut or its speed
 * changes. A key has a frame offset, which orders the map, and a clip time, which ties it to the
 * content. The cuts by offset first pin the curve through KeepShapeAt and then erase one side,
 * while the cuts by duration only filter on clip time. Both ScaleKeyTime overloads go through
 * RemapKeys, which derives new offsets from the clip times. The cuts, ChangeKeyTime and RemapKeys
 * end in RecalcAutoTangents, as they change the neighbours or spacing of keys.
 */
#pragma once

// U7AnimPropertyBase: moving keys with the clip's content when it is cut, trimmed or re-timed.

#include "clipmodel/SpeedCurveUtil.h"
#include "clipmodel/U7AnimPropertyBase.h"
#include "clipmodel/anim/AnimValue.h"

#include <iterator>

template <class T>
void U7AnimPropertyBase<T>::SetKeyTimeScalable(bool scalable)
{
    if (scalable && !m_keyTimeScalable && !m_keys.empty()) {
        // Keys that came without a clip time would all be re-timed onto one frame.
        for (auto& [offset, key] : m_keys) {
            if (key.clipTimeMs == 0)
                key.clipTimeMs = U7Time::FromFrame(offset).toNormalTime();
        }
    }
    // Switching off leaves the clip times in the keys, so switching on again fills only those that
    // are still 0.
    m_keyTimeScalable = scalable;
}

// Gives the clip time for a key to be inserted at `offset`. False, with `clipTimeMs` untouched,
// unless `offset` lies strictly between two keys. Halfway between keys at 400 ms and 800 ms it
// gives 400 + 400 * 0.5 = 600 ms.
template <class T>
bool U7AnimPropertyBase<T>::RequireKeyValueAtTime(int offset, std::int64_t& clipTimeMs) const
{
    const auto next = m_keys.lower_bound(offset);
    if (next == m_keys.begin() || next == m_keys.end() || next->first == offset)
        return false;
    // Also for a held property: its value does not move between the keys, but its time does.
    const Entry& prev = *std::prev(next);
    const auto span = static_cast<double>(next->second.clipTimeMs - prev.second.clipTimeMs);
    clipTimeMs =
        prev.second.clipTimeMs + TruncateTo<std::int64_t>(span * AnimValue::FractionBetween(prev, *next, offset));
    return true;
}

// Has to run before the caller erases keys, as it needs both neighbours of the cut. With keys at
// 0, 10 and 20, a cut at 15 freezes the automatic tangents of 10 and 20 and inserts a key at 15. A
// cut at 10 finds the same key from both sides, freezes it and inserts none.
template <class T>
void U7AnimPropertyBase<T>::KeepShapeAt(int offset)
{
    if (GetKeyBound(offset) != std::pair(true, true))
        return;
    // The keys at the cut get other neighbours, from which an automatic tangent would be recomputed.
    for (Key* key : {&std::prev(m_keys.upper_bound(offset))->second, &m_keys.lower_bound(offset)->second}) {
        for (AnimTangentMode* mode : {&key->meta.inMode, &key->meta.outMode}) {
            if (*mode == AnimTangentMode::Auto)
                *mode = AnimTangentMode::Free;
        }
    }
    if (std::int64_t clipTimeMs = 0; RequireKeyValueAtTime(offset, clipTimeMs))
        InsertKeyPreserveShape(offset, clipTimeMs);
}

// Keeps what starts at `offset` and makes that frame 0: keys at 0, 10 and 20, cut at 15, leave 15
// and 20, which then move to 0 and 5. A key exactly at the cut stays. Clip times are not shifted
// here; OffsetClipTimes does that.
template <class T>
void U7AnimPropertyBase<T>::CutAfterOffset(int offset)
{
    // Without keys there is nothing to cut, and the key map is not made for it.
    if (m_keys.empty())
        return;
    KeepShapeAt(offset);
    m_keys.erase(m_keys.begin(), m_keys.lower_bound(offset));
    OffsetStartPos(offset);
    RecalcAutoTangents();
}

template <class T>
void U7AnimPropertyBase<T>::CutBeforeOffset(int offset)
{
    if (m_keys.empty())
        return;
    KeepShapeAt(offset);
    // upper_bound spares a key at the cut itself, including the one that KeepShapeAt has just
    // inserted.
    m_keys.erase(m_keys.upper_bound(offset), m_keys.end());
    RecalcAutoTangents();
}

// Unlike the cuts by offset, this adds no key at the cut and moves no offsets. A key exactly at
// `clipTimeMs` stays here but goes in CutAfterDuration, so the two split the keys without overlap.
template <class T>
void U7AnimPropertyBase<T>::CutBeforeDuration(std::int64_t clipTimeMs)
{
    if (!m_keyTimeScalable || m_keys.empty())
        return;
    std::erase_if(m_keys.Edit(), [&](const Entry& entry) { return entry.second.clipTimeMs < clipTimeMs; });
    RecalcAutoTangents();
}

template <class T>
void U7AnimPropertyBase<T>::CutAfterDuration(std::int64_t clipTimeMs)
{
    if (!m_keyTimeScalable || m_keys.empty())
        return;
    std::erase_if(m_keys.Edit(), [&](const Entry& entry) { return entry.second.clipTimeMs >= clipTimeMs; });
    RecalcAutoTangents();
}

// A positive `delta` moves keys earlier, whereas a positive `deltaMs` in OffsetClipTimes moves
// clip times later. Tangents need no update, as the distances between keys stay the same.
template <class T>
void U7AnimPropertyBase<T>::OffsetStartPos(int delta)
{
    if (m_keys.empty())
        return;
    KeyMap shifted;
    // The subtraction is done in double because it could overflow in int.
    for (const auto& [offset, key] : m_keys)
        shifted.emplace_hint(shifted.end(), TruncateTo<int>(static_cast<double>(offset) - delta), key);
    m_keys = std::move(shifted);
}

template <class T>
void U7AnimPropertyBase<T>::OffsetClipTimes(std::int64_t deltaMs)
{
    if (m_keys.empty())
        return;
    for (auto& [offset, key] : m_keys)
        key.clipTimeMs = TruncateTo<std::int64_t>(static_cast<double>(key.clipTimeMs) + static_cast<double>(deltaMs));
}

// A key already at `to` is replaced, curve included. With `from` equal to `to` nothing happens,
// not even to the clip time.
template <class T>
void U7AnimPropertyBase<T>::ChangeKeyTime(int from, int to, std::int64_t clipTimeMs)
{
    if (from == to || !HasKey(from))
        return;
    Key key = m_keys.extract(from).mapped();
    key.clipTimeMs = clipTimeMs;
    m_keys.insert_or_assign(to, key);
    RecalcAutoTangents();
}

template <class T>
void U7AnimPropertyBase<T>::ScaleKeyTime(std::int64_t startMs, float factor)
{
    // Written as a negation so that NaN is refused along with zero and negative factors.
    if (!(factor > 0.0f))
        return;
    RemapKeys([&](std::int64_t clipTimeMs) {
        // The result counts from `startMs`: with a start of 1000 ms and a factor of 2, a key at
        // 3000 ms lands at 1000 ms.
        return TruncateTo<std::int64_t>(static_cast<float>(clipTimeMs - startMs) / factor);
    });
}

template <class T>
void U7AnimPropertyBase<T>::ScaleKeyTime(std::int64_t startMs, std::int64_t durationMs,
                                         const std::vector<std::int64_t>& curveTable)
{
    RemapKeys([&](std::int64_t clipTimeMs) {
        return SpeedCurveUtil::ReverseTimeScale(clipTimeMs, startMs, durationMs, curveTable);
    });
}

// Offsets are computed from the clip times, which stay as they are, so repeated speed changes do
// not add up rounding errors.
template <class T>
void U7AnimPropertyBase<T>::RemapKeys(const std::function<std::int64_t(std::int64_t)>& toClipMs)
{
    if (!m_keyTimeScalable || m_keys.empty())
        return;

    KeyMap remapped;
    const Entry* prevBefore = nullptr;
    Entry* prevAfter = nullptr;
    for (const Entry& before : m_keys) {
        const int offset = U7Time(toClipMs(before.second.clipTimeMs), true).getFrameNo();
        // Of two keys that land on one frame the earlier stays.
        const auto [after, added] = remapped.try_emplace(offset, before.second);
        // The previous-key pointers stay on the last key kept. If keys at 10, 11 and 20 land on 5,
        // 5 and 10, the last segment is measured from key 10: 10 frames became 5, so its slopes
        // double.
        if (!added)
            continue;
        // A mapping that does not run forward would give a negative length, so such a segment
        // keeps its slopes.
        if (prevAfter && prevAfter->first < offset) {
            // Slopes are per frame, so a segment keeps its shape when they follow its length.
            const float steepening = static_cast<float>(AnimValue::FramesBetween(*prevBefore, before)) /
                                     static_cast<float>(AnimValue::FramesBetween(*prevAfter, *after));
            for (int channel = 0; channel < GetChannelCount(); ++channel) {
                prevAfter->second.tangents[channel].outSlope *= steepening;
                after->second.tangents[channel].inSlope *= steepening;
            }
        }
        prevBefore = &before;
        prevAfter = &*after;
    }
    m_keys = std::move(remapped);
    RecalcAutoTangents();
}
