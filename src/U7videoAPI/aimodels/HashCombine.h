#pragma once

#include <cstdint>

/// Mixes one more value into the fingerprint of a setting.
constexpr std::uint64_t HashCombine(std::uint64_t hash, std::int64_t value)
{
    constexpr std::uint64_t kGoldenRatio = 0x9e3779b97f4a7c15;
    return hash ^ (static_cast<std::uint64_t>(value) + kGoldenRatio + (hash << 6) + (hash >> 2));
}
