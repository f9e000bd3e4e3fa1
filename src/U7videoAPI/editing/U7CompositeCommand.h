#pragma once

#include "editing/U7CommandBase.h"

#include <memory>
#include <vector>

/// Makes one undo step out of many commands. The first composite opened on a thread is the root:
/// every command constructed on that thread joins it, and runs when the root is handed to
/// `U7CommandManager::CallCommand`. A composite opened inside another does nothing itself.
/// When a child fails, those that ran before it are taken back.
class U7CompositeCommand : public U7CommandBase {
public:
    U7CompositeCommand();
    ~U7CompositeCommand() override;

    bool DoIt() override;
    bool Undo() override;
    bool Redo() override;

    /// When any of its commands does.
    bool StopsPlayback() const override;

    bool IsRoot() const { return m_isRoot; }
    /// No command has joined: running it would change nothing.
    bool IsEmpty() const { return m_children.empty(); }
    /// Closes this composite: later commands no longer join it.
    void DetachFromActiveStack();
    /// Gives the command to the open root, unless it has joined already.
    void AddCommand(U7CommandBase* command);

    static bool HasActiveRoot();
    static void RegisterCommand(U7CommandBase* command);
    static bool OwnsCommand(const U7CommandBase* command);
    /// Takes the command out of the open root; the caller owns it again.
    static void DeleteCommand(U7CommandBase* command);
    /// Runs a child of the open root now instead of when the root is committed. A child that fails
    /// is deleted.
    static bool RunChild(U7CommandBase* command);

private:
    struct Child {
        std::unique_ptr<U7CommandBase> command;
        bool applied = false;
    };

    static std::vector<U7CompositeCommand*>& ActiveCompositeStack();
    static U7CompositeCommand* RootComposite();
    static Child* FindChild(const U7CommandBase* command);

    bool Apply(bool (U7CommandBase::*run)());
    bool TakeBack();

    const bool m_isRoot;
    std::vector<Child> m_children;
};
