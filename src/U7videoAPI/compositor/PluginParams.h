#pragma once

#include "plugins/ParamDef.h"

#include <QPointF>

#include <string_view>
#include <vector>

class IU7RenderDevice;

/// The user's parameters of a plug-in on their way to its program.
namespace u7_vout_detail {

/// Hands each parameter to the uniform of its shader name in the program in use.
void SetDynamicParameterUniform(IU7RenderDevice& device, const std::vector<ParamDef>& params);

/// The first parameter of that name and kind, or the fallback.
float NumberParam(const std::vector<ParamDef>& params, std::string_view name, float fallback);
QPointF PointParam(const std::vector<ParamDef>& params, std::string_view name, QPointF fallback);

} // namespace u7_vout_detail
