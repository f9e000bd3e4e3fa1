/*
 * Draws effect clips over the picture composed so far. Each pass samples the frame's texture and
 * writes to a separate work target, which Adopt then makes the new frame; a pass that cannot begin
 * leaves the frame alone. Texture effects take one pass whose program applies the mask, whereas
 * local plug-ins may need several passes or a built-in blur or bloom, and get their mask in a
 * closing mix.
 */
#include "compositor/EffectPainter.h"

#include "clips/U7EffectLocalPlugin.h"
#include "clips/U7EffectTextureClip.h"
#include "compositor/BuiltinEffects.h"
#include "compositor/FrameContext.h"
#include "compositor/MaskPainter.h"
#include "compositor/PluginParams.h"
#include "plugins/U7EffectLocalPluginManager.h"
#include "plugins/U7EffectPluginManager.h"

#include <optional>

using namespace u7_vout_detail;
using Slot = FrameContext::Slot;

namespace {

constexpr float kDefaultSequenceSpeed = 0.33f;

/// The clip's path names its plug-in or, failing that, its name does.
QString ResolvePluginKey(const auto& registry, const U7EffectClip& clip)
{
    const QString key = registry.ResolvePluginName(clip.GetFilepath());
    // The key made from the name is not checked again, so callers may receive one that no plug-in
    // answers to.
    return registry.HasPlugin(key) ? key : registry.ResolvePluginName(clip.GetEffectName());
}

/// An effect clip at the frame's time.
struct Effect {
    // Both arguments are the same clip seen through two of its bases. `clip` is declared first and
    // therefore set before `seconds`, which reads it.
    Effect(const FrameContext& frame, U7EffectClip& effectClip, U7GenerateClipInterface& generator)
        : clip(effectClip),
          params(generator.GetParamDefs()),
          seconds(static_cast<float>(clip.ToLocalTime(frame.timeMs)) / 1000)
    {
        // Brings the generator's parameters to this frame's key-frame values before any pass reads
        // them through `params`.
        generator.ApplyGenerateParamsAtTime(clip.ClampKeyFrameOffset(frame.ClipFrame(clip)));
    }

