/*
 * Draws the change from one clip to the next. DrawTransition tries a plug-in first: the two clips
 * are drawn alone on transparent frames, the plug-in's passes make a picture of them, and that is
 * blended over what lay below. Built-in transitions, and plug-ins that cannot run, go through
 * MixComposedPictures, which draws both clips over the same starting frame and mixes the results.
 * Both paths swap the frame with work targets, so the order of saving, copying and adopting
 * matters.
 */
#include "compositor/TransitionPainter.h"

#include "clipmodel/U7TrackClip.h"
#include "compositor/FrameContext.h"
#include "compositor/ImagePainter.h"
#include "compositor/PluginParams.h"
#include "plugins/U7TransitionLocal.h"
#include "plugins/U7TransitionMaskPlugin.h"
#include "plugins/U7TransitionPluginManager.h"

#include <algorithm>

using Slot = FrameContext::Slot;

namespace {

constexpr std::pair<TransitionType, U7BuiltinProgram> kBuiltinTransitions[] = {
    {TransitionType::HMove, U7BuiltinProgram::TransitionHMove},
    {TransitionType::VMove, U7BuiltinProgram::TransitionVMove},
    {TransitionType::Diagonal, U7BuiltinProgram::TransitionDiagonal},
    {TransitionType::Diagonal2, U7BuiltinProgram::TransitionDiagonal2},
    {TransitionType::HLouver, U7BuiltinProgram::TransitionHLouver},
    {TransitionType::VLouver, U7BuiltinProgram::TransitionVLouver},
    {TransitionType::IRound, U7BuiltinProgram::TransitionIRound},
    {TransitionType::ORound, U7BuiltinProgram::TransitionORound},
};

// A plug-in fails the cast and gets the fade, as does a built-in type that the table lacks.
U7BuiltinProgram BuiltinProgramOf(const U7Transition& transition)
{
    const auto* builtin = dynamic_cast<const U7TransitionLocal*>(&transition);
    for (const auto& [type, program] : kBuiltinTransitions) {
        if (builtin && builtin->GetTransitionType() == type)
            return program;
    }
    return U7BuiltinProgram::TransitionFade;
}

/// Transition programs expect their pictures with the top row first, like their masks.
U7GpuHandle CopyTopRowFirst(const FrameContext& frame, U7GpuHandle picture, Slot slot)
{
    const GpuTarget& copy = frame.targets.Work(slot);
    frame.DrawTexturedQuadRhi(copy, picture, {.f = 1});
    return copy.Texture();
}

U7GpuHandle CopyFrameTopRowFirst(const FrameContext& frame, Slot slot)
{
    return CopyTopRowFirst(frame, frame.targets.Frame().Texture(), slot);
}

/// The mixing of two composed pictures.
struct Mixture {
    const FrameContext& frame;
    float progress;
    U7GpuHandle from;
    U7GpuHandle to;

    /// Each pass draws into the scratch target, which then becomes the frame.
    bool BeginPass(U7GpuHandle program, int f = 0) const
    {
        // The frame may itself be an input of the pass, and a pass should not read the target it
        // draws into, hence the scratch target.
        if (!frame.BeginPass(frame.targets.Work(Slot::Scratch), program, {}))
            return false;
        frame.device.SetTransitionDrawParams({f, progress, frame.AspectRatio()});
        return true;
    }

