/*
 * Draws a text's layers as a chain of full-size GPU passes over a pool of reusable targets. Each
 * pass borrows a free target from the scratch, binds its input textures and draws one program into
 * it. The shared pointer it returns is the loan itself: dropping the last copy makes the target
 * available to a later pass. A target or program that fails yields null and raises a flag, which
 * the caller reads once at the end of the chain.
 */
#include "compositor/text/TextLayerPasses.h"

#include "compositor/FrameContext.h"
#include "render/GlslProgram.h"
#include "text/anim/U7TextAnimPluginManager.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace {

// EnsureFloatDataTexture hands over raw float memory as RGBA bytes, so the host's byte order
// reaches the programs unchanged.
static_assert(std::endian::native == std::endian::little, "The programs expect a float's lowest byte in red");

struct ProgramBody {
    ProgramBody(TextProgram id, const QString& programName)
        : program(id), name(programName), text(LoadShaderSource(":/shader/TextLayer/" + name + ".glsl"))
    {
    }

    TextProgram program;
    // Must stay declared before `text`, whose initializer reads it.
    QString name;
    QByteArray text;
};

// `program` must have a row in this table, because the search result is dereferenced unchecked; a
// new TextProgram needs a row too. The first call loads the sources of all rows.
const ProgramBody& BodyOf(TextProgram program)
{
    using enum TextProgram;
    static const ProgramBody bodies[] = {
        {Copy, "u7_text_fx_copy"},
        {Flip, "u7_text_layer_flip"},
        {Over, "u7_text_layer_over"},
        {Cut, "u7_text_layer_cut"},
        {Premultiply, "u7_text_layer_premultiply"},
        {Straighten, "u7_text_layer_straighten"},
        {ShadowDilateH, "u7_text_shadow_dilate_h"},
        {ShadowDilateV, "u7_text_shadow_dilate_v"},
        {GlowFinalize, "u7_text_glow_finalize"},
        {OutlineSeed, "u7_text_outline_seed"},
        {OutlineJump, "u7_text_outline_jump"},
        {OutlineRing, "u7_text_outline_ring"},
        {Extrude, "u7_text_extrude"},
        {GlyphStatic, "u7_text_glyph_static"},
        {FxMedia, "u7_text_fx_media"},
        {FxThreshold, "u7_text_fx_threshold"},
        {FxScreen, "u7_text_fx_screen"},
    };
    return *std::ranges::find(bodies, program, &ProgramBody::program);
}

U7ImageDrawParams MakeTextAnimDrawParams(const TextLayerPasses::AnimInputs& inputs, QSize size)
{
    // The whole text, -1, becomes 1 and atlas layer 0 becomes 2.
    const int textLayerCode = inputs.atlasLayer + 2;
    return {.progress = inputs.progress,
            .aux = {static_cast<float>(textLayerCode), static_cast<float>(size.width()),
                    static_cast<float>(size.height()), static_cast<float>(inputs.glyphCount)}};
}

// A count of one means that only the scratch's own list still holds the target.
bool IsFree(const std::shared_ptr<GpuTarget>& target)
{
    return target.use_count() == 1;
}

} // namespace

bool EnsureFloatDataTexture(IU7RenderDevice& device, GpuTexture& texture, std::span<const float> values)
{
    // Each float's four bytes fill one texel's four channels, so the numbers of a TextLayerParams
    // make a 12 by 1 texture.
    return texture.UpdateRgba(device, {static_cast<int>(values.size()), 1}, values.data());
}

std::vector<int> FloodJumps(int reach, QSize size)
{
    // The jumps add up to one less than twice the first. The repeated last one mends the few pixels that they miss.
    const int farthest = std::clamp(reach, 0, std::max(size.width(), size.height())) + 1;
    // A reach of 10 gives 11, rounded down to 8, hence jumps of 8, 4, 2, 1 and the extra 1. Adding
    // one above also keeps a reach of 0 from starting at no jump at all.
    std::vector<int> jumps;
    for (auto jump = static_cast<int>(std::bit_floor(static_cast<unsigned>(farthest))); jump >= 1; jump /= 2)
        jumps.push_back(jump);
    jumps.push_back(1);
    return jumps;
}

