/*
 * Passes a plug-in's parameters as uniforms to the program in use, and looks up single values by
 * name and type for callers that need them in C++.
 */
#include "compositor/PluginParams.h"

#include "render/IU7RenderDevice.h"

namespace u7_vout_detail {

void SetDynamicParameterUniform(IU7RenderDevice& device, const std::vector<ParamDef>& params)
{
    for (const ParamDef& param : params) {
        if (param.type == ParamType::ScopedFloat || param.type == ParamType::HiddenInt)
            continue;
        // Four values are read whatever the type, and LayoutOf then cuts the span: a type with two
        // slots sends values 0 and 1.
        const std::array values = {param.Float(0), param.Float(1), param.Float(2), param.Float(3)};
        device.SetUniformValues(param.shaderName, std::span(values).first(LayoutOf(param.type).valueSlots));
    }
}

float NumberParam(const std::vector<ParamDef>& params, std::string_view name, float fallback)
{
    for (const ParamDef& param : params) {
        // A parameter of the same name but another type is passed over and the search goes on.
        if (param.name == name && (param.type == ParamType::Float || param.type == ParamType::FloatSlider))
            return param.Float();
    }
    return fallback;
}

QPointF PointParam(const std::vector<ParamDef>& params, std::string_view name, QPointF fallback)
{
    for (const ParamDef& param : params) {
        if (param.name == name && param.type == ParamType::Point)
            return {param.Float(0), param.Float(1)};
    }
    return fallback;
}

} // namespace u7_vout_detail
