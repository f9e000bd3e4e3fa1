#pragma once

#include "clipmodel/ParamSpec.h"

#include <QtGlobal>

#include <span>

/// The declared row of a filter clip's one parameter that its page edits (see ParamSpec), shown as a percentage.
namespace FilterParam {

inline constexpr const char* kIntensityKey = "intensity";

/// A built-in filter stores a fraction.
inline constexpr ParamSpec kBuiltInIntensity{
    .key = kIntensityKey, .caption = QT_TR_NOOP("强度"), .range = {0, 100, 1}, .scale = 100};
/// A colour table stores the percentage.
inline constexpr ParamSpec kTableIntensity{.key = kIntensityKey, .caption = QT_TR_NOOP("强度"), .range = {0, 100, 1}};

} // namespace FilterParam
