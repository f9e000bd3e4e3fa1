#pragma once

#include "clipmodel/ParamSpec.h"

#include <QtGlobal>

/// The declared row of a transition's length, which its page edits (see ParamSpec): stored in milliseconds, shown in
/// seconds.
namespace TransitionParam {

inline constexpr ParamSpec kLength{
    .key = "timeLen", .caption = QT_TR_NOOP("时长"), .range = {0.1, 10, 2}, .scale = 0.001};

} // namespace TransitionParam
