#pragma once

#include <array>
#include <cstddef>

/// The beauty parameters, in the order of their property ids.
enum class BeautyParam : std::size_t {
    Smooth,
    Whiten,
    Sharpen,
    Nasolabial,
    Pouch,
    Teeth,
    SlimFace,
    FaceWidth,
    Chin,
    Forehead,
    EyeSize,
    EyeBright,
    EyeDistance,
    EyeOpenCorner,
    EyeHeight,
    EyeTilt,
    NoseSlim,
    NoseBridge,
    NoseRoot,
    NoseWidth,
    NoseHeight,
    MouthSmile,
    MouthSize,
    LipThickness,
    MouthHeight,
    BrowTilt,
    BrowDistance,
    BrowHeight,
    BrowLength,
    BrowWidth,
    BrowPeak,
    BodySlim,
    LongLeg,
    SmallHead,
};

enum class BeautyGroup { Color, Shape, Body };

/// Every parameter runs from 0 to 100. One that is neutral at 50 acts in both directions.
struct BeautyParamInfo {
    const char* key;
    int neutral;
    BeautyGroup group;
};

/// Indexed by `BeautyParam`.
inline constexpr auto kBeautyParams = std::to_array<BeautyParamInfo>({
    {"beauty_smooth", 0, BeautyGroup::Color},         {"beauty_whiten", 0, BeautyGroup::Color},
    {"beauty_sharpen", 0, BeautyGroup::Color},        {"beauty_nasolabial", 0, BeautyGroup::Color},
    {"beauty_pouch", 0, BeautyGroup::Color},          {"beauty_teeth", 0, BeautyGroup::Color},
    {"beauty_slim_face", 50, BeautyGroup::Shape},     {"beauty_face_width", 50, BeautyGroup::Shape},
    {"beauty_chin", 0, BeautyGroup::Shape},           {"beauty_forehead", 0, BeautyGroup::Shape},
    {"beauty_eye_size", 0, BeautyGroup::Shape},       {"beauty_eye_bright", 0, BeautyGroup::Color},
    {"beauty_eye_distance", 50, BeautyGroup::Shape},  {"beauty_eye_open_corner", 0, BeautyGroup::Shape},
    {"beauty_eye_height", 50, BeautyGroup::Shape},    {"beauty_eye_tilt", 50, BeautyGroup::Shape},
    {"beauty_nose_slim", 50, BeautyGroup::Shape},     {"beauty_nose_bridge", 50, BeautyGroup::Shape},
    {"beauty_nose_root", 50, BeautyGroup::Shape},     {"beauty_nose_width", 50, BeautyGroup::Shape},
    {"beauty_nose_height", 50, BeautyGroup::Shape},   {"beauty_mouth_smile", 50, BeautyGroup::Shape},
    {"beauty_mouth_size", 50, BeautyGroup::Shape},    {"beauty_lip_thickness", 50, BeautyGroup::Shape},
    {"beauty_mouth_height", 50, BeautyGroup::Shape},  {"beauty_brow_tilt", 50, BeautyGroup::Shape},
    {"beauty_brow_distance", 50, BeautyGroup::Shape}, {"beauty_brow_height", 50, BeautyGroup::Shape},
    {"beauty_brow_length", 50, BeautyGroup::Shape},   {"beauty_brow_width", 50, BeautyGroup::Shape},
    {"beauty_brow_peak", 50, BeautyGroup::Shape},     {"beauty_body_slim", 0, BeautyGroup::Body},
    {"beauty_long_leg", 0, BeautyGroup::Body},        {"beauty_small_head", 0, BeautyGroup::Body},
});
static_assert(kBeautyParams.size() == static_cast<std::size_t>(BeautyParam::SmallHead) + 1);

/// How far whitening and teeth whitening raise the lightness of a fully covered pixel at their full value, in a share
/// of the whole scale. A value whose raise rounds to no step changes nothing.
inline constexpr float kWhitenLift = 0.2f * 0.28f;
inline constexpr float kTeethLift = 0.4f * 0.35f;

/// A clip's beauty settings at one frame, and which stages of the retouch they call for.
struct U7BeautyRetouchState {
    /// Both switches off, every value neutral.
    U7BeautyRetouchState();

    int operator[](BeautyParam param) const { return values[static_cast<std::size_t>(param)]; }

    bool NeedColor() const { return faceEnabled && Changes(BeautyGroup::Color); }
    bool NeedDeform() const { return faceEnabled && Changes(BeautyGroup::Shape); }
    bool NeedFace() const { return NeedColor() || NeedDeform(); }
    bool NeedParse() const { return faceEnabled && Acts(BeautyParam::Teeth); }
    bool NeedBody() const { return bodyEnabled && Changes(BeautyGroup::Body); }
    bool ShouldApply() const { return NeedFace() || NeedBody(); }

    bool faceEnabled = false;
    bool bodyEnabled = false;
    std::array<int, kBeautyParams.size()> values;

    /// Whether the value changes any pixel: it is off its neutral value and, for the whitenings, lifts by a step.
    bool Acts(BeautyParam param) const;

private:
    bool Changes(BeautyGroup group) const;
};
