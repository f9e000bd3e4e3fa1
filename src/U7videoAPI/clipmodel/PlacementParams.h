#pragma once

#include "clipmodel/ParamSpec.h"
#include "clipmodel/U7ImageInterface.h"
#include "clipmodel/U7TrackClip.h"

#include <QtGlobal>

#include <span>

/// The declared rows of the placement of a clip's picture (see U7TrackClip's keyframed position, rotation and scales,
/// and U7ImageInterface's ratio lock), as the pages of video, sticker and other picture clips show them. The text page
/// has rows of its own captions over the same ranges (see TextParam).
namespace PlacementParam {

using Kind = ParamSpec::Kind;

inline constexpr double kPercent = 100;
/// A scale factor in percent, within the bounds that a clip keeps (U7TrackClip::kMinScale and kMaxScale). Its slider
/// stands at 100 while the selected clips disagree.
inline constexpr NumberRange kScale{.minimum = 1, .maximum = 500, .mixedAt = kPercent};
/// A position in canvas pixels, and a rotation in degrees, have no bounds.
inline constexpr NumberRange kWhole = NumberRange::Unbounded(0);

inline constexpr ParamSpec kPositionX{.id = U7TrackClip::kPositionId, .caption = QT_TR_NOOP("位置"), .range = kWhole};
inline constexpr ParamSpec kPositionY{.id = U7TrackClip::kPositionId, .channel = 1, .range = kWhole};
inline constexpr ParamSpec kRotation{.id = U7TrackClip::kRotationId, .caption = QT_TR_NOOP("旋转"), .range = kWhole};
inline constexpr ParamSpec kScaleWidth{
    .id = U7TrackClip::kScaleXId, .caption = QT_TR_NOOP("缩放宽度"), .range = kScale, .scale = kPercent};
inline constexpr ParamSpec kScaleHeight{
    .id = U7TrackClip::kScaleYId, .caption = QT_TR_NOOP("缩放高度"), .range = kScale, .scale = kPercent};
inline constexpr ParamSpec kSameRatio{
    .key = U7ImageInterface::kScaleSameRatioKey, .caption = QT_TR_NOOP("等比缩放"), .kind = Kind::Switch};

/// Every row above: what the commands hold the placement of a clip to, unless its kind declares its own.
std::span<const ParamSpec* const> Specs();

} // namespace PlacementParam
