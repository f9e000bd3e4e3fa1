// The commands that change one clip, one transition or the canvas without moving anything.

#include "clipmodel/StreamIO.h"
#include "clipmodel/U7TrackClip.h"
#include "clips/VisualClip.h"
#include "editing/ClipSnapshot.h"
#include "editing/U7Cutter.h"
#include "editing/commands/U7ChangeSceneRatioCommand.h"
#include "editing/commands/U7ClipCustomAttrCommand.h"
#include "editing/commands/U7ClipPropertyChangeCommand.h"
#include "editing/commands/U7CropClipCommand.h"
#include "editing/commands/U7ImageClipApplyAdjustParamCommand.h"
#include "editing/commands/U7MirrorClipCommand.h"
#include "editing/commands/U7TransitionPropertyChangeCommand.h"
#include "plugins/TransitionParams.h"
#include "plugins/U7Transition.h"

#include <cmath>

namespace {

// The bytes serve both to copy a look to other clips and to keep a clip's own look for undo;
// GiveLook reads them back.
QByteArray LookOf(const U7VideoPropertyInterface& clip)
{
    QByteArray look;
    RecordStream stream(&look);
    clip.serializeParam(stream);
    return look;
}

// A clip without adjustable picture properties is left as it is.
void GiveLook(U7TrackClip& clip, const QByteArray& look)
{
    RecordStream stream(look);
    if (auto* adjustable = dynamic_cast<U7VideoPropertyInterface*>(&clip))
        adjustable->deserializeParam(stream);
}

// Replaces the whole set, so attributes missing from attrs are gone afterwards.
void SetCustomizeAttrs(U7TrackClip& clip, const std::vector<U7TrackClip::CustomizeAttr>& attrs)
{
    // Loops over a copy, because each pass removes an entry from the clip's own list.
    for (const auto& attr : std::vector(clip.GetCustomizeAttrs()))
        clip.RemoveCustomizeAttr(U7TrackClip::GetCustomizeRawName(attr));
    for (const auto& attr : attrs)
        clip.AddCustomizeAttr(U7TrackClip::GetCustomizeRawName(attr), attr.type, attr.flag, attr.value);
}

} // namespace

U7ClipPropertyChangeCommand::U7ClipPropertyChangeCommand(U7Cutter* cutter, U7TrackClip* clip)
    : m_cutter(*cutter), m_clip(*cutter, clip)
{
    // Held while the parameters are read, so that a thread that changes the clip under the same
    // mutex cannot do so halfway through.
    const std::lock_guard lock(cutter->Mutex());
    // Both maps start as the full parameter set. Undo therefore writes back every parameter, not
    // just those that SetProperty touched.
    if (clip)
        m_new = m_old = ParametersOf(*clip);
}

// Changes only the stored map; the clip itself changes at Redo. The clip limits the value, and
// without a clip the value is kept as given.
void U7ClipPropertyChangeCommand::SetProperty(const std::string& key, const std::string& value)
{
    const U7TrackClip* clip = m_clip.Get();
    m_new[key] = clip ? clip->LimitParameter(key, value) : value;
}

bool U7ClipPropertyChangeCommand::Redo()
{
    // Captured before every run, as setting the parameters may change the rest of the group as
    // well.
    if (const U7TrackClip* clip = m_clip.Get())
        m_group.Capture(m_cutter, *clip);
    return Set(m_new);
}

bool U7ClipPropertyChangeCommand::Undo()
{
    const bool undone = Set(m_old);
    // Comes after the old parameters are set, so that the captured group state has the last word
    // over whatever that call changed.
    m_group.Restore(m_cutter);
    return undone;
}

bool U7ClipPropertyChangeCommand::Set(const ParamMap& parameters)
{
    U7TrackClip* clip = m_clip.Get();
    if (!clip)
        return false;
    clip->SetParameters(parameters);
    // Only a clip directly on the timeline is reported by this signal; for a nested one the
    // refresh below is all that happens.
    if (m_clip.IsTopLevel())
        m_cutter.onClipPropertyChanged(clip);
    refreshScene ? m_cutter.RefreshScene() : m_cutter.Preview(m_cutter.GetCurTime());
    if (reportLength)
        m_cutter.RefreshLength();
    return true;
}

// The transition is kept by its first clip, from which Set looks it up again. A null transition
// gives an empty reference and empty maps, and Set then returns false.
U7TransitionPropertyChangeCommand::U7TransitionPropertyChangeCommand(U7Cutter* cutter, U7Transition* transition)
    : m_cutter(*cutter), m_firstClip(*cutter, transition ? transition->FirstTrackClip() : nullptr)
{
    if (transition)
        transition->GetParameters(m_old, false);
    m_new = m_old;
}

// Only the length is limited here; other keys are stored as given.
void U7TransitionPropertyChangeCommand::SetProperty(const std::string& key, const std::string& value)
{
    m_new[key] = key == TransitionParam::kLength.key ? TransitionParam::kLength.Limit(value) : value;
}

bool U7TransitionPropertyChangeCommand::Set(const ParamMap& parameters)
{
    const U7TrackClip* clip = m_firstClip.Get();
    U7Transition* transition = clip ? clip->GetTransition(false) : nullptr;
    if (!transition)
        return false;
    transition->SetParameters(parameters);
    // Must follow SetParameters, which may have brought a length that the two clips have no room
    // for.
    transition->FitToClips();
    if (m_firstClip.IsTopLevel())
        m_cutter.onTransitonPropertyChanged(transition);
    m_cutter.Preview(m_cutter.GetCurTime());
    return true;
}

