/*
 * Turns one edit of several clips into commands that undo together. The public calls go through
 * RunAsOneStep, which opens a composite where none is open, has the commands made under the
 * cutter's mutex and then hands the composite to the command manager. The commands are created
 * with `new` and their pointers are not kept here, as they join the open composite by themselves.
 * Apply alone uses m_beforeDrag: unrecorded steps fill it, and the recorded edit that ends the
 * drag uses it up.
 */
#include "properties/PropertyBatchApply.h"

#include "clipmodel/U7TrackClip.h"
#include "editing/U7CommandManager.h"
#include "editing/U7CompositeCommand.h"
#include "editing/U7Cutter.h"
#include "editing/U7PropertyBatchUpdateScope.h"
#include "editing/commands/U7AnimPropChangeCommand.h"
#include "editing/commands/U7AnimPropResetCommand.h"
#include "editing/commands/U7ClipPlaySpeedChangeCommand.h"
#include "editing/commands/U7ClipPropertyChangeCommand.h"

namespace {

std::vector<U7TrackClip*> WithoutNull(const std::vector<U7TrackClip*>& clips)
{
    std::vector<U7TrackClip*> kept;
    std::ranges::copy_if(clips, std::back_inserter(kept), [](const U7TrackClip* clip) { return clip != nullptr; });
    return kept;
}

/// One clip: its command runs at once. Several: they join a composite of their own, run as one step with one notice,
/// unless a composite is open already, which they join instead.
bool RunAsOneStep(const std::vector<U7TrackClip*>& given, bool record,
                  const std::function<void(U7TrackClip&)>& makeCommands)
{
    const std::vector<U7TrackClip*> clips = WithoutNull(given);
    if (clips.empty())
        return false;
    // Asked before `step` is made, because the answer has to be about a composite that the caller
    // opened.
    const bool joins = U7CompositeCommand::HasActiveRoot();
    // Lives until the function returns, so that it spans the CallCommand below. It gets null for a
    // single clip and inside an open composite.
    const U7PropertyBatchUpdateScope oneNotice(joins || clips.size() == 1 ? nullptr : &U7Cutter::Instance());
    std::unique_ptr<U7CompositeCommand> step = joins ? nullptr : std::make_unique<U7CompositeCommand>();
    if (step)
        step->recordInHistory = record;
    {
        const std::lock_guard lock(U7Cutter::Instance().Mutex());
        for (U7TrackClip* clip : clips)
            makeCommands(*clip);
    }
    // The mutex is free again here, as its block has ended. `release` gives the composite to the
    // manager; after joining there is nothing to call, since whoever opened the outer composite
    // runs it.
    if (step)
        U7CommandManager::Instance()->CallCommand(step.release());
    return true;
}

} // namespace

void PropertyBatchApply::Apply(const std::vector<U7TrackClip*>& clips, const Edit& edit, bool record)
{
    RunAsOneStep(clips, record, [&](U7TrackClip& clip) { MakeCommands(clip, edit(clip), record); });
    // The state at press is kept for the steps of a drag only.
    if (record)
        m_beforeDrag.clear();
}

void PropertyBatchApply::MakeCommands(U7TrackClip& clip, const ClipChange& change, bool record)
{
    U7Cutter& cutter = U7Cutter::Instance();
    // Created empty for an edit without a drag: the loop over before.parameters then does nothing,
    // and the command keeps its own initial values.
    ClipChange& before = m_beforeDrag[&clip];
    if (!change.parameters.empty()) {
        // Taken once, at the first step, before its command has changed the clip. With 10 at
        // press, steps of 12 and 15 and a final 20, the later edits find the map filled and leave
        // it, so undo returns to 10.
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
        // try_emplace stores the text of the first step and hands that same text to the later
        // ones. A plain edit finds no entry, stores its own state and gets it back unchanged.
        command->oldStateText = before.animated.try_emplace(id, command->oldStateText).first->second;
    }
}

bool PropertyBatchApply::ApplyReset(const std::vector<U7TrackClip*>& clips, const std::vector<int>& ids,
                                    const std::function<std::vector<std::string>(U7TrackClip&)>& values)
{
    if (ids.empty() || !values)
        return false;
    return RunAsOneStep(clips, true, [&](U7TrackClip& clip) {
        new U7AnimPropResetCommand(&U7Cutter::Instance(), &clip, ids, values(clip));
    });
}

bool PropertyBatchApply::ApplyPlaySpeed(const std::vector<U7TrackClip*>& clips, float speed, bool record)
{
    return RunAsOneStep(clips, record, [&](U7TrackClip& clip) {
        auto* command = new U7ClipPlaySpeedChangeCommand(&U7Cutter::Instance(), &clip);
        command->SetPlaySpeed(speed);
        command->refreshScene = true;
        command->recordInHistory = record;
    });
}

bool PropertyBatchApply::ApplyClipProp(const std::vector<U7TrackClip*>& clips, const std::string& key,
                                       const std::string& value, bool record, bool updateScene, bool lengthChanged)
{
    return RunAsOneStep(clips, record, [&](U7TrackClip& clip) {
        auto* command = new U7ClipPropertyChangeCommand(&U7Cutter::Instance(), &clip);
        command->SetProperty(key, value);
        command->refreshScene = updateScene;
        command->reportLength = lengthChanged;
        command->recordInHistory = record;
    });
}

bool PropertyBatchApply::ApplyClipProps(const std::vector<U7TrackClip*>& clips, const ParamMap& values, bool record)
{
    if (values.empty())
        return false;
    return RunAsOneStep(clips, record, [&](U7TrackClip& clip) {
        auto* command = new U7ClipPropertyChangeCommand(&U7Cutter::Instance(), &clip);
        for (const auto& [key, value] : values)
            command->SetProperty(key, value);
        command->recordInHistory = record;
    });
}

bool PropertyBatchApply::ApplyAnim(const std::vector<U7TrackClip*>& clips, int id, const ValueGetter& value,
                                   bool record, const ValueGetter& undoLookup)
{
    if (!value)
        return false;
    // Clips without the property are left out before anything is counted, or the test for the last
    // index could miss. If the second of three clips lacks `id`, two commands are made: index 0
    // notifies on undo, index 1 on redo.
    std::vector<U7TrackClip*> having;
    std::ranges::copy_if(clips, std::back_inserter(having),
                         [id](U7TrackClip* clip) { return clip && clip->GetAnimProperty(id); });
    std::size_t index = 0;
    return RunAsOneStep(having, record, [&](U7TrackClip& clip) {
        U7Cutter& cutter = U7Cutter::Instance();
        auto* command =
            new U7AnimPropChangeCommand(&cutter, &clip, clip.GetAnimProperty(id), cutter.GetCurTime(), value(&clip));
        command->recordInHistory = record;
        // The state at press comes from the caller here, not from m_beforeDrag. An empty text
        // leaves the old state that the command already holds.
        if (record && undoLookup) {
            if (std::string before = undoLookup(&clip); !before.empty())
                command->oldStateText = std::move(before);
        }
        // Each direction of the step notifies once, from the command that runs last.
        command->notifyOnRedo = index + 1 == having.size();
        command->notifyOnUndo = index == 0;
        ++index;
    });
}

bool PropertyBatchApply::ApplyAnim(const std::vector<U7TrackClip*>& clips, int id, const std::string& value,
                                   bool record, const ValueGetter& undoLookup)
{
    // Capturing by reference is enough, since the getter is called before this returns.
    return ApplyAnim(
        clips, id, [&](U7TrackClip*) { return value; }, record, undoLookup);
}