    const U7EffectClip& clip;
    // Refers to the generator's own list, so an Effect must not outlive its clip.
    const std::vector<ParamDef>& params;
    float seconds;
};

bool BeginEffectPass(const FrameContext& frame, Slot slot, U7GpuHandle program, const Effect& effect)
{
    // A null program is turned down before BeginPass, and on false no uniform has been touched.
    if (!program || !frame.BeginPass(frame.targets.Work(slot), program, {.vf = 1}))
        return false;
    IU7RenderDevice& device = frame.device;
    // The samplers follow the order of the list given to Draw: the first texture is on unit 0,
    // these are the second and third.
    device.SetUniform("texture2", 1);
    device.SetUniform("texture3", 2);
    SetDynamicParameterUniform(device, effect.params);
    device.SetUniform("Time", effect.seconds);
    device.SetUniform("elapsedTime", effect.seconds);
    device.SetUniform("iResolution", frame.resolution.width(), frame.resolution.height());
    return true;
}

/// A texture effect's program applies the mask itself.
void DrawEffect(const FrameContext& frame, const Effect& effect)
{
    auto& plugins = *U7EffectPluginManager::GetInstance();
    IU7RenderDevice& device = frame.device;
    const QString key = ResolvePluginKey(plugins, effect.clip);
    const U7GpuHandle program = plugins.GetPluginProgram(&frame.catalog, key);
    if (!program)
        return;

    U7GpuHandle first, second;
    const float speed = NumberParam(effect.params, "speed", kDefaultSequenceSpeed);
    plugins.GetEffectDrawTextures(&device, key, effect.seconds, speed, first, second);
    // Must come before BeginEffectPass: a pass begun between that call and Draw would take over
    // the target and program.
    const ScreenMask mask = DrawMask(frame, effect.clip);
    const U7GpuHandle scene = frame.targets.Frame().Texture();
    if (!BeginEffectPass(frame, Slot::Scratch, program, effect))
        return;
    // The program is told whether there is a mask at all, since the texture in the fourth place
    // may be empty.
    device.SetEffectTextureMask(static_cast<bool>(mask), mask.invert);
    device.SetUniform("blendMode", static_cast<int>(plugins.GetBlendMode(key)));
    device.SetUniform("atlasCols", plugins.GetAtlasCols(key));
    device.SetUniform("atlasRows", plugins.GetAtlasRows(key));
    device.SetUniform("frameCount", plugins.GetAtlasFrames(key));
    device.SetUniform("seqDuration", plugins.GetSeqDuration(key));
    frame.Draw({scene, first, second, mask.texture});
    frame.targets.Adopt(Slot::Scratch);
}

/// Leaves the frame as it is, and returns the target of the last pass that could be drawn.
std::optional<Slot> DrawPluginPasses(const FrameContext& frame, const Effect& effect, const QString& key)
{
    auto& plugins = *U7EffectLocalPluginManager::GetInstance();
    const int passCount = plugins.GetPassCount(key);
    std::optional<Slot> result;
    for (int pass = 0; pass < passCount; ++pass) {
        const U7GpuHandle scene = frame.targets.Frame().Texture();
        const U7GpuHandle previous = result ? frame.targets.Work(*result).Texture() : scene;
        // The name "source" means the untouched scene; any other name means the last pass that was
        // drawn, or the scene if there is none yet.
        const auto input = [&](const std::string& name) { return name == "source" ? scene : previous; };
        const auto desc = plugins.GetPassDesc(key, pass);

        // Alternates between two targets, so a pass does not write to the one it may be reading:
        // three passes use Scratch, TransitionFrom, Scratch.
        const Slot slot = result == Slot::Scratch ? Slot::TransitionFrom : Slot::Scratch;
        if (!BeginEffectPass(frame, slot, plugins.GetPassProgram(&frame.catalog, key, pass), effect))
            continue;
        frame.Draw({desc ? input(desc->in0) : scene, desc && !desc->in1.empty() ? input(desc->in1) : U7GpuHandle()});
        result = slot;
    }
    return result;
}

/// Makes the changed picture the frame: all of it, or what lies within the clip's mask.
void MixSceneEffectWithMask(const FrameContext& frame, const U7EffectClip& clip, Slot effected)
{
    const ScreenMask mask = DrawMask(frame, clip);
    const U7GpuHandle unaffected = frame.targets.Frame().Texture();
    U7ImageDrawParams params = frame.WholeTarget();
    params.invert = mask.invert;
    // Layer is a third target, because the changed picture may be in either of the two that
    // DrawPluginPasses uses. With no mask, or if the mix cannot begin, the whole changed picture
    // is taken.
    if (!mask || !frame.BeginPass(frame.targets.Work(Slot::Layer), U7BuiltinProgram::EffectMaskMix, params)) {
        frame.targets.Adopt(effected);
        return;
    }
    frame.device.SetUniform("texture2", 1);
    frame.device.SetUniform("texture3", 2);
    frame.Draw({unaffected, frame.targets.Work(effected).Texture(), mask.texture});
    frame.targets.Adopt(Slot::Layer);
}

void DrawEffectPlugin(const FrameContext& frame, const Effect& effect)
{
    const auto& local = *U7EffectLocalPluginManager::GetInstance();
    const auto& textured = *U7EffectPluginManager::GetInstance();
    const QString key = ResolvePluginKey(local, effect.clip);
    // The local registry supplies the key, but a built-in named for it in the texture registry
    // wins.
    const auto either = [](const QString& first, const QString& second) { return first.isEmpty() ? second : first; };
    const QString blurKind = either(textured.GetBuiltinBlurKind(key), local.GetBuiltinBlurKind(key));

    std::optional<Slot> result;
    if (!blurKind.isEmpty())
        result = TryDrawBuiltinSoftBlur(frame, blurKind, effect.params);
    else if (either(textured.GetBuiltinId(key), local.GetBuiltinId(key)) == u"bloom")
        result = TryDrawBuiltinBloom(frame, effect.params);
    else
        result = DrawPluginPasses(frame, effect, key);
    // A built-in that yields no target does not fall back to the plug-in's passes; the frame stays
    // as it was.
    if (result)
        MixSceneEffectWithMask(frame, effect.clip, *result);
}

} // namespace

void DrawEffectClip(const FrameContext& frame, U7TrackClip& clip)
{
    // A clip of neither kind is passed over. The temporary Effect lives until the call returns,
    // which is as long as it is needed.
    if (auto* plugin = dynamic_cast<U7EffectLocalPlugin*>(&clip))
        DrawEffectPlugin(frame, Effect(frame, *plugin, *plugin));
    else if (auto* textured = dynamic_cast<U7EffectTextureClip*>(&clip))
        DrawEffect(frame, Effect(frame, *textured, *textured));
}