void TextLayerScratch::Trim()
{
    std::erase_if(targets, IsFree);
    textFxMediaTextures.clear();
}

TextLayerPasses::TextLayerPasses(const FrameContext& frame, TextLayerScratch& scratch, QSize size)
    : m_frame(frame), m_scratch(scratch), m_size(size)
{
}

bool TextLayerPasses::TakeFailure()
{
    // Clearing on read lets TextPicture::Compose judge its fallback apart from a failed
    // glyph-by-glyph attempt.
    return std::exchange(m_failed, false);
}

TextLayer TextLayerPasses::NewLayer()
{
    auto& targets = m_scratch.targets;
    const auto free = std::ranges::find_if(targets, IsFree);
    const auto& target = free != targets.end() ? *free : targets.emplace_back(std::make_shared<GpuTarget>());
    // Returning copies the pointer, and the raised count marks the target as taken. After a
    // failure it stays in the list, still free.
    if (target->Ensure(m_frame.device, m_size))
        return target;
    m_failed = true;
    return {};
}

U7GpuHandle TextLayerPasses::Program(TextProgram program) const
{
    const ProgramBody& body = BodyOf(program);
    return U7TextAnimPluginManager::GetInstance()->GetBuiltinProgram(&m_frame.catalog, body.name,
                                                                     body.text.constData());
}

U7GpuHandle TextLayerPasses::PluginProgram(const QString& name) const
{
    return U7TextAnimPluginManager::GetInstance()->GetPluginProgram(&m_frame.catalog, name);
}

TextLayer TextLayerPasses::RunTextLayerPass(U7GpuHandle program, std::initializer_list<U7GpuHandle> textures,
                                            const AnimInputs& inputs)
{
    // The source layers must still be held by the caller here, or NewLayer could pick one of them
    // as the target of the very pass that reads it.
    const TextLayer result = NewLayer();
    if (!result || !m_frame.BeginPass(*result, program, MakeTextAnimDrawParams(inputs, m_size))) {
        m_failed = true;
        return {};
    }
    m_frame.Draw(textures);
    return result;
}

TextLayer TextLayerPasses::Run(TextProgram program, const TextLayer& source, const TextLayer& aux)
{
    return source ? RunTextLayerPass(Program(program), {source->Texture(), TextureOf(aux)}, {}) : nullptr;
}

// `source` is a bare handle that keeps no loan, so the owner of its texture must hold on to it
// until this returns.
TextLayer TextLayerPasses::Run(TextProgram program, U7GpuHandle source, const TextLayerParams& params,
                               const TextLayer& third)
{
    if (!source || !EnsureFloatDataTexture(m_frame.device, m_scratch.paramTexture, params))
        return {};
    return RunTextLayerPass(Program(program), {source, m_scratch.paramTexture.Handle(), TextureOf(third)}, {});
}

TextLayer TextLayerPasses::Over(const TextLayer& bottom, const TextLayer& top)
{
    // With one layer missing the other is returned itself, not a copy; with both missing the
    // result is null.
    return !bottom ? top : !top ? bottom : Run(TextProgram::Over, bottom, top);
}

TextLayer TextLayerPasses::Flipped(const TextLayer& layer)
{
    return Run(TextProgram::Flip, layer);
}

TextLayer TextLayerPasses::Straightened(const TextLayer& layer)
{
    return Run(TextProgram::Straighten, layer);
}

TextLayer TextLayerPasses::BlurTextLayerPingPong(TextLayer layer, int iterations, float spread)
{
    // Two passes per iteration, alternating direction, so 2 iterations make 4 passes and 0 return
    // the layer untouched. `layer` keeps its loan until `next` is drawn, so a pass never writes
    // what it reads.
    for (int pass = 0; pass < 2 * iterations && layer; ++pass) {
        const TextLayer next = NewLayer();
        if (next)
            m_frame.DrawSeparableBlurPass(pass % 2 == 0, layer->Texture(), *next, 1, spread);
        // Lets go of the picture just read, which a later pass can reuse unless someone else holds
        // it. A null `next` ends the loop and is returned.
        layer = next;
    }
    return layer;
}
