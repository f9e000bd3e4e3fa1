#pragma once

#include <array>
#include <cstdint>

/// How one side of a key gets its slope. The numbers are stored in drafts.
enum class AnimTangentMode : std::uint8_t {
    Free = 0,   ///< Keeps what was last set.
    Auto = 1,   ///< Smooth through the neighbours, without overshoot.
    Linear = 2, ///< The straight line to the neighbour.
    Step = 3,   ///< Out side only: the value holds until the next key.
};

/// The shape of the segment between two keys. The numbers are stored in drafts.
enum class AnimEasePreset : std::uint8_t { Custom = 0, Linear = 1, EaseIn = 2, EaseOut = 3, EaseInOut = 4, Hold = 5 };

/// One byte, so that it packs beside a property's id: a clip holds dozens of properties.
enum class AnimInterpolationMode : std::uint8_t {
    Interpolated = 0,
    Hold = 1, ///< For switches and choices: every key holds until the next.
};

inline constexpr float kDefaultTangentWeight = 1.0f / 3.0f;

/// The two handles of a key in one channel.
struct AnimChannelTangent {
    bool operator==(const AnimChannelTangent&) const = default;

    float inSlope = 0.0f; ///< Value units per frame.
    float outSlope = 0.0f;
    float inWeight = kDefaultTangentWeight; ///< Handle length as a fraction of the segment's duration.
    float outWeight = kDefaultTangentWeight;
};

struct AnimCurveKeyMeta {
    bool operator==(const AnimCurveKeyMeta&) const = default;

    AnimTangentMode inMode = AnimTangentMode::Linear;
    AnimTangentMode outMode = AnimTangentMode::Linear;
    bool broken = false;                                   ///< The two sides are edited independently.
    AnimEasePreset segmentPreset = AnimEasePreset::Linear; ///< Of the segment that starts at this key.
};

inline constexpr int kMaxAnimChannels = 2;

template <class T>
struct AnimKeyFrame {
    T value{};
    AnimCurveKeyMeta meta{};
    std::array<AnimChannelTangent, kMaxAnimChannels> tangents{};
    /// The key's time on the clip's material. Stored and used only while the property's key times are scalable.
    std::int64_t clipTimeMs = 0;
};
