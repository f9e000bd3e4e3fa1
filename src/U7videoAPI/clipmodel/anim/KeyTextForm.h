#pragma once

// U7AnimPropertyBase: the text that drafts store. Its fields, joined by commas:
//
//     static value, key count, {offset, value}...
//     "unSupportScaleTime"  or  "supportScaleTime", count, {offset, clip time}...
//     "easeV2", key count, channel count, {offset, in mode, out mode, broken, preset, {4 tangent numbers}...}...
//
// The last line is there only when some key has a curve; the oldest texts end after the first.

#include "clipmodel/U7AnimPropertyBase.h"
#include "clipmodel/U7DraftParam.h"
#include "clipmodel/anim/AnimValue.h"
#include "foundation/NumberText.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <tuple>

namespace KeyTextForm {

inline constexpr std::string_view kScalable = "supportScaleTime";
inline constexpr std::string_view kNotScalable = "unSupportScaleTime";
inline constexpr std::string_view kCurveBlock = "easeV2";
inline constexpr int kFieldsPerCurveKey = 5;
inline constexpr int kFieldsPerTangent = 4;
/// Enough to read the same float back.
inline constexpr int kTangentDigits = 9;

void Append(std::string& text, const auto&... values)
{
    ((text += ',', text += U7DraftParam::ToText(values)), ...);
}

template <class T>
void AppendCurveBlock(std::string& text, const std::map<int, AnimKeyFrame<T>>& keys)
{
    Append(text, std::string(kCurveBlock), std::ssize(keys), AnimValue::kChannelCount<T>);
    for (const auto& [offset, key] : keys) {
        Append(text, offset, key.meta.inMode, key.meta.outMode, key.meta.broken, key.meta.segmentPreset);
        for (int channel = 0; channel < AnimValue::kChannelCount<T>; ++channel) {
            const AnimChannelTangent& tangent = key.tangents[channel];
            for (const float number : {tangent.inSlope, tangent.outSlope, tangent.inWeight, tangent.outWeight})
                Append(text, NumberText::General(number, kTangentDigits));
        }
    }
}

/// Walks the fields, as U7DraftParam::SplitFields gives them, one at a time. Loops end with the fields, whatever
/// count the text announces.
class Reader {
public:
    explicit Reader(std::string_view text) : m_rest(text), m_left(text.empty() ? 0 : std::ranges::count(text, ',') + 1)
    {
    }

    bool Has(std::int64_t count) const { return count <= m_left; }
    void Skip(std::int64_t count)
    {
        for (; count > 0 && m_left > 0; --count)
            NextField();
        m_left -= count;
    }
    /// Empty past the end.
    std::string_view NextField()
    {
        if (m_left <= 0) {
            --m_left;
            return {};
        }
        --m_left;
        const std::size_t end = m_rest.find(',');
        const std::string_view field = m_rest.substr(0, end);
        m_rest.remove_prefix(end == std::string_view::npos ? m_rest.size() : end + 1);
        return field;
    }
    template <class T>
    T Next()
    {
        return U7DraftParam::FromText<T>(NextField());
    }

    /// A count, then that many pairs of an offset and a value; of equal offsets the first wins.
    template <class T>
    std::map<int, T> NextPairs()
    {
        std::map<int, T> pairs;
        std::int64_t left = std::max(Next<int>(), 0);
        for (; left > 0 && Has(2); --left) {
            const auto offset = static_cast<int>(Next<std::int64_t>());
            pairs.try_emplace(offset, Next<T>());
        }
        Skip(2 * left);
        return pairs;
    }

private:
    std::string_view m_rest;
    /// Fields not yet read; below zero once reading has gone past the end.
    std::int64_t m_left;
};

/// False when a clip time names no key. A key without one is placed from its nearest earlier neighbour that has
/// one, else from the first such key, else from the material start.
bool AssignClipTimes(auto& keys, const std::map<int, std::int64_t>& clipTimes, std::int64_t materialStartMs)
{
    if (!std::all_of(clipTimes.begin(), clipTimes.end(), [&](const auto& time) { return keys.contains(time.first); }))
        return false;
    if (keys.empty())
        return true;
    std::pair<int, std::int64_t> anchor{0, materialStartMs};
    if (!clipTimes.empty())
        anchor = *clipTimes.begin();
    for (auto& [offset, key] : keys) {
        if (const auto known = clipTimes.find(offset); known != clipTimes.end())
            anchor = *known;
        key.clipTimeMs = AnimValue::CheckedClipTime(anchor.second) +
                         U7Time::FromFrame(std::int64_t{offset} - anchor.first).toNormalTime();
    }
    return true;
}

void ReadCurveBlock(Reader& in, auto& keys)
{
    if (!in.Has(3) || in.NextField() != kCurveBlock)
        return;
    const int count = in.Next<int>();
    const std::int64_t channels = std::max(in.Next<int>(), 0);
    for (int record = 0; record < count && in.Has(kFieldsPerCurveKey + kFieldsPerTangent * channels); ++record) {
        const auto key = keys.find(in.Next<int>());
        const std::array numbers{in.Next<int>(), in.Next<int>(), in.Next<int>(), in.Next<int>()};
        if (key != keys.end())
            key->second.meta = std::apply(AnimValue::CheckedMeta, numbers);
        for (std::int64_t channel = 0; channel < channels; ++channel) {
            const AnimChannelTangent tangent{in.Next<float>(), in.Next<float>(), in.Next<float>(), in.Next<float>()};
            if (key != keys.end() && channel < kMaxAnimChannels)
                key->second.tangents[channel] = AnimValue::CheckedTangent(tangent);
        }
    }
}

} // namespace KeyTextForm

template <class T>
std::string U7AnimPropertyBase<T>::ToString() const
{
    using namespace KeyTextForm;
    std::string text = U7DraftParam::ToText(m_value);
    Append(text, std::ssize(m_keys));
    for (const auto& [offset, key] : m_keys)
        Append(text, offset, key.value);

    Append(text, std::string(m_keyTimeScalable ? kScalable : kNotScalable));
    if (m_keyTimeScalable) {
        Append(text, std::ssize(m_keys));
        for (const auto& [offset, key] : m_keys)
            Append(text, offset, key.clipTimeMs);
    }
    if (HasCustomCurve())
        AppendCurveBlock(text, m_keys.View());
    return text;
}

template <class T>
void U7AnimPropertyBase<T>::FromString(const std::string& text, std::int64_t materialStartMs)
{
    using namespace KeyTextForm;
    m_keys.clear();
    Reader in(text);
    if (!in.Has(2))
        return;
    m_value = in.Next<T>();
    for (const auto& [offset, value] : in.NextPairs<T>())
        m_keys.emplace_hint(m_keys.end(), offset, Key{.value = value});

    std::map<int, std::int64_t> clipTimes;
    if (in.Has(1)) {
        m_keyTimeScalable = in.NextField() == kScalable;
        if (m_keyTimeScalable)
            clipTimes = in.NextPairs<std::int64_t>();
    }
    if (!AssignClipTimes(m_keys, clipTimes, materialStartMs)) {
        m_keys.clear();
        return;
    }
    ReadCurveBlock(in, m_keys);
    RecalcAutoTangents();
}
