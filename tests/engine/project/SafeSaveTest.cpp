#include "DraftFixture.h"

#include "session/U7TemplateScene.h"

#include <QDir>

#include <csignal>
#include <set>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

/// Every state in which killing the process during `write` could leave the folder. A copy of this process runs it,
/// and is stopped before and after each system call.
std::set<FolderState> StatesDuring(const QString& folder, const std::function<void()>& write)
{
    const pid_t child = fork();
    if (child == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        raise(SIGSTOP);
        write();
        _exit(0);
    }
    std::set<FolderState> states;
    for (int status = 0; waitpid(child, &status, WUNTRACED) == child && WIFSTOPPED(status);) {
        states.insert(StateOf(folder));
        if (ptrace(PTRACE_SYSCALL, child, nullptr, nullptr) != 0) {
            ADD_FAILURE() << "the child cannot be traced";
            kill(child, SIGKILL);
        }
    }
    return states;
}

/// A saved draft with two template clips, and an unsaved edit that moves the second into the first one's place, so
/// that the scene file fits only its own template clip files.
class SafeSave : public DraftFixture {
protected:
    void SetUp() override
    {
        for (const QString& file : {MakeTemplate("short", 20), MakeTemplate("long", 50)})
            ASSERT_TRUE(U7TemplateScene::ImportTemplate(file));
        ASSERT_TRUE(manager.SaveProject());
        ASSERT_EQ(Reopen(), LoadError::None);
        oldDraft = Content();
        draft->RemoveClip({draft->GetClip(0, 0)}, {});
        newDraft = Content();
    }

    void ExpectOldOrNewIn(const std::set<FolderState>& states)
    {
        std::set<std::string> seen;
        for (const FolderState& state : states) {
            manager.CloseProject();
            Restore(folder, state);
            ASSERT_EQ(Reopen(), LoadError::None);
            const std::string opened = Content();
            ASSERT_THAT(opened, testing::AnyOf(oldDraft, newDraft));
            seen.insert(opened);
            // A save that fails on top of the interrupted one must not spoil it either.
            {
                const test::FullDisk disk(100);
                ASSERT_FALSE(manager.SaveProject());
            }
            Crash();
            ASSERT_EQ(Reopen(), LoadError::None);
            ASSERT_EQ(Content(), opened);
        }
        EXPECT_EQ(seen.size(), 2u);
        RecordProperty("states", static_cast<int>(states.size()));
    }

    std::string oldDraft;
    std::string newDraft;
};

} // namespace

TEST_F(SafeSave, AKillAtAnyMomentOfASaveLeavesTheOldDraftOrTheNew)
{
    ExpectOldOrNewIn(StatesDuring(folder, [this] { manager.SaveProject(); }));
}

TEST_F(SafeSave, AKillAtAnyMomentOfAnAutoSaveLeavesTheLastOneOrTheNew)
{
    draft.Undo();
    draft.AddText("only in the autosaves");
    oldDraft = Content();
    ASSERT_TRUE(manager.AutoSave());
    draft->RemoveClip({draft->GetClip(0, 0)}, {});
    newDraft = Content();
    AnswerAutoSave(true);
    ExpectOldOrNewIn(StatesDuring(folder, [this] { manager.AutoSave(); }));
}

TEST_F(SafeSave, AFullDiskIsReportedAndChangesNoFile)
{
    ASSERT_TRUE(manager.AutoSave());
    // Long enough that there is room for a template clip file but not for the scene file.
    draft.AddText(QString(20'000, 'x'));
    const FolderState before = StateOf(folder);
    for (const int room : {0, 100, 15'000}) {
        const test::FullDisk disk(room);
        EXPECT_FALSE(manager.SaveProject());
        EXPECT_FALSE(manager.AutoSave());
        EXPECT_FALSE(manager.SaveProjectAs(test::ScratchPath("elsewhere")));
        ASSERT_TRUE(StateOf(folder) == before) << room;
    }
    EXPECT_EQ(manager.GetProjectPath(), folder);
    ASSERT_TRUE(manager.SaveProject());
    EXPECT_THAT(QDir(folder + "/Template").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                testing::ElementsAre("tpl_0_0.cpl"));
}

TEST_F(SafeSave, AnAutoSaveIsRecoveredOnlyWhenTheUserSaysSo)
{
    ASSERT_TRUE(manager.AutoSave());
    Crash();
    ASSERT_EQ(Reopen(), LoadError::None);
    EXPECT_EQ(Content(), oldDraft) << "a script has nobody to ask";
    for (const bool apply : {false, true}) {
        Crash();
        AnswerAutoSave(apply);
        ASSERT_EQ(Reopen(), LoadError::None);
        EXPECT_EQ(Content(), apply ? newDraft : oldDraft);
    }
    ASSERT_TRUE(manager.SaveProject());
    EXPECT_FALSE(QFileInfo::exists(folder + "/.autosave"));

    manager.AutoSave();
    Crash();
    ASSERT_EQ(Reopen(), LoadError::None);
    EXPECT_EQ(Content(), newDraft);
    EXPECT_EQ(questions, 2) << "an autosave that equals the draft is not offered";
}

TEST_F(SafeSave, ADraftFileCutOffInTheMiddleOffersItsAutoSaveAndChangesNoFile)
{
    ASSERT_TRUE(manager.AutoSave());
    Crash();
    QByteArray scene = test::ReadFile(sceneFile);
    scene.truncate(scene.size() / 2);
    test::WriteFile(sceneFile, scene);
    const FolderState damaged = StateOf(folder);

    AnswerAutoSave(false);
    EXPECT_NE(Reopen(), LoadError::None);
    EXPECT_TRUE(StateOf(folder) == damaged);

    AnswerAutoSave(true);
    ASSERT_EQ(Reopen(), LoadError::None);
    EXPECT_EQ(Content(), newDraft);
    EXPECT_EQ(questions, 2);
    // Until the user saves, both stay as they are.
    Crash();
    EXPECT_TRUE(StateOf(folder) == damaged);
    ASSERT_EQ(Reopen(), LoadError::None);
    ASSERT_TRUE(manager.SaveProject());
    Crash();
    AnswerAutoSave(false);
    ASSERT_EQ(Reopen(), LoadError::None);
    EXPECT_EQ(Content(), newDraft);
}