U7ClipCustomAttrCommand::U7ClipCustomAttrCommand(U7Cutter* cutter, U7TrackClip* clip, OpType op, const QString& name,
                                                 CustomizeAttrManager::AttrType type, bool flag, const QString& value)
    : TimelineCommand(cutter), m_clip(*cutter, clip), m_op(op), m_name(name), m_type(type), m_flag(flag), m_value(value)
{
}

bool U7ClipCustomAttrCommand::Apply(TimelineEditor& editor)
{
    U7TrackClip* clip = m_clip.Get();
    if (!clip)
        return false;
    // The capture copies the attributes before the change below. Undo puts the whole list back,
    // which works alike for an added, an overwritten and a removed attribute.
    editor.OnRewind(clip,
                    [attrs = clip->GetCustomizeAttrs()](U7TrackClip& current) { SetCustomizeAttrs(current, attrs); });
    if (m_op == OpType::Add)
        clip->AddCustomizeAttr(m_name, m_type, m_flag, m_value);
    else
        clip->RemoveCustomizeAttr(m_name);
    return true;
}

void U7ClipCustomAttrCommand::Announce()
{
    m_cutter.onClipPropertyChanged(m_clip.Get());
}

U7ImageClipApplyAdjustParamCommand::U7ImageClipApplyAdjustParamCommand(U7Cutter* cutter, U7TrackClip* source)
    : TimelineCommand(cutter), m_source(*cutter, source)
{
}

bool U7ImageClipApplyAdjustParamCommand::Apply(TimelineEditor& editor)
{
    const auto* source = m_source.As<U7VideoPropertyInterface>();
    if (!source)
        return false;
    // Taken once, before the loop, so that every target gets the same look.
    const QByteArray look = LookOf(*source);
    for (U7TrackClip* clip : m_cutter.GetClips()) {
        const auto* target = dynamic_cast<const U7VideoPropertyInterface*>(clip);
        if (!target || target == source)
            continue;
        // The target's own look is captured when this line runs, so it must stay ahead of
        // GiveLook; the other way round, undo would restore the copied look.
        editor.OnRewind(clip, [own = LookOf(*target)](U7TrackClip& current) { GiveLook(current, own); });
        GiveLook(*clip, look);
    }
    return true;
}

void U7ImageClipApplyAdjustParamCommand::Announce()
{
    m_cutter.Repreview();
}

// The current time is fixed here, so that a redo sets its key at the same place wherever the
// playhead is by then.
U7CropClipCommand::U7CropClipCommand(U7Cutter* cutter, U7TrackClip* clip, const U7ImageInterface::CropConfig& config)
    : TimelineCommand(cutter), m_clip(*cutter, clip), m_config(config), m_time(cutter->GetCurTime())
{
}

bool U7CropClipCommand::Apply(TimelineEditor& editor)
{
    U7TrackClip* clip = m_clip.Get();
    // Only videos and stickers store a crop.
    U7ImageInterface* picture = dynamic_cast<VisualClip*>(clip);
    // A clip that cannot be cropped stays unchanged but counts as done; only a missing clip fails.
    if (!picture)
        return clip != nullptr;
    // Must come before the first change to the clip, as undo returns to what is remembered here.
    editor.RememberParameters(clip);
    // A keyframed picture gets a key at this time, so it must lie within the clip.
    const U7Time time =
        clip->GetTrackPos() + U7Time::FromFrame(clip->ClampKeyFrameOffset(clip->GetOffsetFrame(m_time)));
    picture->SetCrop(m_config);
    if (m_config.enabled) {
        // The placement is saved at the first crop only. If crop A is followed by crop B, B is
        // fitted into the placement from before A, so repeated crops do not shrink the picture
        // step by step.
        if (!picture->HasPreCropImageParam())
            picture->SetPreCropImageParam(clip->GetImageParam(time));
        clip->SetImageParam(m_config.FitInto(picture->GetPreCropImageParam()), time);
    } else if (picture->HasPreCropImageParam()) {
        // Switching the crop off returns the picture to its saved placement. The saved copy is
        // then cleared, so that the next crop saves the placement of its own time.
        clip->SetImageParam(picture->GetPreCropImageParam(), time);
        picture->ClearPreCropImageParam();
    }
    return true;
}

void U7CropClipCommand::Announce()
{
    m_cutter.Repreview();
}

U7MirrorClipCommand::U7MirrorClipCommand(U7Cutter* cutter, U7TrackClip* clip) : m_cutter(*cutter), m_clip(*cutter, clip)
{
}

bool U7MirrorClipCommand::Redo()
{
    if (auto* picture = m_clip.As<U7ImageInterface>()) {
        // The flip is relative to the clip's present state, so a second run cancels the first.
        picture->SetMirror(!picture->IsMirror());
        m_cutter.Repreview();
    }
    // A clip that is not a picture is left alone and still counts as done.
    return m_clip.Get() != nullptr;
}

U7ChangeSceneRatioCommand::U7ChangeSceneRatioCommand(U7Cutter* cutter, U7PreviewSetting::RatioType ratio)
    : TimelineCommand(cutter), m_ratio(ratio)
{
}

bool U7ChangeSceneRatioCommand::Apply(TimelineEditor& editor)
{
    editor.ChangeRatio(m_ratio);
    return true;
}
