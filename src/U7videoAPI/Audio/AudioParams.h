#pragma once

#include "clipmodel/ParamSpec.h"

#include <QtGlobal>

#include <span>

/// The specs of the sound's parameters that the sound pages edit, of sound clips and of videos alike (see ParamSpec).
namespace AudioParam {

/// The volume's keyframed property of a sound clip (U7AudioClip::kVolumeId) and of a video (VisualPropertyId::Volume,
/// which this folder cannot see).
inline constexpr int kSoundVolumeId = 4;
inline constexpr int kVideoVolumeId = 57;
/// Tenths, from a tenth to five times the sound's own.
inline constexpr NumberRange kVolumeRange{0.1, 5, 1};

inline constexpr ParamSpec kSoundVolume{.id = kSoundVolumeId, .caption = QT_TR_NOOP("音量"), .range = kVolumeRange};
inline constexpr ParamSpec kVideoVolume{.id = kVideoVolumeId, .caption = QT_TR_NOOP("音量"), .range = kVolumeRange};
/// Seconds, kept to tenths.
inline constexpr ParamSpec kFadeIn{.key = "fade_in", .caption = QT_TR_NOOP("淡入时长"), .range = {0, 10, 1}};
inline constexpr ParamSpec kFadeOut{.key = "fade_out", .caption = QT_TR_NOOP("淡出时长"), .range = {0, 10, 1}};

/// What the commands hold a sound clip's edits to (a video's are in VisualParam).
std::span<const ParamSpec* const> SoundSpecs();

} // namespace AudioParam
