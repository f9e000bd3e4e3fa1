#include "properties/PropertyBatchApply.h"

#include "Audio/U7AudioClip.h"
#include "clips/U7VideoClip.h"
#include "editing/U7CommandManager.h"
#include "editing/U7CompositeCommand.h"
#include "editing/U7Cutter.h"
#include "editing/U7PropertyBatchUpdateScope.h"
#include "editing/commands/U7AnimPropChangeCommand.h"
#include "editing/commands/U7AnimPropResetCommand.h"
#include "editing/commands/U7ClipPlaySpeedChangeCommand.h"
#include "editing/commands/U7ClipPropertyChangeCommand.h"

namespace {

void RunAsOneStep(const std::vector<U7TrackClip*>& clips, bool record,
                  const std::function<void(U7TrackClip&)>& makeCommands)
{
    if (clips.empty())
        return;
    const U7PropertyBatchUpdateScope oneNotice(&U7Cutter::Instance());
    auto step = std::make_unique<U7CompositeCommand>();
    step->recordInHistory = record;
    {
        const std::lock_guard lock(U7Cutter::Instance().Mutex());
        for (U7TrackClip* clip : clips)
            makeCommands(*clip);
    }
    U7CommandManager::Instance()->CallCommand(step.release());
}

} // namespace

void PropertyBatchApply::Apply(const std::vector<U7TrackClip*>& clips, const Edit& edit, bool record)
{
    RunAsOneStep(clips, record, [&](U7TrackClip& clip) { MakeCommands(clip, edit(clip), record); });
    if (record)
        m_beforeDrag.clear();
}

void PropertyBatchApply::MakeCommands(U7TrackClip& clip, const ClipChange& change, bool record)
{
    U7Cutter& cutter = U7Cutter::Instance();
    ClipChange& before = m_beforeDrag[&clip];
    if (!change.parameters.empty()) {
        if (!record && before.parameters.empty())
            clip.GetParameters(before.parameters, false);
        auto* command = new U7ClipPropertyChangeCommand(&cutter, &clip);
        for (const auto& [key, text] : change.parameters)
            command->SetProperty(key, text);
        // All of them: on its way a drag may have squeezed other values too.
        for (const auto& [key, text] : before.parameters)
            command->SetInitProperty(key, text);
    }
    for (const auto& [id, text] : change.animated) {
        U7AnimPropertyInterface* property = clip.GetAnimProperty(id);
        if (!property)
            continue;
        auto* command = new U7AnimPropChangeCommand(&cutter, &clip, property, cutter.GetCurTime(), text);
        command->oldStateText = before.animated.try_emplace(id, command->oldStateText).first->second;
    }
}

void PropertyBatchApply::ApplyReset(const std::vector<U7TrackClip*>& clips, const std::vector<int>& ids,
                                    const std::function<std::vector<std::string>(U7TrackClip&)>& values)
{
    RunAsOneStep(clips, true, [&](U7TrackClip& clip) {
        new U7AnimPropResetCommand(&U7Cutter::Instance(), &clip, ids, values(clip));
    });
}

void PropertyBatchApply::ApplyPlaySpeed(const std::vector<U7TrackClip*>& clips, float speed)
{
    RunAsOneStep(clips, true, [&](U7TrackClip& clip) {
        const auto* video = dynamic_cast<U7VideoClip*>(&clip);
        const auto* sound = dynamic_cast<U7AudioClip*>(&clip);
        if (!video && !sound)
            return;
        const float previous = video ? video->GetPlaySpeed() : sound->GetPlaySpeed();
        auto* command = new U7ClipPlaySpeedChangeCommand(&U7Cutter::Instance(), &clip, previous);
        command->SetPlaySpeed(speed);
        command->refreshScene = true;
    });
}
