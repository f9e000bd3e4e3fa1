#pragma once

/// One change of the draft that can be taken back. Made with `new` and handed to
/// `U7CommandManager::CallCommand`; while a `U7CompositeCommand` is open on the thread, a new command
/// joins it by itself and belongs to it instead. A run that returns false has changed nothing.
class U7CommandBase {
public:
    U7CommandBase(const U7CommandBase&) = delete;
    U7CommandBase& operator=(const U7CommandBase&) = delete;
    virtual ~U7CommandBase() = default;

    /// The first run.
    virtual bool DoIt() { return Redo(); }
    virtual bool Undo() = 0;
    virtual bool Redo() = 0;

    /// Whether running it, or taking it back, stops playback first: the undo manager asks for that, without waiting,
    /// for every command that it runs. False for changes that the user may well make while watching or listening.
    virtual bool StopsPlayback() const { return false; }

    /// Cleared for the live steps of a drag, which run and leave no trace in the history.
    bool recordInHistory = true;

protected:
    explicit U7CommandBase(bool registerWithRoot = true);
};
