/*
 * Tests the undo history with commands that append letters to a text, so the text shows which
 * commands ran and in what order. A plain command runs and is recorded by CallCommand. While a
 * composite is active on the thread, new commands join it instead, and calling the composite
 * records them all as one step.
 */
#include "editing/U7CommandManager.h"
#include "editing/U7CompositeCommand.h"
#include "editing/U7Cutter.h"

#include <gtest/gtest.h>

#include <future>

namespace {

/// Appends its letter to a text.
class Append : public U7CommandBase {
public:
    Append(std::string& text, char letter, bool works = true) : m_text(text), m_letter(letter), m_works(works) {}

    bool Redo() override
    {
        if (m_works)
            m_text += m_letter;
        return m_works;
    }
    bool Undo() override
    {
        // Refuses unless its own letter is last, so undoing in the wrong order shows up, and an
        // empty text is never popped.
        if (!m_text.ends_with(m_letter))
            return false;
        m_text.pop_back();
        return true;
    }

private:
    std::string& m_text;
    char m_letter;
    bool m_works;
};

class CommandManager : public testing::Test {
protected:
    CommandManager()
    {
        manager.AddChangeCallback([this] { ++notices; });
    }
    // Destroying the shared manager gives each test a new history, and happens while the text its
    // commands refer to still exists.
    ~CommandManager() override { U7CommandManager::Destroy(); }

    U7CommandManager& manager = *U7CommandManager::Instance();
    std::string text;
    int notices = 0;
};

TEST_F(CommandManager, OnlyARecordedStepEndsTheRedoHistory)
{
    manager.CallCommand(new Append(text, 'a'));
    manager.Undo();
    EXPECT_EQ(notices, 2);

    auto* live = new Append(text, 'l');
    live->recordInHistory = false;
    // The command does run, as the 'l' below shows; false only says that no step was recorded.
    EXPECT_FALSE(manager.CallCommand(live));
    EXPECT_FALSE(manager.CallCommand(new Append(text, 'x', false)));
    EXPECT_FALSE(manager.CallCommand(nullptr));
    EXPECT_EQ(text, "l");
    EXPECT_EQ(notices, 2);
    EXPECT_TRUE(manager.CanRedo() && !manager.CanUndo());

    EXPECT_TRUE(manager.CallCommand(new Append(text, 'b')));
    EXPECT_FALSE(manager.CanRedo());
}

TEST_F(CommandManager, AStepThatCannotBeUndoneDropsOut)
{
    manager.CallCommand(new Append(text, 'a'));
    manager.CallCommand(new Append(text, 'b'));
    // Takes away the 'b' behind the history's back, so that the undo of the second command fails.
    text = "a";
    manager.Undo();
    EXPECT_FALSE(manager.CanRedo());
    manager.Undo();
    EXPECT_EQ(text, "");
    manager.Undo();
    // Two calls and three undos, counting the failed one and the one with nothing left to undo.
    EXPECT_EQ(notices, 5);
}

TEST_F(CommandManager, ACompositeIsOneStepAndRunsEachChildOnce)
{
    auto* root = new U7CompositeCommand;
    EXPECT_TRUE(manager.CallCommand(new Append(text, 'a')));
    EXPECT_FALSE(manager.CallCommand(new Append(text, 'x', false)));
    {
        U7CompositeCommand nested;
        // The nested composite is gone before the root runs, but its child stays part of the
        // root's step.
        nested.AddCommand(new Append(text, 'b'));
    }
    // Creating a command is enough to join the active root; it waits there until the root is
    // called.
    new Append(text, 'c');
    EXPECT_EQ(text, "a");
    // The active root belongs to the thread that created it.
    EXPECT_FALSE(std::async(U7CompositeCommand::HasActiveRoot).get());

    EXPECT_TRUE(manager.CallCommand(root));
    // The 'a' ran when it was called and is not run again, otherwise the text would hold it twice.
    EXPECT_EQ(text, "abc");
    EXPECT_FALSE(U7CompositeCommand::HasActiveRoot());
    manager.Undo();
    EXPECT_EQ(text, "");
    manager.Redo();
    EXPECT_EQ(text, "abc");
}

TEST_F(CommandManager, ACompositeThatFailsHalfWayIsTakenBack)
{
    auto* root = new U7CompositeCommand;
    new Append(text, 'a');
    new Append(text, 'b');
    new Append(text, 'x', false);
    new Append(text, 'c');
    // When 'x' fails, 'b' must be undone before 'a', as each removes only a letter at the end.
    EXPECT_FALSE(manager.CallCommand(root));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(manager.CanUndo());
}

TEST_F(CommandManager, ACompositeThatNothingJoinedLeavesNoStep)
{
    manager.CallCommand(new Append(text, 'a'));
    manager.Undo();
    notices = 0;

    EXPECT_FALSE(manager.CallCommand(new U7CompositeCommand));
    auto* emptied = new U7CompositeCommand;
    auto* taken = new Append(text, 'b');
    // This only takes the child out of the composite, so the test still has to delete it.
    U7CompositeCommand::DeleteCommand(taken);
    delete taken;
    EXPECT_FALSE(manager.CallCommand(emptied));

    EXPECT_FALSE(U7CompositeCommand::HasActiveRoot());
    EXPECT_FALSE(manager.CanUndo());
    EXPECT_EQ(notices, 0);
    // The redo history is still there, as no step was made.
    manager.Redo();
    EXPECT_EQ(text, "a");
}

TEST_F(CommandManager, NoOtherThreadGetsTheSceneDuringACommand)
{
    struct Probe : U7CommandBase {
        bool Redo() override
        {
            // The attempt needs a thread of its own, as it asks whether others are kept out. Redo
            // succeeds only if the lock could not be had.
            return std::async(std::launch::async,
                              [] { return !std::unique_lock(U7Cutter::Instance().Mutex(), std::try_to_lock); })
                .get();
        }
        bool Undo() override { return Redo(); }
    };
    EXPECT_TRUE(manager.CallCommand(new Probe));
    manager.Undo();
    // An undo that returned false would have dropped the step, so this shows that the lock was
    // held during Undo too.
    EXPECT_TRUE(manager.CanRedo());
}

} // namespace
