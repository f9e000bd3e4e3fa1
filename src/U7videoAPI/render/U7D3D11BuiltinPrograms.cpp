/*
 * Lists the compilations of the built-in shaders, each with its source, name, target, defines and
 * flags. The clip program appears many times with the same source, and only its defines tell the
 * variants apart.
 */
#include "render/U7D3D11BuiltinPrograms.h"

namespace {

U7VideoFeatures WithYuv(U7VideoFeatures features)
{
    features.yuv = true;
    return features;
}

} // namespace

using enum U7BuiltinProgram;

// The defines follow the order of kVideoFeatureMacros, so equal features always give an equal
// list.
std::vector<const char*> U7D3D11VideoDefines(U7VideoFeatures features)
{
    std::vector<const char*> defines;
    for (const auto& [feature, define] : kVideoFeatureMacros) {
        if (features.*feature)
            defines.push_back(define);
    }
    return defines;
}

// Variants that differ in anything but YUV share a name, so the name does not identify one.
const char* U7D3D11VideoVariantName(U7VideoFeatures features)
{
    return features.yuv ? "VideoYuvPS" : "VideoVariantPS";
}

// With 26 rows the list has 4 + 26 + 8 = 38 entries.
std::vector<U7D3D11BuiltinCompilation> U7D3D11BuiltinCompilations()
{
    std::vector<U7D3D11BuiltinCompilation> compilations = {
        {U7D3D11BuiltinVertexHlsl(), "ImageVS", "vs_5_0", {}, kU7D3D11BuiltinFlags},
        {U7D3D11BuiltinHlsl(Image), "ImagePS", "ps_5_0", {}, kU7D3D11BuiltinFlags},
        {U7D3D11BuiltinHlsl(Video), "VideoPS", "ps_5_0", U7D3D11VideoDefines(kEveryVideoAdjustment),
         kU7D3D11BuiltinFlags},
        {U7D3D11BuiltinHlsl(Video), "Nv12PS", "ps_5_0", U7D3D11VideoDefines(WithYuv(kEveryVideoAdjustment)),
         kU7D3D11BuiltinFlags},
    };
    for (const U7D3D11BuiltinRow& row : U7D3D11BuiltinRows())
        compilations.push_back({U7D3D11BuiltinHlsl(row.program), row.name, "ps_5_0", {}, kU7D3D11BuiltinFlags});
    constexpr U7VideoFeatures kUnadjusted[] = {
        {}, {.yuv = true}, {.yuv = true, .lumaPixelForPixel = true}, {.yuv = true, .chromaPixelForPixel = true}};
    // The loop variable is a copy, so the mask can be switched on it. Four feature sets, each
    // without and with the mask, make eight variants.
    for (U7VideoFeatures features : kUnadjusted) {
        for (const bool masked : {false, true}) {
            features.screenMask = masked;
            compilations.push_back({U7D3D11BuiltinHlsl(Video), U7D3D11VideoVariantName(features), "ps_5_0",
                                    U7D3D11VideoDefines(features), kU7D3D11BuiltinFlags});
        }
    }
    return compilations;
}
