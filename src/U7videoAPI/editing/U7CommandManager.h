#pragma once

#include "editing/U7CommandBase.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

/// Runs commands and keeps the undo and redo history, without a depth limit. Lives on the GUI
/// thread. Each run, undo and redo is one `SceneEditScope`: no frame is drawn meanwhile, and
/// `updateScene` is sent once at its end. Playback is stopped before a command that says it stops playback
/// (`U7CommandBase::StopsPlayback`) is run or taken back: asked for, never waited for.
class U7CommandManager {
public:
    static U7CommandManager* Instance();
    static void Destroy();

    /// Takes the command, runs it and records it. False when it failed (a command that leaves a clip beyond what a
    /// draft can hold is taken back and fails), and also when it ran with
    /// `recordInHistory` cleared or was a composite that no command joined, which leaves no step.
    /// A child of the open composite is only run, and stays its child.
    bool CallCommand(U7CommandBase* command);
    /// A step that fails drops out of the history.
    void Undo();
    void Redo();
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    /// Forgets the history without running the callbacks.
    void ClearAllCommands();

    void AddChangeCallback(std::function<void()> callback);
    /// Run in order after every recorded command, undo and redo. Never removed.
    std::vector<std::function<void()>> changeCallbacks;
    /// Counts the changes of the history: each recorded command, undo and redo, and each time it is forgotten. While
    /// the count stays as it was just after a command was recorded, that command is the latest step and alive.
    std::uint64_t Changes() const { return m_changes; }

private:
    using Stack = std::vector<std::unique_ptr<U7CommandBase>>;

    U7CommandManager() = default;
    ~U7CommandManager();

    bool RunAndRecord(U7CommandBase* command);
    void Step(Stack& from, Stack& to, bool (U7CommandBase::*run)());
    void NotifyChanged();

    Stack m_undo;
    Stack m_redo;
    std::uint64_t m_changes = 0;
};
