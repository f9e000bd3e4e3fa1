#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

/// What the face-privacy and the beauty settings have in common.
namespace SettingsMath {

/// Mixes one more value into a fingerprint.
constexpr std::uint64_t HashCombine(std::uint64_t hash, std::int64_t value)
{
    constexpr std::uint64_t kGoldenRatio = 0x9e3779b97f4a7c15;
    return hash ^ (static_cast<std::uint64_t>(value) + kGoldenRatio + (hash << 6) + (hash >> 2));
}

constexpr int ClampPercent(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, 100));
}

inline std::string SwitchToText(bool on)
{
    return on ? "1" : "0";
}

inline bool SwitchFromText(const std::string& text)
{
    return text == "1" || text == "true";
}

} // namespace SettingsMath
