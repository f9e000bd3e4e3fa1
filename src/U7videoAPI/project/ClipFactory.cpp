/*
 * Creates the track clip that fits a material and copies existing clips. A table pairs resource
 * types, and for some rows a sub type, with a maker function, and GenerateTrackClip searches it
 * from the top. That function is also installed in ClipMaker during static initialisation, and
 * DuplicateClip starts with it before carrying state over from the original.
 */
#include "project/ClipFactory.h"

#include "Audio/U7AudioClip.h"
#include "Audio/U7AudioInterface.h"
#include "Audio/U7MarkableClip.h"
#include "clipmodel/ClipMaker.h"
#include "clips/U7DecalClip.h"
#include "clips/U7DecoratedLetterClip.h"
#include "clips/U7EffectLocalPlugin.h"
#include "clips/U7EffectTextureClip.h"
#include "clips/U7TemplateClip.h"
#include "clips/U7VideoClip.h"
#include "plugins/U7EffectLocalPluginManager.h"
#include "plugins/U7EffectPluginManager.h"
#include "plugins/U7FilterLocal.h"
#include "plugins/U7FilterLut.h"
#include "text/U7TextClip.h"
#include "text/U7TextTemplateClip.h"

#include <optional>

namespace {

template <class Clip>
std::unique_ptr<U7TrackClip> Make(const U7Material* material)
{
    return std::make_unique<Clip>(material);
}

// For clips whose parameters are defined per plug-in: the material's label is the key under which
// the registry looks up the definitions.
template <class Clip, class Registry>
std::unique_ptr<U7TrackClip> MakeWithParams(const U7Material* material)
{
    auto clip = std::make_unique<Clip>(material);
    clip->SetParamDefs(Registry::GetInstance()->GetParamDefs(material->GetLabel()));
    return clip;
}

// A row without a sub type fits every sub type of its resource type, so it has to stand after the
// more specific rows of that type.
struct ClipKind {
    ResourceType type;
    std::optional<ResourceSubType> subType;
    std::unique_ptr<U7TrackClip> (*make)(const U7Material*);
};

constexpr auto kAny = std::nullopt;
constexpr auto kMakeLocalPlugin = MakeWithParams<U7EffectLocalPlugin, U7EffectLocalPluginManager>;

/// The first row that fits.
constexpr ClipKind kClipKinds[] = {
    {ResourceType::Video, kAny, Make<U7VideoClip>},
    {ResourceType::Audio, kAny, Make<U7AudioClip>},
    {ResourceType::Decal, kAny, Make<U7DecalClip>},
    {ResourceType::Text, kAny, Make<U7TextClip>},
    {ResourceType::Filter, ResourceSubType::Local, Make<U7FilterLocal>},
    {ResourceType::Filter, ResourceSubType::LocalPlugin, kMakeLocalPlugin},
    {ResourceType::Filter, ResourceSubType::LutFilter, Make<U7FilterLut>},
    {ResourceType::Template, kAny, Make<U7TemplateClip>},
    {ResourceType::Decoratedletter, kAny, Make<U7DecoratedLetterClip>},
    {ResourceType::Effect, ResourceSubType::LocalPlugin, kMakeLocalPlugin},
    {ResourceType::Effect, kAny, MakeWithParams<U7EffectTextureClip, U7EffectPluginManager>},
    {ResourceType::TextTemplate, kAny, Make<U7TextTemplateClip>},
};

} // namespace

std::unique_ptr<U7TrackClip> GenerateTrackClip(const U7Material* material)
{
    for (const ClipKind& kind : kClipKinds) {
        // An effect of sub type LocalPlugin stops at its own row, and other effects fall through
        // to the general one. Filters have no general row, so one with an unlisted sub type ends
        // at null, as does a null material.
        if (material && kind.type == material->GetType() && (!kind.subType || kind.subType == material->GetSubType()))
            return kind.make(material);
    }
    return nullptr;
}

namespace {

// The clip model reads records of every kind through it.
[[maybe_unused]] const bool kMakerInstalled = (ClipMaker::Install(GenerateTrackClip), true);

} // namespace

std::unique_ptr<U7TrackClip> DuplicateClip(U7TrackClip* clip, const U7PreviewSetting& setting)
{
    std::unique_ptr<U7TrackClip> copy = clip ? GenerateTrackClip(&clip->GetMaterial()) : nullptr;
    // `copy` is null whenever `clip` is, so the call through `clip` is reached only with a real
    // one. If Duplicate fails, the half-made copy is destroyed on return.
    if (!copy || !clip->Duplicate(copy.get(), setting))
        return nullptr;

    copy->SetUserLabelColor(clip->GetUserLabelColor());
    if (auto* marks = dynamic_cast<U7MarkableClip*>(copy.get())) {
        // This relies on the original being markable whenever the copy is: the cast to a reference
        // throws std::bad_cast on a mismatch.
        marks->RestoreMarkState(dynamic_cast<U7MarkableClip&>(*clip).CaptureMarkState());
        // Follows the restore, as the state came from the original while the markers have to be
        // bound to the copy's own id.
        marks->RebindBeatMarkerSource(copy->GetIDString().toStdString());
    }
    if (auto* sound = dynamic_cast<U7AudioInterface*>(copy.get()))
        sound->CopyFinishedWaveformCacheFrom(dynamic_cast<U7AudioInterface&>(*clip));
    // The copy is of the same file, which it knows as the clip does: by the length recorded before a replacement.
    if (auto* visual = dynamic_cast<VisualClip*>(copy.get()); visual && dynamic_cast<VisualClip*>(clip))
        visual->TakeMeasuresOf(*dynamic_cast<VisualClip*>(clip));
    else if (auto* audio = dynamic_cast<U7AudioClip*>(copy.get()); audio && dynamic_cast<U7AudioClip*>(clip))
        audio->TakeMeasureOf(*dynamic_cast<U7AudioClip*>(clip));
    return copy;
}
