#pragma once

#include "editing/BatchMoveInfo.h"
#include "editing/commands/TimelineCommand.h"

/// Moves a whole selection after one drag. Transitions between two moved clips go along; all others that
/// touch a moved clip are removed.
class U7BatchMoveClipCommand : public TimelineCommand {
public:
    /// The sign of `dx` says which clip of a group leads, so that none lands on one that has yet to move.
    U7BatchMoveClipCommand(U7Cutter* cutter, const std::vector<BatchMoveInfo>& moves, float dx, float dy);

private:
    bool Apply(TimelineEditor& editor) override;
    void Announce() override;

    /// In the order in which they move.
    std::vector<BatchMoveInfo> m_groups;
    bool m_movingLeft;
};
