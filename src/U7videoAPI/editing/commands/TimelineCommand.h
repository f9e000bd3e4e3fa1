#pragma once

#include "editing/TimelineEditor.h"
#include "editing/U7CommandBase.h"

class U7Cutter;

/// A command that only says how to make its change, out of the edits of `TimelineEditor`. Their journal
/// undoes it, and rolls it back when it fails half-way.
class TimelineCommand : public U7CommandBase {
public:
    bool Redo() final;
    bool Undo() final;

protected:
    explicit TimelineCommand(U7Cutter* cutter) : m_cutter(*cutter) {}

    /// Makes the change; always meets the timeline as it was at the first run.
    virtual bool Apply(TimelineEditor& editor) = 0;
    /// Sends the notices that follow a run, also a refused one, as well as an undo.
    virtual void Announce() {}
    /// False for changes that the user may well make while watching or listening. Every other command of the timeline
    /// stops playback here, which is why the facade's edits do not; the stop is asked for and not waited for.
    virtual bool StopsPlayback() const { return true; }

    U7Cutter& m_cutter;

private:
    EditJournal m_journal;
};
