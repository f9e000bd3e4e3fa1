/*
 * Maps the members of each draw-parameter record to the uniform names that shader programs read,
 * one constant table per record type. SetDrawParamUniforms picks a table through the
 * DrawParamUniforms overload for its record, walks it in order, skips entries of the other backend
 * and calls the function each remaining entry holds. That function returns a view either of the
 * record itself or of the one scratch buffer shared by the whole walk, so the values of one entry
 * must be used up before the next entry is evaluated.
 */
#include "render/DrawParamUniforms.h"

#include <algorithm>
#include <type_traits>

namespace {

// Tells Field whether a member can be viewed in place. A single float, a number of another type
// and a nested array all stay false and go through the scratch room.
template <typename Value>
constexpr bool kIsFloatArray = false;
template <std::size_t Size>
constexpr bool kIsFloatArray<std::array<float, Size>> = true;

// Declared without a body because it is used only inside decltype, to deduce the record type from
// a pointer to member.
template <typename Record, typename Value>
Record RecordOf(Value Record::*);
// Lets a table entry name just the member, as in Field<&Image::offset>. The member must be
// declared in the record itself: for an inherited one the deduced type is the base, and the
// function would no longer match the entry's signature.
template <auto Member>
using RecordOfMember = decltype(RecordOf(Member));

/// The values of a member: floats as they are stored, any other number converted, nested arrays one after the other.
template <typename Value>
std::size_t Flatten(const Value& value, float* out)
{
    // The branch is chosen at compile time because a plain number cannot be iterated and an array
    // cannot be cast. A bool becomes 0.0 or 1.0. An enum is not arithmetic, so such a member would
    // not compile here.
    if constexpr (std::is_arithmetic_v<Value>) {
        *out = static_cast<float>(value);
        return 1;
    } else {
        // Each element is written just past the floats already stored. For an array of triples,
        // the first fills out[0] to out[2] and returns 3, so the second starts at out[3].
        std::size_t count = 0;
        for (const auto& element : value)
            count += Flatten(element, out + count);
        return count;
    }
}

// Has the signature a table entry's values pointer expects, so one instance per member serves as
// its reader.
template <auto Member>
std::span<const float> Field(const RecordOfMember<Member>& record, UniformScratch& scratch)
{
    const auto& value = record.*Member;
    using Value = std::remove_cvref_t<decltype(value)>;
    if constexpr (kIsFloatArray<Value>) {
        // No copy is made: the span points into the record, which must outlive its use.
        return value;
    } else {
        // Compared in bytes at compile time, so an array of four-byte numbers longer than the
        // scratch room fails to build instead of being written past its end.
        static_assert(sizeof(Value) <= sizeof(UniformScratch));
        return {scratch.data(), Flatten(value, scratch.data())};
    }
}

/// A sampler uniform's texture unit.
template <typename Record, int Unit>
std::span<const float> TextureUnit(const Record&, UniformScratch& scratch)
{
    // The unit number travels as a float like the other values, so samplers are set through the
    // same device call.
    scratch[0] = Unit;
    return {scratch.data(), 1};
}

// Copies the list because its backing array ends with the calling expression, while the scratch
// room belongs to the caller. The list must not be longer than the scratch room.
std::span<const float> Values(UniformScratch& scratch, std::initializer_list<float> values)
{
    std::ranges::copy(values, scratch.begin());
    return {scratch.data(), values.size()};
}

using Image = U7ImageDrawParams;
// One member may feed several names: progress is also sent as mosaicProgress, and aux goes out
// whole as a colour as well as in parts further down. What aux means therefore depends on which of
// these names the program in use reads.
constexpr DrawParamUniform<Image> kImageUniforms[] = {
    {"texture1", UniformBackends::OpenGL, TextureUnit<Image, 0>},
    {"glyphTex", UniformBackends::OpenGL, TextureUnit<Image, 1>},
    {"glyphLayerTex", UniformBackends::OpenGL, TextureUnit<Image, 2>},
    {"maskScreen", UniformBackends::OpenGL, TextureUnit<Image, IU7RenderDevice::kScreenMaskUnit>},
    {"offset", UniformBackends::Both, Field<&Image::offset>},
    {"scalar", UniformBackends::Both, Field<&Image::scalar>},
    {"scale", UniformBackends::Both, Field<&Image::scale>},
    {"rotation", UniformBackends::Both, Field<&Image::rotation>},
    {"vf", UniformBackends::Both, Field<&Image::vf>},
    {"f", UniformBackends::Both, Field<&Image::f>},
    {"mirror", UniformBackends::Both, Field<&Image::mirror>},
    {"useMask", UniformBackends::Both, Field<&Image::useMask>},
    {"feather", UniformBackends::Both, Field<&Image::feather>},
    {"invert", UniformBackends::Both, Field<&Image::invert>},
    {"progress", UniformBackends::Both, Field<&Image::progress>},
    {"mosaicProgress", UniformBackends::Both, Field<&Image::progress>},
    {"clipAnimMode", UniformBackends::Both, Field<&Image::clipAnimMode>},
    {"useTexture", UniformBackends::D3D11, Field<&Image::useTexture>},
    {"uUseTexture", UniformBackends::Both, Field<&Image::useTexture>},
    {"overlayColor", UniformBackends::D3D11, Field<&Image::aux>},
    {"uColor", UniformBackends::Both, Field<&Image::aux>},
    // Animations read the auxiliary values as the aspect ratio (or the text layer), the size and the glyph count.
    {"ratio", UniformBackends::Both,
     [](const Image& image, UniformScratch& scratch) {
         // A ratio of zero or below falls back to 1, so aux[0] = 0 gives ratio 1.0, while
         // textLayerCode still receives the plain 0.
         return Values(scratch, {image.aux[0] > 0 ? image.aux[0] : 1.0f});
     }},
    {"textLayerCode", UniformBackends::Both,
     [](const Image& image, UniformScratch& scratch) { return Values(scratch, {image.aux[0]}); }},
    {"iResolution", UniformBackends::Both,
     [](const Image& image, UniformScratch& scratch) {
         return Values(scratch, {image.aux[1], image.aux[2]});
     }},
    {"glyphCount", UniformBackends::Both,
     [](const Image& image, UniformScratch& scratch) { return Values(scratch, {image.aux[3]}); }},
};

using Blend = U7BlendDrawParams;
// Direct3D 11 receives the mode and the transparency under both of their names, OpenGL only under
// the prefixed ones.
constexpr DrawParamUniform<Blend> kBlendUniforms[] = {
    {"texture1", UniformBackends::OpenGL, TextureUnit<Blend, 0>},
    {"texture2", UniformBackends::OpenGL, TextureUnit<Blend, 1>},
    {"f", UniformBackends::Both, Field<&Blend::f>},
    {"mode", UniformBackends::D3D11, Field<&Blend::mode>},
    {"video_blend_mode", UniformBackends::Both, Field<&Blend::mode>},
    {"transparent", UniformBackends::D3D11, Field<&Blend::transparent>},
    {"video_blend_transparent", UniformBackends::Both, Field<&Blend::transparent>},
};

using Filter = U7FilterDrawParams;
// The resolution is sent to both backends as one pair, and to Direct3D 11 also as two single
// values.
constexpr DrawParamUniform<Filter> kFilterUniforms[] = {
    {"texture1", UniformBackends::OpenGL, TextureUnit<Filter, 0>},
    {"f", UniformBackends::Both, Field<&Filter::f>},
    {"intensity", UniformBackends::Both, Field<&Filter::intensity>},
    {"time", UniformBackends::D3D11, Field<&Filter::time>},
    {"Time", UniformBackends::Both, Field<&Filter::time>},
    {"resolutionX", UniformBackends::D3D11, Field<&Filter::resolutionX>},
    {"resolutionY", UniformBackends::D3D11, Field<&Filter::resolutionY>},
    {"iResolution", UniformBackends::Both,
     [](const Filter& filter, UniformScratch& scratch) {
         return Values(scratch, {filter.resolutionX, filter.resolutionY});
     }},
};

using Transition = U7TransitionDrawParams;
constexpr DrawParamUniform<Transition> kTransitionUniforms[] = {
    {"texture1", UniformBackends::OpenGL, TextureUnit<Transition, 0>},
    {"texture2", UniformBackends::OpenGL, TextureUnit<Transition, 1>},
    {"texture3", UniformBackends::OpenGL, TextureUnit<Transition, 2>},
    {"f", UniformBackends::Both, Field<&Transition::f>},
    {"progress", UniformBackends::Both, Field<&Transition::progress>},
    {"ratio", UniformBackends::Both, Field<&Transition::ratio>},
};

using Yuv = U7YuvDrawParams;
// The plane units come from the device interface's constants, so the samplers follow any change
// made there.
constexpr DrawParamUniform<Yuv> kYuvUniforms[] = {
    {"y_channel", UniformBackends::OpenGL, TextureUnit<Yuv, IU7RenderDevice::kYuvPlaneUnits[0]>},
    {"uv_channels", UniformBackends::OpenGL, TextureUnit<Yuv, IU7RenderDevice::kYuvPlaneUnits[1]>},
    {"bits_per_pixel", UniformBackends::Both, Field<&Yuv::bitsPerPixel>},
    {"full_range", UniformBackends::Both, Field<&Yuv::fullRange>},
    {"yuv_crv", UniformBackends::Both, Field<&Yuv::crv>},
    {"yuv_cbu", UniformBackends::Both, Field<&Yuv::cbu>},
    {"yuv_cgu", UniformBackends::Both, Field<&Yuv::cgu>},
    {"yuv_cgv", UniformBackends::Both, Field<&Yuv::cgv>},
};

// The OpenGL video program reads the curves from its uniform block, which its device fills apart.
using Adjust = U7VideoAdjustDrawParams;
// The only table without sampler entries. On OpenGL the walk passes over the curve entries at its
// end, including the enabled flag.
constexpr DrawParamUniform<Adjust> kVideoAdjustUniforms[] = {
    {"temperature", UniformBackends::Both, Field<&Adjust::temperature>},
    {"tint", UniformBackends::Both, Field<&Adjust::tint>},
    {"saturation", UniformBackends::Both, Field<&Adjust::saturation>},
    {"light", UniformBackends::Both, Field<&Adjust::light>},
    {"contrast", UniformBackends::Both, Field<&Adjust::contrast>},
    {"highLight", UniformBackends::Both, Field<&Adjust::highLight>},
    {"shadow", UniformBackends::Both, Field<&Adjust::shadow>},
    {"white", UniformBackends::Both, Field<&Adjust::white>},
    {"black", UniformBackends::Both, Field<&Adjust::black>},
    {"filterColor", UniformBackends::Both, Field<&Adjust::filterColor>},
    {"filterColorIntensity", UniformBackends::Both, Field<&Adjust::filterColorIntensity>},
    {"filterColorTransparent", UniformBackends::Both, Field<&Adjust::filterColorTransparent>},
    {"adjust_hsl_enabled", UniformBackends::Both, Field<&Adjust::hslEnabled>},
    // The triples one after the other: each element of the programs' arrays takes as many as it has components.
    {"adjust_hsl_param", UniformBackends::Both, Field<&Adjust::hslParam>},
    {"adjust_wheel_enabled", UniformBackends::Both, Field<&Adjust::wheelEnabled>},
    {"adjust_wheel_shadow", UniformBackends::Both, Field<&Adjust::wheelShadow>},
    {"adjust_wheel_mid", UniformBackends::Both, Field<&Adjust::wheelMid>},
    {"adjust_wheel_high", UniformBackends::Both, Field<&Adjust::wheelHigh>},
    {"adjust_curve_enabled", UniformBackends::D3D11, Field<&Adjust::curveEnabled>},
    {"adjust_curve_luma", UniformBackends::D3D11, Field<&Adjust::curveLuma>},
    {"adjust_curve_r", UniformBackends::D3D11, Field<&Adjust::curveR>},
    {"adjust_curve_g", UniformBackends::D3D11, Field<&Adjust::curveG>},
    {"adjust_curve_b", UniformBackends::D3D11, Field<&Adjust::curveB>},
};

} // namespace

// The argument only selects the overload and is never read. The returned span stays valid for the
// whole run, as the tables have static storage.
std::span<const DrawParamUniform<U7ImageDrawParams>> DrawParamUniforms(const U7ImageDrawParams&)
{
    return kImageUniforms;
}

std::span<const DrawParamUniform<U7BlendDrawParams>> DrawParamUniforms(const U7BlendDrawParams&)
{
    return kBlendUniforms;
}

std::span<const DrawParamUniform<U7FilterDrawParams>> DrawParamUniforms(const U7FilterDrawParams&)
{
    return kFilterUniforms;
}

std::span<const DrawParamUniform<U7TransitionDrawParams>> DrawParamUniforms(const U7TransitionDrawParams&)
{
    return kTransitionUniforms;
}

std::span<const DrawParamUniform<U7YuvDrawParams>> DrawParamUniforms(const U7YuvDrawParams&)
{
    return kYuvUniforms;
}

std::span<const DrawParamUniform<U7VideoAdjustDrawParams>> DrawParamUniforms(const U7VideoAdjustDrawParams&)
{
    return kVideoAdjustUniforms;
}
