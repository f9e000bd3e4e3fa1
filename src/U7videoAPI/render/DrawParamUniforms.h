#pragma once

#include "render/IU7RenderDevice.h"
#include "render/U7GpuTypes.h"

#include <array>
#include <span>
#include <string_view>

/// Which programs read a uniform. Most names are the same on both backends; OpenGL programs take their texture units
/// as sampler uniforms and the curves from a uniform block, while the Direct3D 11 programs also know a few values by
/// the names their constant buffers give them.
enum class UniformBackends { Both, OpenGL, D3D11 };

/// Room for the values of one uniform that are not stored as floats in the record (the largest: the HSL bands).
using UniformScratch = std::array<float, 3 * U7VideoAdjustDrawParams::kHslBands>;

/// One uniform that a draw-parameter record sets: its name, the backends whose programs read it, and its values,
/// either read from the record or worked out into the scratch room.
template <typename Record>
struct DrawParamUniform {
    std::string_view name;
    UniformBackends backends;
    std::span<const float> (*values)(const Record& record, UniformScratch& scratch);
};

/// The uniforms of each record, in the order they are set. Both render devices hand them to their programs by name.
std::span<const DrawParamUniform<U7ImageDrawParams>> DrawParamUniforms(const U7ImageDrawParams&);
std::span<const DrawParamUniform<U7BlendDrawParams>> DrawParamUniforms(const U7BlendDrawParams&);
std::span<const DrawParamUniform<U7FilterDrawParams>> DrawParamUniforms(const U7FilterDrawParams&);
std::span<const DrawParamUniform<U7TransitionDrawParams>> DrawParamUniforms(const U7TransitionDrawParams&);
std::span<const DrawParamUniform<U7YuvDrawParams>> DrawParamUniforms(const U7YuvDrawParams&);
std::span<const DrawParamUniform<U7VideoAdjustDrawParams>> DrawParamUniforms(const U7VideoAdjustDrawParams&);

/// Hands every uniform of `record` that the programs of the device's backend read to the program in use.
template <typename Record>
void SetDrawParamUniforms(IU7RenderDevice& device, const Record& record)
{
    const auto own = device.GetBackend() == U7RenderBackend::OpenGL ? UniformBackends::OpenGL : UniformBackends::D3D11;
    UniformScratch scratch{};
    for (const DrawParamUniform<Record>& uniform : DrawParamUniforms(record)) {
        if (uniform.backends == UniformBackends::Both || uniform.backends == own)
            device.SetUniformValues(uniform.name, uniform.values(record, scratch));
    }
}
