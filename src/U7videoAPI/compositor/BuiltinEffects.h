#pragma once

#include "compositor/U7ContainerRenderResource.h"

#include <optional>
#include <vector>

class QString;
struct FrameContext;
struct ParamDef;

// The effects that a plug-in's manifest can ask the engine to draw for it. Each leaves the frame as it is and returns
// the work target that holds the result, or nothing when the parameters would change nothing.

/// The bright parts of the frame, blurred and added back.
std::optional<U7ContainerRenderResource::Slot> TryDrawBuiltinBloom(const FrameContext& frame,
                                                                   const std::vector<ParamDef>& params);

/// `kind` is "even", "oval", "band", "streak", "burst" or "whirl".
std::optional<U7ContainerRenderResource::Slot> TryDrawBuiltinSoftBlur(const FrameContext& frame, const QString& kind,
                                                                      const std::vector<ParamDef>& params);
