#pragma once

#include "compositor/text/TextLayerPasses.h"
#include "text/TextFxPackage.h"
#include "text/U7TextClip.h"

#include <memory>

struct TextAnimPluginDesc;

/// The effect package of a composite text animation at one progress: its blur, its media layers and its glow.
/// For any other animation it gives every layer back as it is. Lives no longer than its passes.
class TextFxOverlay {
public:
    TextFxOverlay(TextLayerPasses& passes, const U7TextClip::TextAnimFrame& animation);

    TextLayer Blurred(const TextLayer& layer) const;
    /// Adds the media, placed against `contentUv`, and the glow. What cannot be drawn is left out.
    TextLayer CompositeTextFxOverlay(TextLayer text, const QRectF& contentUv) const;

private:
    /// Null when the file cannot be shown.
    const TextLayerScratch::TextFxGpuImage* AcquireTextFxMediaTexture(const QString& path, float progress) const;
    TextLayer MediaLayer(const TextFxLayerEval& state, const QRectF& contentUv) const;
    TextLayer WithGlow(const TextLayer& text) const;

    TextLayerPasses& m_passes;
    std::shared_ptr<const TextAnimPluginDesc> m_plugin;
    TextFxEval m_eval;
};
