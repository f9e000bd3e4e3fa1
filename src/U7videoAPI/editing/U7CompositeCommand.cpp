/*
 * Collects commands into one step and runs them in the order they joined. A stack per thread holds
 * the open composites; its front is the root, which takes ownership of registered commands. Each
 * child's applied flag tells which ones still have to run and which have to be taken back.
 */
#include "editing/U7CompositeCommand.h"

#include <algorithm>

U7CompositeCommand::U7CompositeCommand() : U7CommandBase(false), m_isRoot(!HasActiveRoot())
{
    ActiveCompositeStack().push_back(this);
}

U7CompositeCommand::~U7CompositeCommand()
{
    // The stack holds plain pointers and is per thread, so a composite must be destroyed on the
    // thread that opened it.
    DetachFromActiveStack();
}

bool U7CompositeCommand::DoIt()
{
    return Apply(&U7CommandBase::DoIt);
}

bool U7CompositeCommand::Redo()
{
    return Apply(&U7CommandBase::Redo);
}

bool U7CompositeCommand::Undo()
{
    return TakeBack();
}

bool U7CompositeCommand::Apply(bool (U7CommandBase::*run)())
{
    for (Child& child : m_children) {
        // A child that RunChild ran earlier must not run twice.
        if (child.applied)
            continue;
        child.applied = (*child.command.*run)();
        if (!child.applied) {
            TakeBack();
            return false;
        }
    }
    return true;
}

bool U7CompositeCommand::TakeBack()
{
    // Newest first, since later children ran on what earlier ones left. With A and B applied and C
    // failed, C is skipped, then B and A are undone.
    for (auto child = m_children.rbegin(); child != m_children.rend(); ++child) {
        if (child->applied && !child->command->Undo())
            return false;
        child->applied = false;
    }
    return true;
}

void U7CompositeCommand::DetachFromActiveStack()
{
    std::erase(ActiveCompositeStack(), this);
}

void U7CompositeCommand::AddCommand(U7CommandBase* command)
{
    if (!OwnsCommand(command))
        RegisterCommand(command);
}

bool U7CompositeCommand::HasActiveRoot()
{
    return RootComposite() != nullptr;
}

void U7CompositeCommand::RegisterCommand(U7CommandBase* command)
{
    // Without an open root the command stays with its caller.
    if (U7CompositeCommand* root = RootComposite(); root && command)
        root->m_children.push_back({std::unique_ptr<U7CommandBase>(command)});
}

bool U7CompositeCommand::OwnsCommand(const U7CommandBase* command)
{
    return FindChild(command) != nullptr;
}

void U7CompositeCommand::DeleteCommand(U7CommandBase* command)
{
    if (Child* child = FindChild(command)) {
        // Released first, so that erasing the emptied entry does not delete the command.
        static_cast<void>(child->command.release());
        std::erase_if(RootComposite()->m_children, [](const Child& each) { return !each.command; });
    }
}

bool U7CompositeCommand::StopsPlayback() const
{
    return std::ranges::any_of(m_children, [](const Child& child) { return child.command->StopsPlayback(); });
}

bool U7CompositeCommand::RunChild(U7CommandBase* command)
{
    if (command->DoIt()) {
        // Looked up only after the run: commands made by DoIt may join the root and move its
        // children in memory.
        FindChild(command)->applied = true;
        return true;
    }
    DeleteCommand(command);
    delete command;
    return false;
}

std::vector<U7CompositeCommand*>& U7CompositeCommand::ActiveCompositeStack()
{
    thread_local std::vector<U7CompositeCommand*> stack;
    return stack;
}

U7CompositeCommand* U7CompositeCommand::RootComposite()
{
    const auto& stack = ActiveCompositeStack();
    return stack.empty() ? nullptr : stack.front();
}

U7CompositeCommand::Child* U7CompositeCommand::FindChild(const U7CommandBase* command)
{
    U7CompositeCommand* root = RootComposite();
    if (!root)
        return nullptr;
    const auto child = std::find_if(root->m_children.begin(), root->m_children.end(),
                                    [command](const Child& each) { return each.command.get() == command; });
    return child == root->m_children.end() ? nullptr : &*child;
}
