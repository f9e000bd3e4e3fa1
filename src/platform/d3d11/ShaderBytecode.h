#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace d3d11_detail {

enum class ShaderStage : std::uint32_t { Vertex = 0, Pixel = 1, Compute = 2 };

/// How the OpenGL names of a compiled shader stand for the registers of the HLSL it came from.
/// Uniform blocks take binding (stage's base + b register); storage buffers t registers as bindings 0-15 and u
/// registers from kUavBindingBase; each texture and sampler pair that the code samples with is one texture unit.
constexpr std::uint32_t kVertexUniformBase = 0;
constexpr std::uint32_t kPixelUniformBase = 14;
constexpr std::uint32_t kUavBindingBase = 16;
constexpr std::uint32_t kPixelUnitBase = 0;
constexpr std::uint32_t kVertexUnitBase = 24;

enum class SamplerShape : std::uint32_t { Flat = 2, Volume = 3 };

struct TextureUnit {
    std::uint32_t unit = 0;
    std::uint32_t textureRegister = 0;
    /// -1 for a texture read without a sampler (Load, GetDimensions).
    std::int32_t samplerRegister = -1;
    SamplerShape shape = SamplerShape::Flat;
};

enum class ConstantKind : std::uint32_t { Float = 0, Int = 1, UInt = 2, Bool = 3 };

/// One member of a constant buffer where HLSL packs it: a scalar, vector or matrix, or an array of them.
struct ConstantMember {
    std::string name;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    ConstantKind kind = ConstantKind::Float;
    /// Components of a vector; of each column of a matrix.
    std::uint32_t rows = 1;
    std::uint32_t columns = 1;
    /// 0 for a member that is not an array.
    std::uint32_t elements = 0;
};

struct ConstantBlock {
    std::string name;
    std::uint32_t bRegister = 0;
    std::uint32_t size = 0;
    std::vector<ConstantMember> members;
};

struct VertexInput {
    std::string semantic;
    std::uint32_t semanticIndex = 0;
    std::uint32_t location = 0;
};

/// What D3DCompile hands out as byte code: GLSL with its registers already turned into OpenGL bindings.
struct ShaderBytecode {
    ShaderStage stage = ShaderStage::Pixel;
    std::string glsl;
    std::vector<TextureUnit> units;
    std::vector<VertexInput> inputs;
    std::vector<ConstantBlock> blocks;

    std::vector<std::uint8_t> Serialize() const;
    /// Nothing for bytes that are not byte code of this layer.
    static std::optional<ShaderBytecode> Parse(const void* bytes, std::size_t length);
};

/// Where a varying of this semantic lives, the same in every stage: varyings are matched by semantic.
std::uint32_t VaryingLocation(const std::string& semantic, std::uint32_t index);

} // namespace d3d11_detail