    // Call it only after BeginPass returned true; otherwise a stale scratch target would become
    // the frame.
    void Draw(std::initializer_list<U7GpuHandle> inputs) const
    {
        frame.Draw(inputs);
        frame.targets.Adopt(Slot::Scratch);
    }
};

/// The names of the pictures on a pass's three units.
std::array<std::string, 3> InputsOf(const TransitionPassDesc& desc, bool isFirstPass)
{
    const auto named = [](const std::string& name, const char* fallback) { return name.empty() ? fallback : name; };
    // Names left out of the first pass become from, to and mask. Later passes fall back on prev
    // for the first unit alone: a second pass that names just in1 as "to" gets prev, to and an
    // empty name, which resolves to no texture.
    if (isFirstPass)
        return {named(desc.in0, "from"), named(desc.in1, "to"), named(desc.in2, "mask")};
    return {named(desc.in0, "prev"), desc.in1, desc.in2};
}

// Decides the row order for a whole pass: prev alone leaves the frame as it lies, while a single
// clip picture or mask is enough to demand the top row first.
bool TransitionPassUsesClipTextures(const std::array<std::string, 3>& inputs)
{
    return std::ranges::any_of(inputs, [](const std::string& name) {
        return name == "from" || name == "source" || name == "to" || name == "mask";
    });
}

void DrawPluginPass(const Mixture& mixture, const U7TransitionPlugin& plugin, U7GpuHandle program,
                    const std::array<std::string, 3>& inputs)
{
    const FrameContext& frame = mixture.frame;
    const auto* masked = dynamic_cast<const U7TransitionMaskPlugin*>(&plugin);
    // One `f` serves all of a pass's pictures, so beside the others the last result must lie as they do.
    const bool topRowFirst = TransitionPassUsesClipTextures(inputs);
    const auto resolve = [&](const std::string& name) -> U7GpuHandle {
        if (name == "from" || name == "source")
            return mixture.from;
        if (name == "to")
            return mixture.to;
        // The copy goes to Layer, which DrawPluginLayer does not fill until the passes are done.
        if (name == "prev")
            return topRowFirst ? CopyFrameTopRowFirst(frame, Slot::Layer) : frame.targets.Frame().Texture();
        return name == "mask" && masked ? masked->GetMaskTexture(&frame.device, mixture.progress) : U7GpuHandle();
    };
    // Resolved before BeginPass, since copying the last result is a draw of its own and would
    // disturb a pass already begun.
    const auto textures = {resolve(inputs[0]), resolve(inputs[1]), resolve(inputs[2])};

    // With the top row first f is 0; otherwise it is the opposite of targetFlip, so 1 when that is
    // 0.
    if (!mixture.BeginPass(program, topRowFirst ? 0 : !frame.targetFlip))
        return;
    u7_vout_detail::SetDynamicParameterUniform(frame.device, plugin.GetParamDefs());
    if (masked) {
        frame.device.SetUniform("maskWidth", masked->MaskWidth());
        frame.device.SetUniform("maskHeight", masked->MaskHeight());
        frame.device.SetUniform("useRed", masked->UseRedMask());
    }
    mixture.Draw(textures);
}

U7GpuHandle FirstPluginProgram(const FrameContext& frame, const U7TransitionPlugin& plugin)
{
    return U7TransitionPluginManager::GetInstance()->GetPluginProgram(&frame.catalog,
                                                                      QString::fromStdString(plugin.GetName()));
}

/// Each pass leaves its picture as the frame, where the next finds it. The plug-in has a first program.
void DrawPluginTransition(const Mixture& mixture, const U7TransitionPlugin& plugin, U7GpuHandle firstProgram)
{
    auto& plugins = *U7TransitionPluginManager::GetInstance();
    IU7ShaderCatalog* catalog = &mixture.frame.catalog;
    const QString key = QString::fromStdString(plugin.GetName());
    const int passCount = plugins.GetPassCount(key);
    // Below two passes, the inputs take the first-pass fallback names and the program is the one
    // already looked up.
    if (passCount < 2) {
        DrawPluginPass(mixture, plugin, firstProgram, InputsOf({}, true));
        return;
    }
    for (int pass = 0; pass < passCount; ++pass) {
        // A pass without a description is skipped, and the frame stays as the pass before left it.
        if (const auto desc = plugins.GetPassDesc(key, pass))
            DrawPluginPass(mixture, plugin, plugins.GetPassProgram(catalog, key, pass), InputsOf(*desc, pass == 0));
    }
}

/// The two clips composed over the frame so far, each point mixed with the same point of the other.
void MixComposedPictures(const FrameContext& frame, const U7Transition& transition,
                         const std::function<void(U7TrackClip&)>& drawClip)
{
    // TransitionTo serves twice: here it keeps the frame below until RestoreFrame takes it back,
    // and later it holds the second clip's picture.
    frame.targets.SaveFrame(Slot::TransitionTo);
    drawClip(*transition.FirstTrackClip());
    // Copied out before the restore, which takes the first clip's picture out of the frame.
    const U7GpuHandle from = CopyFrameTopRowFirst(frame, Slot::TransitionFrom);
    frame.targets.RestoreFrame(Slot::TransitionTo);
    drawClip(*transition.SecondTrackClip());
    const U7GpuHandle to = CopyFrameTopRowFirst(frame, Slot::TransitionTo);

    const Mixture mixture{frame, TransitionProgress(transition, frame.timeMs), from, to};
    if (mixture.BeginPass(frame.catalog.GetProgram(BuiltinProgramOf(transition))))
        mixture.Draw({from, to});
}

/// The plug-in's picture of the two clips alone, put over the frame so far as one layer. False, and nothing drawn,
/// when the targets it needs cannot be made.
bool DrawPluginLayer(const FrameContext& frame, const U7TransitionPlugin& plugin, U7GpuHandle firstProgram,
                     u7video::av::PictureBlend mode, const std::function<void(U7TrackClip&)>& drawClip)
{
    U7ContainerRenderResource& targets = frame.targets;
    // The targets are all tried before the frame is touched, so that on false the caller can still
    // draw the fade over an unchanged frame.
    for (const Slot slot : {Slot::TransitionBelow, Slot::TransitionFromAlone, Slot::TransitionToAlone,
                            Slot::TransitionFrom, Slot::TransitionTo, Slot::Layer, Slot::Scratch}) {
        if (!targets.Work(slot))
            return false;
    }
    // What lies below waits aside, its clear carried out, while the clips are drawn on a frame of their own.
    targets.FrameToRead();
    // Adopt drops a clear that is still pending, so FrameToRead has to come first.
    targets.Adopt(Slot::TransitionBelow);
    const auto drawAlone = [&](U7TrackClip& clip, Slot slot) {
        // FrameToRead below matters even for a clip that draws nothing: this clear would otherwise
        // be dropped by Adopt, and the slot would hold an old picture instead of transparent
        // black.
        targets.ClearFrame({0, 0, 0, 0});
        drawClip(clip);
        targets.FrameToRead();
        targets.Adopt(slot);
        return targets.Work(slot).Texture();
    };
    const U7GpuHandle fromAlone = drawAlone(*plugin.FirstTrackClip(), Slot::TransitionFromAlone);
    const U7GpuHandle toAlone = drawAlone(*plugin.SecondTrackClip(), Slot::TransitionToAlone);

    // The pictures drawn alone are kept beside their copies, because the layer pass reads them
    // together with the frame and in its row order.
    const Mixture mixture{frame, TransitionProgress(plugin, frame.timeMs),
                          CopyTopRowFirst(frame, fromAlone, Slot::TransitionFrom),
                          CopyTopRowFirst(frame, toAlone, Slot::TransitionTo)};
    DrawPluginTransition(mixture, plugin, firstProgram);

    // A plug-in may draw beyond the clips (a tint, a push, a blur, blocks that straddle an edge): what lies there
    // belongs to the tracks below.
    const U7GpuHandle picture = targets.Frame().Texture();
    const GpuTarget& layer = targets.Work(Slot::Layer);
    if (frame.BeginPass(layer, U7BuiltinProgram::TransitionLayer, frame.WholeTarget())) {
        // Draw's inputs take the units in order, so texture2 reads fromAlone on unit 1 and
        // texture3 reads toAlone on unit 2.
        frame.device.SetUniform("texture2", 1);
        frame.device.SetUniform("texture3", 2);
        frame.Draw({picture, fromAlone, toAlone});
    }
    if (frame.BeginPass(targets.Work(Slot::Scratch), U7BuiltinProgram::Blend, frame.WholeTarget())) {
        frame.device.SetBlendDrawParams({frame.targetFlip, static_cast<int>(mode), 1});
        frame.Draw({layer.Texture(), targets.Work(Slot::TransitionBelow).Texture()});
        targets.Adopt(Slot::Scratch);
    } else {
        // Without the blend, the frame goes back to what lay below, and the clips are left out.
        targets.Adopt(Slot::TransitionBelow);
    }
    // True even then, so DrawTransition does not go on to the fade.
    return true;
}

} // namespace

