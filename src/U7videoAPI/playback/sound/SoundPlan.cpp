#include "playback/sound/SoundPlan.h"

#include "Audio/U7AudioInterface.h"
#include "clipmodel/SceneBaseContainer.h"
#include "clipmodel/U7CompositeClipInterface.h"
#include "clipmodel/U7Track.h"
#include "clipmodel/U7TrackClip.h"

#include <mutex>
#include <unordered_map>

namespace {

bool MakesSound(U7Track::TrackType type)
{
    using enum U7Track::TrackType;
    return type == Audio || type == Video || type == Template;
}

/// False when the reading's check refuses a clip. The clips of a template are told apart from those of another use of
/// it by `holders`, the ids of the templates that hold them.
bool Collect(const SceneBaseContainer& scene, std::int64_t ms, SoundStep& step, const SoundReading& reading,
             const QString& holders = {})
{
    for (int index = 0; index < scene.GetTrackCount(); ++index) {
        const U7Track* track = scene.GetTrack(index);
        if (!track || !MakesSound(track->GetType()) || !track->GetEnableAudio())
            continue;
        U7TrackClip* clip = track->GetClip(ms);
        if (!clip || !clip->HasAudio())
            continue;
        if (reading.check && !reading.check(*clip))
            return false;
        if (clip->IsCompositeClip()) {
            // A template plays its own timeline from its start on.
            auto* composite = dynamic_cast<U7CompositeClipInterface*>(clip);
            if (composite && ms >= clip->GetTrackPos().toNormalTime() &&
                !Collect(*composite->GetSubSceneContainer(), clip->ConvertToClipTime(ms), step, reading,
                         holders + clip->GetIDString() + '/'))
                return false;
        } else if (const auto* source = dynamic_cast<const U7AudioInterface*>(clip)) {
            // A clip that is silent at this time needs no voice, nor its file open.
            std::optional<SoundingClip> sound = source->SoundAt(ms);
            if (!sound || (!reading.silentClips && sound->volume * sound->volumeScale == 0))
                continue;
            sound->clipId.prepend(holders);
            step.push_back(*std::move(sound));
        }
    }
    return true;
}

/// Should two sounds of a step still share an id, as copies of one record may, each gets a voice of its own.
void MakeVoicesDistinct(SoundStep& step)
{
    std::unordered_map<QString, int> seen;
    for (SoundingClip& sound : step) {
        if (const int earlier = seen[sound.clipId]++; earlier > 0)
            sound.clipId += QString("#%1").arg(earlier);
    }
}

} // namespace

std::vector<SoundStep> PlanSound(const SceneBaseContainer& scene, U7Time first, int count, int budget,
                                 const SoundReading& reading)
{
    std::vector<SoundStep> steps;
    const std::scoped_lock lock(scene.Mutex());
    std::ptrdiff_t read = 0;
    while (steps.empty() || (std::ssize(steps) < count && read < budget)) {
        SoundStep& step = steps.emplace_back();
        if (!Collect(scene, first.toNormalTime(), step, reading)) {
            steps.pop_back();
            break;
        }
        MakeVoicesDistinct(step);
        read += std::max<std::ptrdiff_t>(std::ssize(step), 1);
        ++first;
    }
    return steps;
}
