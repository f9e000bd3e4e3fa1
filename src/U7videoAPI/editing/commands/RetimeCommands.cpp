// The commands that change how fast, and in which direction, a clip plays.

#include "Audio/U7AudioClip.h"
#include "clipmodel/U7DraftParam.h"
#include "clips/U7VideoClip.h"
#include "editing/ClipSnapshot.h"
#include "editing/SceneInvariants.h"
#include "editing/U7Cutter.h"
#include "editing/commands/U7ClipPlaySpeedChangeCommand.h"
#include "editing/commands/U7ReversePlayCommand.h"
#include "editing/commands/U7VideoSpeedCurveCommand.h"
#include "foundation/NumberText.h"
#include "plugins/U7Transition.h"

#include <algorithm>
#include <array>

namespace {

constexpr const char* kSpeedKey = U7TrackClip::kPlaySpeedKey;
constexpr const char* kCurveTypeKey = "speed_curve_type";

/// False for a clip that has no speed. Only a video clip has a curve to switch off.
bool SetSpeed(U7TrackClip& clip, float speed, bool curveOff = false)
{
    const ParamMap before = ParametersOf(clip);
    ParamMap parameters = before;
    const auto entry = parameters.find(kSpeedKey);
    if (entry == parameters.end())
        return false;
    entry->second = NumberText::Fixed(speed);
    if (const auto curve = parameters.find(kCurveTypeKey); curveOff && curve != parameters.end())
        curve->second = U7DraftParam::ToText(SpeedCurveType::None);
    if (parameters != before)
        clip.SetParameters(parameters);
    return true;
}

/// Whether the clip still meets the clip on the other side of that transition, where it had one.
bool Keeps(const U7Transition* transition)
{
    return !transition || SceneInvariants::JoinsTouchingClips(*transition);
}

float PlaySpeedOf(const U7TrackClip* clip)
{
    const auto* video = dynamic_cast<const U7VideoClip*>(clip);
    const auto* sound = dynamic_cast<const U7AudioClip*>(clip);
    return video ? video->GetPlaySpeed() : sound ? sound->GetPlaySpeed() : 1.0F;
}

/// Empty for a clip that has no speed.
std::string SpeedText(const U7TrackClip* clip)
{
    if (!clip)
        return {};
    const ParamMap parameters = ParametersOf(*clip);
    const auto entry = parameters.find(kSpeedKey);
    return entry == parameters.end() ? std::string() : entry->second;
}

} // namespace

RetimeCommand::RetimeCommand(U7Cutter* cutter, U7TrackClip* clip) : TimelineCommand(cutter), m_clip(*cutter, clip) {}

bool RetimeCommand::Apply(TimelineEditor& editor)
{
    U7TrackClip* clip = m_clip.Get();
    if (!clip)
        return false;
    const ClipSnapshot before(*clip);
    const std::array transitions{clip->GetTransition(true), clip->GetTransition(false)};
    const U7Track* track = clip->GetTrack();
    const bool done = Retime(*clip) && clip->GetDuration() > U7Time() && editor.RelieveOverlap(clip);
    Settle(*clip);
    // The transitions that no longer join two clips go with this step, and the user is told why, once. A clip
    // that changed track has lost them already.
    const bool hadTransition = transitions[0] || transitions[1];
    if (done && hadTransition && !m_toldOfTransitions &&
        (clip->GetTrack() != track || !std::ranges::all_of(transitions, Keeps))) {
        m_toldOfTransitions = true;
        Q_EMIT m_cutter.timelinePrompt(U7Cutter::tr("变速后片段与相邻片段不再相接，转场已移除"));
    }
    // Noted last, so that the clip has its old length again before it goes back between its old neighbours.
    editor.OnRewind(clip, [this, &editor, before](U7TrackClip& current) {
        editor.RestoreState(current, before);
        m_cutter.onClipPropertyChanged(&current);
    });
    m_cutter.onClipPropertyChanged(clip);
    return done;
}

void RetimeCommand::Announce()
{
    m_cutter.Repreview();
    if (refreshScene)
        m_cutter.RefreshScene();
    m_cutter.RefreshLength();
}

U7ClipPlaySpeedChangeCommand::U7ClipPlaySpeedChangeCommand(U7Cutter* cutter, U7TrackClip* clip, float oldSpeed)
    : RetimeCommand(cutter, clip), m_oldSpeed(oldSpeed), m_speedAtStart(SpeedText(clip))
{
    refreshScene = false;
}

U7ClipPlaySpeedChangeCommand::U7ClipPlaySpeedChangeCommand(U7Cutter* cutter, U7TrackClip* clip)
    : U7ClipPlaySpeedChangeCommand(cutter, clip, PlaySpeedOf(clip))
{
}

bool U7ClipPlaySpeedChangeCommand::DoIt()
{
    U7TrackClip* clip = m_clip.Get();
    if (!clip)
        return false;
    // Only a live drag before this command can have left the clip at another speed than the old one. A speed
    // that changed since, by an earlier command of the same step, is where this change starts from: going back
    // to the old speed outside the step's record would make its redo differ.
    if (SpeedText(clip) == m_speedAtStart && !SetSpeed(*clip, m_oldSpeed))
        return false;
    return Redo();
}

bool U7ClipPlaySpeedChangeCommand::Retime(U7TrackClip& clip)
{
    return m_newSpeed > 0 && SetSpeed(clip, m_newSpeed, m_curveOff);
}

U7VideoSpeedCurveCommand::U7VideoSpeedCurveCommand(U7Cutter* cutter, U7VideoClip* clip) : RetimeCommand(cutter, clip) {}

void U7VideoSpeedCurveCommand::SetCurveData(SpeedCurveType type, SpeedCurvePoints points,
                                            std::vector<SpeedCurveSampleData> samples)
{
    m_curve = {type, std::move(points), std::move(samples)};
}

void U7VideoSpeedCurveCommand::SetBakCurveData(SpeedCurveType type, SpeedCurvePoints points,
                                               std::vector<SpeedCurveSampleData> samples)
{
    m_backup = {type, std::move(points), std::move(samples)};
}

void U7VideoSpeedCurveCommand::Curve::ApplyTo(U7VideoClip& clip) const
{
    clip.SetCurveData(type, points);
    clip.SetPlaySpeedCurve(samples);
}

bool U7VideoSpeedCurveCommand::DoIt()
{
    if (auto* video = m_clip.As<U7VideoClip>(); video && m_backup) {
        Curve live;
        video->GetCurveData(live.type, live.points);
        if (live.type != m_backup->type || live.points != m_backup->points)
            m_backup->ApplyTo(*video);
    }
    return Redo();
}

bool U7VideoSpeedCurveCommand::Retime(U7TrackClip& clip)
{
    auto* video = dynamic_cast<U7VideoClip*>(&clip);
    if (video)
        m_curve.ApplyTo(*video);
    return video != nullptr;
}

U7ReversePlayCommand::U7ReversePlayCommand(U7Cutter* cutter, U7VideoClip* clip, bool reverse,
                                           const QString& reversedPath)
    : RetimeCommand(cutter, clip), m_reverse(reverse), m_reversedPath(reversedPath)
{
}

bool U7ReversePlayCommand::Retime(U7TrackClip& clip)
{
    auto* video = dynamic_cast<U7VideoClip*>(&clip);
    return video && (m_reverse ? video->ApplyReversedMedia(m_reversedPath) : video->RestoreOriginalMedia());
}
