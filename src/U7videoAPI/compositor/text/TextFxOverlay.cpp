/*
 * Adds a plugin's blur, media layers and glow to a text layer. The constructor evaluates the
 * plugin's package once for the current progress, and the other methods read that state. Blurred
 * works on single layers before they are stacked, while CompositeTextFxOverlay takes the stacked
 * text, adds the media behind and in front, and lets the glow act on the result.
 */
#include "compositor/text/TextFxOverlay.h"

#include "compositor/FrameContext.h"
#include "text/U7TextFxMediaCache.h"
#include "text/anim/U7TextAnimPluginManager.h"

#include <algorithm>

namespace {

constexpr float kSmallestBlur = 0.4f;
constexpr float kInvisibleOpacity = 0.001f;
constexpr float kInvisibleGlow = 0.01f;
/// A weaker glow is dimmed as well as narrowed.
constexpr float kFullyExposedGlow = 20;
constexpr int kBlurIterations = 2;

} // namespace

TextFxOverlay::TextFxOverlay(TextLayerPasses& passes, const U7TextClip::TextAnimFrame& animation) : m_passes(passes)
{
    if (animation.composite)
        m_plugin = U7TextAnimPluginManager::GetInstance()->GetPlugin(animation.id);
    // The state is evaluated only with a plugin at hand. MediaLayer relies on this, as it uses
    // m_plugin without a check.
    if (m_plugin)
        m_eval = EvalTextFx(m_plugin->package, animation.progress);
}

TextLayer TextFxOverlay::Blurred(const TextLayer& layer) const
{
    if (!m_eval.blurEnable || m_eval.blurRadius <= kSmallestBlur)
        return layer;
    // With straight alpha the black of the empty pixels would run into the text.
    const float spread = std::max(m_eval.blurRadius / 4.2f, kSmallestBlur);
    // A radius of 8.4 gives a spread of 2; a radius of 1 would give 0.24 and is raised to 0.4.
    // Straightening comes last because callers go on with straight alpha.
    return m_passes.Straightened(
        m_passes.BlurTextLayerPingPong(m_passes.Run(TextProgram::Premultiply, layer), kBlurIterations, spread));
}

TextLayer TextFxOverlay::CompositeTextFxOverlay(TextLayer text, const QRectF& contentUv) const
{
    // Each layer goes beneath all that is there already, so the first in the list lies right
    // behind the text and the last at the very bottom.
    for (const TextFxLayerEval& state : m_eval.backgroundLayers)
        text = m_passes.Over(MediaLayer(state, contentUv), text);
    for (const TextFxLayerEval& state : m_eval.foregroundLayers)
        text = m_passes.Over(text, MediaLayer(state, contentUv));
    // Runs after the media are in, so they glow along with the text. If the glow cannot be made,
    // the text is returned without it.
    const TextLayer glowing = m_eval.glowEnable && m_eval.glowIntensity > kInvisibleGlow ? WithGlow(text) : nullptr;
    return glowing ? glowing : text;
}

// The result points into the scratch's map and belongs to it. Null means that there is no frame to
// show or that the upload failed.
const TextLayerScratch::TextFxGpuImage* TextFxOverlay::AcquireTextFxMediaTexture(const QString& path,
                                                                                 float progress) const
{
    QImage image;
    int frameIndex = -1;
    if (!U7TextFxMediaCache::Instance().Sample(path, progress, image, frameIndex))
        return nullptr;
    TextLayerScratch::TextFxGpuImage& media = m_passes.Scratch().textFxMediaTextures[path];
    // Uploads only when the frame or its size has changed. The new values are stored after a
    // successful upload, so a failed one is tried again at the next call.
    if (media.frameIndex != frameIndex || media.size != image.size()) {
        if (!media.texture.UpdateRgba(m_passes.Frame().device, image.size(), image.constBits()))
            return nullptr;
        media.frameIndex = frameIndex;
        media.size = image.size();
    }
    return &media;
}

TextLayer TextFxOverlay::MediaLayer(const TextFxLayerEval& state, const QRectF& contentUv) const
{
    if (state.opacity <= kInvisibleOpacity)
        return {};
    const TextFxLayer& layer = m_plugin->package.layers[static_cast<std::size_t>(state.index)];
    const auto* media = AcquireTextFxMediaTexture(m_plugin->folder + u'/' + layer.src, state.progress);
    if (!media)
        return {};

    const QSizeF size = m_passes.Size();
    float width = 0;
    float height = 0;
    TextFxLayerDisplaySize(layer, media->size.width(), media->size.height(),
                           static_cast<float>(size.width() * contentUv.width()), width, height);
    QRectF area(0, 0, width / size.width(), height / size.height());
    // The offsets are shares of the content box, and a positive py moves the media up. With a box
    // from 0.2 to 0.8 across, a px of 0.5 puts the centre at 0.5 + 0.5 * 0.6 = 0.8, on the right
    // edge.
    area.moveCenter(contentUv.center() + QPointF(layer.px * contentUv.width(), -layer.py * contentUv.height()));
    return m_passes.Run(TextProgram::FxMedia, media->texture.Handle(),
                        PackTextLayerParams(area.left(), area.top(), area.right(), area.bottom(), state.opacity,
                                            layer.alphaMode == TextFxLayer::AlphaMode::SplitHorizontal));
}

TextLayer TextFxOverlay::WithGlow(const TextLayer& text) const
{
    const auto shorterSide = static_cast<float>(std::min(m_passes.Size().width(), m_passes.Size().height()));
    // Scales with the picture, so the glow looks alike at different sizes: a shorter side of 1080
    // at intensity 20 gives a spread of about 3.1.
    const float spread = std::max(shorterSide * m_eval.glowIntensity / 1000 / 7, kSmallestBlur);
    const TextLayer glow = m_passes.BlurTextLayerPingPong(
        m_passes.Run(TextProgram::FxThreshold, TextureOf(text), PackTextLayerParams(m_eval.glowThresholdLow)),
        kBlurIterations, spread);
    if (!glow)
        return {};

    // Squared below, so the light fades faster than the intensity: 10 gives a share of 0.5 and a
    // strength of 0.25, while 20 and above give 1.
    const float share = std::min(m_eval.glowIntensity / kFullyExposedGlow, 1.0f);
    const auto [red, green, blue] = m_eval.glowColor;
    return m_passes.Run(TextProgram::FxScreen, TextureOf(text), PackTextLayerParams(red, green, blue, share * share),
                        glow);
}