float TransitionProgress(const U7Transition& transition, std::int64_t timeMs)
{
    // The transition is centred on the end of its first clip: with an end of 5000 and a length of
    // 1000 it starts at 4500, so time 4750 gives 0.25 and 5500 gives 1.
    const std::int64_t start = transition.FirstTrackClip()->GetEndPos().toNormalTime() - transition.GetTimeLen() / 2;
    // A length of 0 counts as 1 to avoid dividing by zero. The result is not clamped.
    return static_cast<float>(timeMs - start) / static_cast<float>(std::max<std::int64_t>(transition.GetTimeLen(), 1));
}

bool MixesWholePictures(const U7Transition& transition)
{
    // The cast is needed because BuiltinProgramOf answers fade for plug-ins too, and those make
    // pictures of their own.
    return dynamic_cast<const U7TransitionLocal*>(&transition) &&
           BuiltinProgramOf(transition) == U7BuiltinProgram::TransitionFade;
}

bool CanDrawTransition(std::int64_t timeMs, const U7TrackClip& clip)
{
    const U7Transition* transition = clip.GetTransition(timeMs);
    // Both clips must be set, as the drawing dereferences them unchecked.
    return transition && transition->FirstTrackClip() && transition->SecondTrackClip() &&
           clip.InItsHalfOf(*transition, timeMs);
}

void DrawTransition(const FrameContext& frame, const U7Transition& transition, const U7TrackClip& clip,
                    const std::function<void(U7TrackClip&)>& drawClip)
{
    const auto* plugin = dynamic_cast<const U7TransitionPlugin*>(&transition);
    const U7GpuHandle firstProgram = plugin ? FirstPluginProgram(frame, *plugin) : U7GpuHandle();
    if (plugin && firstProgram && DrawPluginLayer(frame, *plugin, firstProgram, BlendModeOf(frame, clip), drawClip))
        return;
    MixComposedPictures(frame, transition, drawClip);
}
