#pragma once

#include "editing/commands/TimelineCommand.h"

/// Removes transitions; undo brings them back with their lengths and parameters.
class U7RemoveTransitionCommand : public TimelineCommand {
public:
    U7RemoveTransitionCommand(U7Cutter* cutter, const std::vector<U7Transition*>& transitions);

private:
    bool Apply(TimelineEditor& editor) override;
    void Announce() override;

    /// The clip before each transition.
    std::vector<ClipRef> m_transitions;
};
