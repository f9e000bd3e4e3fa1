#include "render/U7D3D11BuiltinPrograms.h"

#include "render/D3D11Shaders.h"

#include <map>

namespace {

namespace src = u7_d3d11_shaders;

U7VideoFeatures WithYuv(U7VideoFeatures features)
{
    features.yuv = true;
    return features;
}

} // namespace

using enum U7BuiltinProgram;

const char* U7D3D11TwinHlsl(U7BuiltinProgram program)
{
    static const std::map<U7BuiltinProgram, const char*> kTwins = {
        {Image, src::kImagePS},
        {Video, src::kVideoPS},
        {MaterialLostOverlay, src::kMaterialLostPS},
        {Blur, src::kGaussBlurPS},
        {Blend, src::kBlendPS},
        {Mask, src::kMaskPS},
        {EffectMaskMix, src::kEffectMaskMixPS},
        {Lut, src::kLutPS},
        {Lut3D, src::kLut3DPS},
        {LutStrip2D, src::kLutStrip2DPS},
        {LutSkinBg, src::kLutSkinBgPS},
        {BlackWhite, src::kBlackWhitePS},
        {Nostalgia, src::kNostalgiaPS},
        {YellowTone, src::kYellowTonePS},
        {TransitionFade, src::kTransitionFadePS},
        {TransitionHMove, src::kTransitionHMovePS},
        {TransitionVMove, src::kTransitionVMovePS},
        {TransitionDiagonal, src::kTransitionDiagonalPS},
        {TransitionDiagonal2, src::kTransitionDiagonal2PS},
        {TransitionHLouver, src::kTransitionHLouverPS},
        {TransitionVLouver, src::kTransitionVLouverPS},
        {TransitionIRound, src::kTransitionIRoundPS},
        {TransitionORound, src::kTransitionORoundPS},
        {BloomBright, src::kBloomBrightPS},
        {BloomComposite, src::kBloomCompositePS},
        {SoftenDirectional, src::kSoftenDirectionalPS},
        {SoftenComposite, src::kSoftenCompositePS},
    };
    const auto found = kTwins.find(program);
    return found != kTwins.end() ? found->second : nullptr;
}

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
    for (const U7D3D11BuiltinRow& row : U7D3D11BuiltinRows())
        compilations.push_back({U7D3D11TwinHlsl(row.program), row.name, "ps_5_0", {}, kU7D3D11BuiltinFlags});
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
