#include "compositor/TransitionPainter.h"

#include "clipmodel/U7TrackClip.h"
#include "compositor/FrameContext.h"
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
U7GpuHandle CopyFrameTopRowFirst(const FrameContext& frame, Slot slot)
{
    const U7GpuHandle composed = frame.targets.Frame().Texture();
    const GpuTarget& copy = frame.targets.Work(slot);
    frame.DrawTexturedQuadRhi(copy, composed, {.f = 1});
    return copy.Texture();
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
        if (!frame.BeginPass(frame.targets.Work(Slot::Scratch), program, {}))
            return false;
        frame.device.SetTransitionDrawParams({f, progress, frame.AspectRatio()});
        return true;
    }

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
    if (isFirstPass)
        return {named(desc.in0, "from"), named(desc.in1, "to"), named(desc.in2, "mask")};
    return {named(desc.in0, "prev"), desc.in1, desc.in2};
}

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
        if (name == "prev")
            return topRowFirst ? CopyFrameTopRowFirst(frame, Slot::Layer) : frame.targets.Frame().Texture();
        return name == "mask" && masked ? masked->GetMaskTexture(&frame.device, mixture.progress) : U7GpuHandle();
    };
    const auto textures = {resolve(inputs[0]), resolve(inputs[1]), resolve(inputs[2])};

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

/// False when the plug-in has no program to begin with.
bool DrawPluginTransition(const Mixture& mixture, const U7TransitionPlugin& plugin)
{
    auto& plugins = *U7TransitionPluginManager::GetInstance();
    IU7ShaderCatalog* catalog = &mixture.frame.catalog;
    const QString key = QString::fromStdString(plugin.GetName());
    const U7GpuHandle firstProgram = plugins.GetPluginProgram(catalog, key);
    if (!firstProgram)
        return false;

    const int passCount = plugins.GetPassCount(key);
    if (passCount < 2) {
        DrawPluginPass(mixture, plugin, firstProgram, InputsOf({}, true));
        return true;
    }
    for (int pass = 0; pass < passCount; ++pass) {
        if (const auto desc = plugins.GetPassDesc(key, pass))
            DrawPluginPass(mixture, plugin, plugins.GetPassProgram(catalog, key, pass), InputsOf(*desc, pass == 0));
    }
    return true;
}

} // namespace

float TransitionProgress(const U7Transition& transition, std::int64_t timeMs)
{
    const std::int64_t start = transition.FirstTrackClip()->GetEndPos().toNormalTime() - transition.GetTimeLen() / 2;
    return static_cast<float>(timeMs - start) / static_cast<float>(std::max<std::int64_t>(transition.GetTimeLen(), 1));
}

bool MixesWholePictures(const U7Transition& transition)
{
    return dynamic_cast<const U7TransitionLocal*>(&transition) &&
           BuiltinProgramOf(transition) == U7BuiltinProgram::TransitionFade;
}

bool CanDrawTransition(std::int64_t timeMs, const U7TrackClip& clip)
{
    const U7Transition* transition = clip.GetTransition(timeMs);
    return transition && transition->FirstTrackClip() && transition->SecondTrackClip() &&
           clip.InItsHalfOf(*transition, timeMs);
}

void DrawTransition(const FrameContext& frame, const U7Transition& transition,
                    const std::function<void(U7TrackClip&)>& drawClip)
{
    frame.targets.SaveFrame(Slot::TransitionTo);
    drawClip(*transition.FirstTrackClip());
    const U7GpuHandle from = CopyFrameTopRowFirst(frame, Slot::TransitionFrom);
    frame.targets.RestoreFrame(Slot::TransitionTo);
    drawClip(*transition.SecondTrackClip());
    const U7GpuHandle to = CopyFrameTopRowFirst(frame, Slot::TransitionTo);

    const Mixture mixture{frame, TransitionProgress(transition, frame.timeMs), from, to};
    const auto* plugin = dynamic_cast<const U7TransitionPlugin*>(&transition);
    if (plugin && DrawPluginTransition(mixture, *plugin))
        return;
    if (mixture.BeginPass(frame.catalog.GetProgram(BuiltinProgramOf(transition))))
        mixture.Draw({from, to});
}
