/*
 * Runs Apply as one editor transaction that fills the journal; Undo rewinds that journal, Redo
 * clears it first, and the destructor makes the editor forget it.
 */
#include "editing/commands/TimelineCommand.h"

#include "editing/U7Cutter.h"

TimelineCommand::~TimelineCommand()
{
    m_cutter.Editor().ForgetJournal(m_journal);
}

bool TimelineCommand::Redo()
{
    TimelineEditor& editor = m_cutter.Editor();
    m_journal.clear();
    const bool done = editor.Transact(m_journal, [&] { return Apply(editor); });
    Announce();
    return done;
}

bool TimelineCommand::Undo()
{
    const bool undone = m_cutter.Editor().Rewind(m_journal);
    Announce();
    return undone;
}
