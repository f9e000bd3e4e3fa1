/*
 * Adapts draw parameters meant for an upright RGBA picture to the clip's real textures, then draws
 * it in one pass. DrawPicture picks the program stages from the unturned parameters and hands
 * BeginPass the result of Oriented; the YUV and adjustment records follow once the pass has begun.
 */
#include "compositor/ClipPicture.h"

#include "compositor/DrawParams.h"
#include "compositor/FrameContext.h"

#include <utility>

U7ImageDrawParams Oriented(U7ImageDrawParams params, const ClipPicture& picture)
{
    // The quad is turned instead of the pixels. Drawn upside down, a picture turns the other way.
    const int quarterTurns = (params.f ? picture.rotation : 360 - picture.rotation) / 90 % 4;
    U7Matrix4& matrix = params.rotation;
    for (int turn = 0; turn < quarterTurns; ++turn) {
        // The first column becomes the negated second and the second the old first, so the quarter
        // turn acts before any turn already in the matrix.
        for (int row = 0; row < 2; ++row)
            matrix[row] = -std::exchange(matrix[4 + row], matrix[row]);
    }

    if (quarterTurns % 2 == 1 && params.scalar[0] != 0 && params.scalar[1] != 0) {
        // Swaps the quad's half sizes but leaves `scalar`, which also fixes its centre. With
        // scalar (1, 0.5) and scale (1, 1), scale becomes (0.5, 2) and the half sizes go from (1,
        // 0.5) to (0.5, 1).
        const float aspect = params.scalar[0] / params.scalar[1];
        params.scale = {params.scale[1] / aspect, params.scale[0] * aspect};
        // What runs across the screen runs down the texture.
        params.f ^= std::exchange(params.mirror, 0);
    }
    params.f ^= picture.bottomRowFirst;
    return params;
}

void DrawPicture(const FrameContext& frame, const GpuTarget& target, const ClipPicture& picture,
                 const U7ImageDrawParams& params, bool alphaBlend, const PictureLook& look)
{
    U7VideoFeatures features = u7_vout_detail::FeaturesOf(look.adjust);
    // Taken before the picture's own features are added, so plain YUV does not count as an
    // adjustment.
    const bool isAdjusted = features != U7VideoFeatures{};
    features.yuv = picture.yuv.has_value();
    features.lumaPixelForPixel = features.yuv && picture.rotation == 0 && picture.lumaSize == target.Size() &&
                                 u7_vout_detail::FillsTargetExactly(params);
    features.chromaPixelForPixel = features.yuv && !features.lumaPixelForPixel && picture.rotation == 0 &&
                                   u7_vout_detail::LiesOnWholePixels(params, picture.chromaSize, target.Size());
    features.screenMask = params.useMask;
    if (!picture || !frame.BeginPass(target, frame.catalog.GetVideoProgramVariant(features), Oriented(params, picture)))
        return;

    if (picture.yuv)
        frame.device.SetYuvDrawParams(*picture.yuv);
    if (isAdjusted)
        frame.device.SetVideoAdjustDrawParams(look.adjust);
    static_assert(IU7RenderDevice::kYuvPlaneUnits == std::array{0, 1} && IU7RenderDevice::kScreenMaskUnit == 2);
    frame.Draw({picture.texture, picture.chroma, look.screenMask}, alphaBlend);
}
