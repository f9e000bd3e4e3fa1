#pragma once

#include "render/GpuResources.h"

#include <QString>

#include <array>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <vector>

struct FrameContext;

/// A picture of the text's size on loan from a TextLayerScratch, to which it returns with its last owner.
/// Null stands for a transparent picture.
using TextLayer = std::shared_ptr<const GpuTarget>;

inline U7GpuHandle TextureOf(const TextLayer& layer)
{
    return layer ? layer->Texture() : U7GpuHandle();
}

/// The programs of the layer passes. They share the environment of the text animation plug-ins, so every backend that
/// runs those runs these.
enum class TextProgram {
    Copy,
    Flip,
    Over,
    Cut,
    Premultiply,
    Straighten,
    ShadowDilateH,
    ShadowDilateV,
    GlowFinalize,
    OutlineSeed,
    OutlineJump,
    OutlineRing,
    Extrude,
    GlyphStatic,
    FxMedia,
    FxThreshold,
    FxScreen,
};

/// The numbers of one pass; its program says which is which.
using TextLayerParams = std::array<float, 12>;

template <typename... Numbers>
TextLayerParams PackTextLayerParams(Numbers... numbers)
{
    return {static_cast<float>(numbers)...};
}

/// Fills a one-row texture with a float per texel, which the programs read with textLoadFloat.
bool EnsureFloatDataTexture(IU7RenderDevice& device, GpuTexture& texture, std::span<const float> values);

/// What the passes of one clip reuse from frame to frame.
struct TextLayerScratch {
    /// The frame of a picture or video that a text effect shows.
    struct TextFxGpuImage {
        GpuTexture texture;
        int frameIndex = -1;
        QSize size;
    };

    /// Frees all but the layers that are on loan.
    void Trim();

    std::vector<std::shared_ptr<GpuTarget>> targets;
    GpuTexture paramTexture;
    std::map<QString, TextFxGpuImage> textFxMediaTextures;
};

/// Runs full-size passes, each of which makes a new layer of others. Lives for the drawing of one text.
/// A pass that lacks its program or its target gives null and is remembered, so a chain needs only one check.
class TextLayerPasses {
public:
    /// What an animation's program is told besides its textures.
    struct AnimInputs {
        float progress = 0;
        int glyphCount = 0;
        /// The atlas layer that is being drawn; -1 for the whole text.
        int atlasLayer = -1;
    };

    TextLayerPasses(const FrameContext& frame, TextLayerScratch& scratch, QSize size);

    const FrameContext& Frame() const { return m_frame; }
    TextLayerScratch& Scratch() const { return m_scratch; }
    QSize Size() const { return m_size; }
    /// Whether a pass has failed since this was last asked.
    bool TakeFailure();

    /// Its contents are undefined.
    TextLayer NewLayer();
    U7GpuHandle Program(TextProgram program) const;
    /// Empty for an animation without a program, or with a broken one.
    U7GpuHandle PluginProgram(const QString& name) const;

    TextLayer RunTextLayerPass(U7GpuHandle program, std::initializer_list<U7GpuHandle> textures,
                               const AnimInputs& inputs);
    TextLayer Run(TextProgram program, const TextLayer& source, const TextLayer& aux = {});
    TextLayer Run(TextProgram program, U7GpuHandle source, const TextLayerParams& params, const TextLayer& third = {});

    // These cost nothing where a layer is null.

    TextLayer Over(const TextLayer& bottom, const TextLayer& top);
    /// From the row order of the glyph passes to top row first.
    TextLayer Flipped(const TextLayer& layer);
    /// From premultiplied alpha, which blending onto a transparent layer leaves, to straight alpha.
    TextLayer Straightened(const TextLayer& layer);
    TextLayer BlurTextLayerPingPong(TextLayer layer, int iterations, float spread);

private:
    const FrameContext& m_frame;
    TextLayerScratch& m_scratch;
    QSize m_size;
    bool m_failed = false;
};

/// The jumps of a flood that finds every pixel's nearest seed within `reach` pixels, in a picture of that size.
std::vector<int> FloodJumps(int reach, QSize size);
