#include "render/U7D3D11BuiltinPrograms.h"

#include "render/D3D11Shaders.h"

namespace {

namespace src = u7_d3d11_shaders;

U7VideoFeatures WithYuv(U7VideoFeatures features)
{
    features.yuv = true;
    return features;
}

} // namespace

using enum U7BuiltinProgram;

// The clip programs come first, as their variants, then these.
const std::vector<U7D3D11BuiltinRow> kU7D3D11BuiltinRows = {
    {MaterialLostOverlay, &src::kMaterialLostPS, "MaterialLostPS"},
    {Blur, &src::kGaussBlurPS, "GaussBlurPS"},
    {Blend, &src::kBlendPS, "BlendPS"},
    {Mask, &src::kMaskPS, "MaskPS"},
    {EffectMaskMix, &src::kEffectMaskMixPS, "EffectMaskMixPS"},
    {Lut, &src::kLutPS, "LutPS"},
    {Lut3D, &src::kLut3DPS, "Lut3DPS"},
    {LutStrip2D, &src::kLutStrip2DPS, "LutStrip2DPS"},
    {LutSkinBg, &src::kLutSkinBgPS, "LutSkinBgPS"},
    {BlackWhite, &src::kBlackWhitePS, "BlackWhitePS"},
    {Nostalgia, &src::kNostalgiaPS, "NostalgiaPS"},
    {YellowTone, &src::kYellowTonePS, "YellowTonePS"},
    {TransitionFade, &src::kTransitionFadePS, "TransitionFadePS"},
    {TransitionHMove, &src::kTransitionHMovePS, "TransitionHMovePS"},
    {TransitionVMove, &src::kTransitionVMovePS, "TransitionVMovePS"},
    {TransitionDiagonal, &src::kTransitionDiagonalPS, "TransitionDiagonalPS"},
    {TransitionDiagonal2, &src::kTransitionDiagonal2PS, "TransitionDiagonal2PS"},
    {TransitionHLouver, &src::kTransitionHLouverPS, "TransitionHLouverPS"},
    {TransitionVLouver, &src::kTransitionVLouverPS, "TransitionVLouverPS"},
    {TransitionIRound, &src::kTransitionIRoundPS, "TransitionIRoundPS"},
    {TransitionORound, &src::kTransitionORoundPS, "TransitionORoundPS"},
    {BloomBright, &src::kBloomBrightPS, "BloomBrightPS"},
    {BloomComposite, &src::kBloomCompositePS, "BloomCompositePS"},
    {SoftenDirectional, &src::kSoftenDirectionalPS, "SoftenDirectionalPS"},
    {SoftenComposite, &src::kSoftenCompositePS, "SoftenCompositePS"},
};

std::vector<const char*> U7D3D11VideoDefines(U7VideoFeatures features)
{
    std::vector<const char*> defines;
    for (const auto& [feature, define] : kVideoFeatureMacros) {
        if (features.*feature)
            defines.push_back(define);
    }
    return defines;
}

const char* U7D3D11VideoVariantName(U7VideoFeatures features)
{
    return features.yuv ? "VideoYuvPS" : "VideoVariantPS";
}

std::vector<U7D3D11BuiltinCompilation> U7D3D11BuiltinCompilations()
{
    std::vector<U7D3D11BuiltinCompilation> compilations = {
        {src::kImageVS, "ImageVS", "vs_5_0", {}, kU7D3D11BuiltinFlags},
        {src::kImagePS, "ImagePS", "ps_5_0", {}, kU7D3D11BuiltinFlags},
        {src::kVideoPS, "VideoPS", "ps_5_0", U7D3D11VideoDefines(kEveryVideoAdjustment), kU7D3D11BuiltinFlags},
        {src::kNv12PS, "Nv12PS", "ps_5_0", U7D3D11VideoDefines(WithYuv(kEveryVideoAdjustment)), kU7D3D11BuiltinFlags},
    };
    for (const U7D3D11BuiltinRow& row : kU7D3D11BuiltinRows)
        compilations.push_back({*row.source, row.name, "ps_5_0", {}, kU7D3D11BuiltinFlags});
    constexpr U7VideoFeatures kUnadjusted[] = {
        {}, {.yuv = true}, {.yuv = true, .lumaPixelForPixel = true}, {.yuv = true, .chromaPixelForPixel = true}};
    for (U7VideoFeatures features : kUnadjusted) {
        for (const bool masked : {false, true}) {
            features.screenMask = masked;
            compilations.push_back({features.yuv ? src::kNv12PS : src::kVideoPS, U7D3D11VideoVariantName(features),
                                    "ps_5_0", U7D3D11VideoDefines(features), kU7D3D11BuiltinFlags});
        }
    }
    return compilations;
}
