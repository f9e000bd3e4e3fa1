#pragma once

#include "editing/TimelineEditor.h"
#include "editing/U7CommandBase.h"

class U7Cutter;

/// A command that only says how to make its change, out of the edits of `TimelineEditor`. Their journal
/// undoes it, and rolls it back when it fails half-way.
class TimelineCommand : public U7CommandBase {
public:
    ~TimelineCommand() override;
    bool Redo() final;
    bool Undo() final;
    /// True but for changes that the user may well make while watching or listening.
    bool StopsPlayback() const override { return true; }

protected:
    explicit TimelineCommand(U7Cutter* cutter) : m_cutter(*cutter) {}

    /// Makes the change; always meets the timeline as it was at the first run.
    virtual bool Apply(TimelineEditor& editor) = 0;
    /// Sends the notices that follow a run, also a refused one, as well as an undo.
    virtual void Announce() {}
    U7Cutter& m_cutter;

private:
    EditJournal m_journal;
};
