/*
 * Runs commands inside a scene edit and keeps the finished ones on two stacks that own them. A
 * recorded command goes onto the undo stack and empties the redo stack; undo and redo pass the
 * newest step from one stack to the other. Children of an open composite are run but stay out of
 * both. The change callbacks run after the edit scope has closed.
 */
#include "editing/U7CommandManager.h"

#include "editing/SceneEditScope.h"
#include "editing/U7CompositeCommand.h"

#include <QMutex>

namespace {

U7CommandManager* s_instance = nullptr;
QMutex s_instanceMutex;

void DeleteNewestFirst(std::vector<std::unique_ptr<U7CommandBase>>& commands)
{
    while (!commands.empty())
        commands.pop_back();
}

} // namespace

U7CommandManager* U7CommandManager::Instance()
{
    const QMutexLocker lock(&s_instanceMutex);
    if (!s_instance)
        s_instance = new U7CommandManager;
    return s_instance;
}

void U7CommandManager::Destroy()
{
    const QMutexLocker lock(&s_instanceMutex);
    // The lock is held while the history is deleted, so a command's destructor must not call
    // Instance: this mutex is not recursive.
    delete std::exchange(s_instance, nullptr);
}

U7CommandManager::~U7CommandManager()
{
    ClearAllCommands();
}

bool U7CommandManager::CallCommand(U7CommandBase* command)
{
    if (!command || !RunAndRecord(command))
        return false;
    NotifyChanged();
    return true;
}

bool U7CommandManager::RunAndRecord(U7CommandBase* command)
{
    auto* composite = dynamic_cast<U7CompositeCommand*>(command);
    if (composite) {
        // Closed before it runs, so that commands made during the run do not join it and grow the
        // list being walked.
        composite->DetachFromActiveStack();
        // One that nothing joined is no step: it would only be an undo that does nothing.
        if (composite->IsEmpty()) {
            delete composite;
            return false;
        }
    }
    if (command->StopsPlayback())
        U7Cutter::Instance().StopIfPlaying();
    const SceneEditScope edit(U7Cutter::Instance());
    if (!composite && U7CompositeCommand::OwnsCommand(command))
        return U7CompositeCommand::RunChild(command);

    // Owned from here on, so every return below that does not record the command deletes it, still
    // inside the edit.
    std::unique_ptr<U7CommandBase> owned(command);
    if (!owned->DoIt())
        return false;
    // The timeline's own edits refuse this themselves; a command that only sets a clip's parameters, such as its
    // speed, is taken back here.
    if (U7Cutter& cutter = U7Cutter::Instance(); !cutter.FitsADraft()) {
        owned->Undo();
        Q_EMIT cutter.timelinePrompt(U7Cutter::PastTheLongestDraft());
        return false;
    }
    if (!owned->recordInHistory)
        return false;
    m_undo.push_back(std::move(owned));
    DeleteNewestFirst(m_redo);
    return true;
}

void U7CommandManager::Undo()
{
    Step(m_undo, m_redo, &U7CommandBase::Undo);
}

void U7CommandManager::Redo()
{
    Step(m_redo, m_undo, &U7CommandBase::Redo);
}

void U7CommandManager::Step(Stack& from, Stack& to, bool (U7CommandBase::*run)())
{
    if (!from.empty()) {
        if (from.back()->StopsPlayback())
            U7Cutter::Instance().StopIfPlaying();
        const SceneEditScope edit(U7Cutter::Instance());
        // Taken off first: when the run fails, the command is deleted here instead of going onto
        // the other stack.
        std::unique_ptr<U7CommandBase> command = std::move(from.back());
        from.pop_back();
        if ((*command.*run)())
            to.push_back(std::move(command));
    }
    NotifyChanged();
}

void U7CommandManager::ClearAllCommands()
{
    ++m_changes;
    DeleteNewestFirst(m_undo);
    DeleteNewestFirst(m_redo);
}

void U7CommandManager::AddChangeCallback(std::function<void()> callback)
{
    changeCallbacks.push_back(std::move(callback));
}

void U7CommandManager::NotifyChanged()
{
    ++m_changes;
    for (const auto& callback : changeCallbacks)
        callback();
}
