#include "clipmodel/DraftFolder.h"
#include "clipmodel/U7Material.h"
#include "clipmodel/U7TrackClip.h"
#include "editing/U7CommandManager.h"
#include "kit/MessageBoxBase.h"
#include "resources/ItemGrid.h"
#include "resources/ManagerItem.h"
#include "resources/ai/PageHighResFix.h"
#include "session/AssetLibraryManager.h"
#include "session/U7ProjectManager.h"
#include "shell/PageSubType.h"
#include "shell/PageType.h"
#include "shell/U7VideoApp.h"
#include "support/AppEditor.h"
#include "support/CloudService.h"
#include "support/LogCapture.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"
#include "timeline/TimelineScene.h"

#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <functional>

using namespace test;

namespace {

class Drafts : public testing::Test {
protected:
    // A test may choose another drafts folder; that choice lasts as long as the program.
    ~Drafts() override { U7ProjectManager::SetDefaultRoot({}); }

    static QString Folder() { return U7ProjectManager::Instance().GetProjectPath(); }

    static QMap<QString, QByteArray> EveryFile()
    {
        QMap<QString, QByteArray> files;
        for (QDirIterator walk(U7ProjectManager::DefaultProjectRoot(), QDir::Files | QDir::Hidden,
                               QDirIterator::Subdirectories);
             walk.hasNext();) {
            const QString path = walk.next();
            files[path] = ReadFile(path);
        }
        return files;
    }

    AppEditor editor;
    const QString folder = Folder();
    QSignalSpy left{&editor.window, &EditorWindow::showInitialWindow};
};

TEST_F(Drafts, ClosingTheWindowSavesAndTheDraftOpensAgain)
{
    editor.Add(MakeVideo("film.mp4"));
    const std::string saved = editor.Saved();
    editor.window.close();
    EXPECT_EQ(left.count(), 1);
    EXPECT_FALSE(editor.window.isVisible());

    ASSERT_TRUE(editor.window.openProject(folder));
    editor.window.showWhenPreviewReady();
    EXPECT_EQ(editor.Saved(), saved);
    EXPECT_TRUE(editor.MonitorShows(0));
}

TEST_F(Drafts, ClosingADraftKeepsTheClipsAndTracksThatThisBuildCannotRead)
{
    editor.Add(MakePicture("still.png"));
    editor.window.close();
    const QString sceneFile = DraftFolder(folder).FindProjectJson();
    ASSERT_FALSE(sceneFile.isEmpty());
    // As a newer build may write it: a clip of a kind unknown here beside the picture, and a track of such a kind.
    QByteArray text = ReadFile(sceneFile);
    ASSERT_TRUE(text.contains(R"("clips":[{)"));
    text.replace(R"("clips":[{)", R"("clips":[{"type":99,"id":"beside","duration":1000,"trackPos":5000},{)");
    text.replace(R"("tracks":[)", R"("tracks":[{"type":99,"clips":[{"type":99,"id":"alone","duration":1000}]},)");
    WriteFile(sceneFile, text);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(editor.window.openProject(folder));
        editor.window.showWhenPreviewReady();
        const auto* timeline = editor.window.findChild<TimelineScene*>();
        ASSERT_TRUE(timeline);
        EXPECT_EQ(timeline->PromptText(), "草稿中有此版本无法读取的片段或轨道，未显示，保存时原样保留");
        editor.window.close();
        const QByteArray saved = ReadFile(sceneFile);
        EXPECT_TRUE(saved.contains(R"("id":"beside")"));
        EXPECT_TRUE(saved.contains(R"("id":"alone")"));
        EXPECT_TRUE(saved.contains("still.png"));
    }
}

TEST_F(Drafts, ANewDraftStartsWithNoHistoryAndAnEmptyOneIsDeleted)
{
    editor.Add(MakePicture("still.png"));
    editor.Press(Qt::Key_N, Qt::ControlModifier);
    const QString empty = Folder();
    EXPECT_NE(empty, folder);
    EXPECT_FALSE(U7CommandManager::Instance()->CanUndo());
    editor.ChooseFromMenu("action_quite");
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_FALSE(QDir(empty).exists());
}

TEST_F(Drafts, AnEmptyDraftThatTheUserSavedOrOpenedIsKeptWhenLeft)
{
    // Saved with no track, as a user leaves a draft to fill later: it is no longer the program's to throw away.
    editor.Press(Qt::Key_S, Qt::ControlModifier);
    const QString sceneFile = DraftFolder(folder).FindProjectJson();
    ASSERT_FALSE(sceneFile.isEmpty());
    editor.ChooseFromMenu("action_quite");
    EXPECT_TRUE(QFileInfo::exists(sceneFile));

    ASSERT_TRUE(editor.window.openProject(folder));
    editor.window.showWhenPreviewReady();
    editor.ChooseFromMenu("action_quite");
    EXPECT_TRUE(QFileInfo::exists(sceneFile));
}

TEST_F(Drafts, AnEmptyDraftSavedAmongOtherFilesStaysThereWithThem)
{
    const QString letter = WriteFile(ScratchPath("documents/letter.txt"), "Dear");
    editor.prompts.files = {{QFileInfo(letter).path()}};
    editor.ChooseFromMenu("action_saveas");
    ASSERT_EQ(Folder(), QFileInfo(letter).path());
    const QString sceneFile = Folder() + "/" + QFileInfo(Folder()).fileName() + ".json";
    ASSERT_TRUE(QFileInfo::exists(sceneFile));
    editor.window.close();
    EXPECT_EQ(ReadFile(letter), "Dear");
    EXPECT_TRUE(QFileInfo::exists(sceneFile));

    ASSERT_TRUE(editor.window.openProject(QFileInfo(letter).path()));
    editor.window.close();
    EXPECT_TRUE(QFileInfo::exists(sceneFile));
}

/// The page's button of that text, pressed as a user does.
void Press(QWidget* page, const QString& text)
{
    for (QPushButton* button : page->findChildren<QPushButton*>()) {
        if (button->isVisibleTo(page) && button->text() == text)
            return QTest::mouseClick(button, Qt::LeftButton);
    }
    ADD_FAILURE() << "no button " << text.toStdString();
}

TEST(DraftsLeft, WithTheVideosRepairedForTheUserAreKeptWithThem)
{
    const CloudService service;
    AppEditor editor;
    editor.LogIn(service.SignIn());
    const QString folder = U7ProjectManager::Instance().GetProjectPath();
    const QSignalSpy left(&editor.window, &EditorWindow::showInitialWindow);
    QWidget* page = editor.window.switchPage(PageType::Toolbox, PageSubType::AI_HighResolutionLocal);
    ASSERT_TRUE(qobject_cast<PageHighResFix*>(page));
    for (const QString& name : {"a.mp4", "b.mp4"}) {
        editor.prompts.files << QStringList{MakeVideo(name, {.size = {320, 180}, .frames = 10})};
        Press(page, "导入");
    }
    Press(page, "开始修复");
    const auto repaired = [&] {
        QStringList files;
        for (const ManagerItem* item : page->findChildren<ManagerItem*>()) {
            if (item->GetText().startsWith("已修复_"))
                files << item->GetMaterial()->GetFilePath();
        }
        return files;
    };
    ASSERT_TRUE(WaitUntil([&] { return repaired().size() == 2; }, std::chrono::minutes(1)));
    const QStringList results = repaired();
    QMap<QString, QByteArray> before;
    for (const QString& file : results)
        before[file] = ReadFile(file);

    // Nothing went onto the timeline, but the draft holds what the user asked the program to make.
    editor.window.close();
    EXPECT_EQ(left.count(), 1);
    for (const QString& file : results) {
        EXPECT_TRUE(file.startsWith(folder + "/")) << file.toStdString();
        EXPECT_EQ(ReadFile(file), before.value(file)) << file.toStdString();
    }
    EXPECT_FALSE(DraftFolder(folder).FindProjectJson().isEmpty());
    ASSERT_TRUE(editor.window.openProject(folder));
}

// The copy that a clip took of a file of the cloud's library can be fetched again: once the clip is gone, the new draft
// holds nothing of the user's, and goes with it.
TEST_F(Drafts, ANewDraftWhoseCloudClipWentIsDeletedWithTheCopyItTook)
{
    const CloudService service;
    const U7Material library(ResourceType::Video, service.ServeFile("/files/b.mp4", MakeVideo("b.mp4")), "b",
                             ResourceSubType::Network, 9);
    const U7TrackClip* clip = editor.Add(library);
    ASSERT_TRUE(clip);
    const QString copy = clip->GetFilepath();
    ASSERT_TRUE(copy.startsWith(folder + "/Medias/")) << copy.toStdString();
    editor.Press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(editor.Cutter()->GetTrackCount(), 0);
    ASSERT_TRUE(QFileInfo(copy).isFile());
    editor.window.close();
    EXPECT_EQ(left.count(), 1);
    EXPECT_FALSE(QDir(folder).exists());
}

/// The ways out of the editor that keep or clear a new draft.
struct Leaving {
    const char* name;
    std::function<void(MainWindow& window)> leave;
};

const Leaving kLeavings[] = {
    {"ByClosingTheWindow", [](MainWindow& window) { window.close(); }},
    // As the session's end or a signal to end asks, with nobody to answer a box.
    {"AtAForcedExit", [](MainWindow&) { Q_EMIT U7VideoApp::GetU7VideoApp()->forceExit(); }},
};

class DraftsLeaving : public Drafts, public testing::WithParamInterface<Leaving> {};

TEST_P(DraftsLeaving, ANewDraftLeftWithAnImportInItsMediaPanelIsKeptWithIt)
{
    const QString film = MakeVideo("film.mp4");
    QWidget* page = editor.window.switchPage(PageType::Media, PageSubType::Local_Media);
    ASSERT_TRUE(page);
    editor.prompts.files << QStringList{film};
    Press(page, "导入");
    ASSERT_TRUE(WaitUntil([&] { return page->findChild<ItemGrid*>()->Items().size() == 1; }));
    GetParam().leave(editor.window);
    ASSERT_TRUE(QDir(folder).exists());
    // The draft's own first save is no other editor's: keeping it asks nothing.
    EXPECT_TRUE(editor.prompts.texts.isEmpty()) << editor.prompts.texts.join("\n").toStdString();

    ASSERT_TRUE(editor.window.openProject(folder));
    const std::vector<AssetInfo> listed =
        AssetLibraryManager::GetInstance().GetAssets(AssetType::MEDIA_ASSET, AssetSourceType::LOCAL_MEDIA);
    ASSERT_EQ(listed.size(), 1U);
    EXPECT_EQ(listed[0].path, film);
}

TEST_P(DraftsLeaving, ANewDraftThatAnotherEditorSavedMeanwhileIsNotThrownAway)
{
    // Listed on the start window from its first save, and opened and saved there in another editor.
    const QString sceneFile = DraftFolder(folder).FindProjectJson();
    ASSERT_FALSE(sceneFile.isEmpty());
    const QByteArray theirs = ReadFile(sceneFile) + "\n";
    WriteFile(sceneFile, theirs);

    // Whatever this editor is told to do with the other's save, the draft is no longer its own to delete.
    GetParam().leave(editor.window);
    EXPECT_TRUE(QFileInfo::exists(sceneFile));
}

INSTANTIATE_TEST_SUITE_P(Ways, DraftsLeaving, testing::ValuesIn(kLeavings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Drafts, TheTitleBarNamesTheDraftWithTheDotsInItsName)
{
    const QString named = ScratchPath("drafts/v1.2");
    ASSERT_TRUE(QDir().mkpath(named));
    editor.prompts.files = {{named}};
    editor.ChooseFromMenu("action_saveas");
    ASSERT_EQ(Folder(), named);
    EXPECT_EQ(editor.window.findChild<QLabel*>("label_title")->text(), "v1.2");
}

TEST_F(Drafts, SavingAsAsksBeforeWritingOverAnotherDraftAndRefusesTheDraftsFolder)
{
    editor.Add(MakePicture("still.png"));
    editor.Press(Qt::Key_N, Qt::ControlModifier);
    const QString second = Folder();
    editor.Add(MakeVideo("film.mp4"));
    const auto before = EveryFile();

    // Declined, and the drafts folder itself, where the draft would be missing from the list of drafts.
    editor.prompts.files = {{folder}, {U7ProjectManager::DefaultProjectRoot()}, {second}};
    editor.prompts.buttons = {1};
    editor.ChooseFromMenu("action_saveas");
    editor.ChooseFromMenu("action_saveas");
    EXPECT_EQ(editor.prompts.texts.size(), 2);
    EXPECT_EQ(Folder(), second);
    EXPECT_EQ(EveryFile(), before);

    // Its own folder is no other draft's.
    editor.ChooseFromMenu("action_saveas");
    EXPECT_EQ(editor.prompts.texts.size(), 2);

    editor.prompts.files = {{folder}};
    editor.ChooseFromMenu("action_saveas");
    EXPECT_EQ(editor.prompts.texts.size(), 3);
    EXPECT_EQ(Folder(), folder);
    editor.window.close();
    ASSERT_TRUE(editor.window.openProject(folder));
    EXPECT_EQ(editor->GetClips().size(), 1);
    EXPECT_EQ(editor->GetClips().front()->GetType(), ResourceType::Video);
}

TEST_F(Drafts, ADamagedOrMissingDraftIsReportedAndNoFileChanges)
{
    editor.Add(MakePicture("still.png"));
    editor.window.close();
    const QString root = U7ProjectManager::DefaultProjectRoot();
    WriteFile(root + "/damaged/damaged.json", "{\"tracks\": [");
    const auto before = EveryFile();
    for (const auto& [name, text] : {std::pair{"/damaged", QString("草稿文件加载失败，请检查草稿文件是否已损坏")},
                                     {"/missing", "找不到草稿：" + root + "/missing"}}) {
        EXPECT_FALSE(editor.window.openProject(root + name));
        EXPECT_EQ(std::exchange(editor.prompts.texts, {}), QStringList{text});
        editor.window.showInitialWidget();
        EXPECT_EQ(EveryFile(), before);
    }
}

TEST_F(Drafts, AFailedSaveIsReportedAndTheUserMayStay)
{
    editor.Add(MakePicture("still.png"));
    {
        const FullDisk full(16);
        editor.Press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(editor.prompts.texts.size(), 1);
        editor.prompts.buttons = {1};
        editor.window.close();
    }
    EXPECT_EQ(editor.prompts.texts.size(), 2);
    EXPECT_TRUE(editor.window.isVisible());
    EXPECT_EQ(left.count(), 0);
    EXPECT_EQ(editor->GetClips().size(), 1);
}

TEST_F(Drafts, AFailedCreateIsReportedAndLeadsBackToTheStartWindow)
{
    U7ProjectManager::SetDefaultRoot(WriteFile(ScratchPath("not a folder"), "x"));
    editor.Press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(editor.prompts.texts.size(), 1);
    EXPECT_EQ(left.count(), 1);
}

TEST_F(Drafts, AnAutoSaveIsOfferedAfterACrash)
{
    editor.Add(MakePicture("still.png"));
    ASSERT_TRUE(U7ProjectManager::Instance().AutoSave());
    const auto atTheCrash = EveryFile();
    editor.window.close();
    for (const auto& [path, bytes] : atTheCrash.asKeyValueRange())
        WriteFile(path, bytes);
    editor.prompts.buttons = {1};
    ASSERT_TRUE(editor.window.openProject(folder));
    EXPECT_EQ(editor.prompts.texts.size(), 1);
    EXPECT_EQ(editor->GetClips().size(), 1);

    // The scene file that the restored work replaces is the draft's own, not another editor's save.
    editor.window.showWhenPreviewReady();
    editor.Press(Qt::Key_S, Qt::ControlModifier);
    editor.window.close();
    EXPECT_EQ(editor.prompts.texts.size(), 1);
    EXPECT_EQ(left.count(), 2);
}

// Another editor of the same draft saved it meanwhile. Each save here, by the menu or at the close, notices that and
// asks; each answer keeps what it says, and nothing is written over without a word.
TEST_F(Drafts, ASaveAsksBeforeWritingOverWhatAnotherEditorSavedMeanwhile)
{
    editor.Press(Qt::Key_S, Qt::ControlModifier);
    const QString sceneFile = DraftFolder(folder).FindProjectJson();
    const QByteArray theirs = ReadFile(sceneFile);
    editor.Add(MakePicture("still.png"));
    editor.Press(Qt::Key_S, Qt::ControlModifier);
    const QByteArray ours = ReadFile(sceneFile);
    ASSERT_NE(ours, theirs);

    // The same bytes written again, as by a copy or a touch, are nobody else's work; nor are this editor's own saves.
    WriteFile(sceneFile, ours);
    editor.Press(Qt::Key_S, Qt::ControlModifier);
    editor.Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(editor.prompts.texts.isEmpty());

    // Cancelled, then a copy elsewhere: the other's save stays.
    const QString copy = ScratchPath("copies/trip");
    ASSERT_TRUE(QDir().mkpath(copy));
    WriteFile(sceneFile, theirs);
    editor.prompts.buttons = {2, 1};
    editor.prompts.files = {{copy}};
    editor.Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(editor.prompts.texts.size(), 1);
    EXPECT_EQ(ReadFile(sceneFile), theirs);
    editor.ChooseFromMenu("action_save");
    EXPECT_EQ(editor.prompts.texts.size(), 2);
    EXPECT_EQ(ReadFile(sceneFile), theirs);
    EXPECT_EQ(Folder(), copy);
    EXPECT_TRUE(ReadFile(DraftFolder(copy).FindProjectJson()).contains("still.png"));

    // Back in the draft, which the other editor saves again: the close asks too, and may stay or write over it.
    editor.window.close();
    ASSERT_TRUE(editor.window.openProject(folder));
    editor.window.showWhenPreviewReady();
    editor.Add(MakePicture("still.png"));
    WriteFile(sceneFile, theirs + "\n");
    const int asked = editor.prompts.texts.size();
    editor.prompts.buttons = {2};
    editor.window.close();
    EXPECT_EQ(editor.prompts.texts.size(), asked + 1);
    EXPECT_TRUE(editor.window.isVisible());
    EXPECT_EQ(ReadFile(sceneFile), theirs + "\n");
    editor.prompts.buttons = {0};
    editor.window.close();
    EXPECT_EQ(editor.prompts.texts.size(), asked + 2);
    EXPECT_EQ(left.count(), 2);
    EXPECT_TRUE(ReadFile(sceneFile).contains("still.png"));
}

// With nobody to ask, as under a script or at a forced end, the save fails and says why; the work stays in the autosave
// for the next open, and an autosave never writes over another editor's.
TEST_F(Drafts, ASaveWithNobodyToAskFailsAndKeepsTheWorkWhereTheNextOpenOffersIt)
{
    U7ProjectManager& drafts = U7ProjectManager::Instance();
    editor.Press(Qt::Key_S, Qt::ControlModifier);
    const QString sceneFile = DraftFolder(folder).FindProjectJson();
    const QByteArray theirs = ReadFile(sceneFile) + "\n";
    editor.Add(MakePicture("still.png"));
    WriteFile(sceneFile, theirs);
    {
        const LogCapture log;
        EXPECT_FALSE(drafts.SaveProject());
        EXPECT_TRUE(log.Lines().join('\n').contains("changed by someone else")) << log.Lines().join('\n').toStdString();
    }
    EXPECT_EQ(ReadFile(sceneFile), theirs);
    const QString autoSave = DraftFolder(folder).AutoSaveFile();
    EXPECT_TRUE(ReadFile(autoSave).contains("still.png"));

    const QByteArray othersAutoSave = ReadFile(autoSave) + "\n";
    WriteFile(autoSave, othersAutoSave);
    EXPECT_FALSE(drafts.AutoSave());
    EXPECT_EQ(ReadFile(autoSave), othersAutoSave);
    editor.window.close();
    EXPECT_TRUE(ReadFile(sceneFile).contains("still.png"));
    EXPECT_EQ(ReadFile(autoSave), othersAutoSave);
}

// A Save As leaves behind the old folder's autosave when another editor of that draft wrote it, as any save does; its
// own is gone, since the work is saved in the new folder.
// An empty draft that the program made goes when it is left unsaved, but not once another editor of it has saved its
// work there or keeps an autosave there: a forced end asks no one, and deletes nothing of theirs.
TEST_F(Drafts, AForcedEndLeavesAnEmptyDraftThatAnotherEditorWroteTo)
{
    const DraftFolder draft(folder);
    const QString sceneFile = draft.FindProjectJson();
    const QByteArray theirs = ReadFile(sceneFile) + "\n";
    WriteFile(sceneFile, theirs);
    Q_EMIT U7VideoApp::GetU7VideoApp()->forceExit();
    EXPECT_EQ(ReadFile(sceneFile), theirs);
    U7ProjectManager::Instance().CloseProject();

    // Their autosave alone, in a draft that they have not saved yet.
    ASSERT_TRUE(editor.window.createProject());
    const DraftFolder fresh(Folder());
    WriteFile(fresh.AutoSaveFile(), theirs);
    Q_EMIT U7VideoApp::GetU7VideoApp()->forceExit();
    EXPECT_EQ(ReadFile(fresh.AutoSaveFile()), theirs);
}

TEST_F(Drafts, ASaveAsKeepsTheAutoSaveThatAnotherEditorLeftInTheOldFolder)
{
    U7ProjectManager& drafts = U7ProjectManager::Instance();
    editor.Press(Qt::Key_S, Qt::ControlModifier);
    editor.Add(MakePicture("still.png"));
    const QString autoSave = DraftFolder(folder).AutoSaveFile();
    ASSERT_TRUE(drafts.AutoSave());
    const QString copy = ScratchPath("copies/trip");
    ASSERT_TRUE(QDir().mkpath(copy));

    editor.prompts.files = {{copy}};
    editor.ChooseFromMenu("action_saveas");
    ASSERT_EQ(Folder(), copy);
    EXPECT_FALSE(QFile::exists(autoSave)) << "this editor's own autosave outlived the save";

    const QString second = ScratchPath("copies/second");
    ASSERT_TRUE(QDir().mkpath(second));
    const QString copyAutoSave = DraftFolder(copy).AutoSaveFile();
    ASSERT_TRUE(drafts.AutoSave());
    const QByteArray others = ReadFile(copyAutoSave) + "\n";
    WriteFile(copyAutoSave, others);
    editor.prompts.files = {{second}};
    editor.ChooseFromMenu("action_saveas");
    ASSERT_EQ(Folder(), second);
    EXPECT_EQ(ReadFile(copyAutoSave), others);
}

TEST_F(Drafts, ATemplateIsSavedAndImportedAndAFailureIsReported)
{
    editor.Add(MakeVideo("film.mp4"));
    editor.prompts.files = {
        {WriteFile(ScratchPath("file"), "x") + "/opening.tpl"}, {ScratchPath("opening")}, {ScratchPath("opening.tpl")}};
    editor.ChooseFromMenu("actionSave_as_template");
    EXPECT_EQ(editor.prompts.texts.size(), 1);
    editor.ChooseFromMenu("actionSave_as_template");
    editor.ChooseFromMenu("actionImport_template");
    EXPECT_EQ(editor.prompts.texts.size(), 1);
    EXPECT_EQ(editor->GetTrackCount(), 2);
}

TEST(Feedback, ItsButtonsStandAtTheRightCancelBeforeSubmit)
{
    AppEditor editor;
    QRect cancel;
    QRect submit;
    int width = 0;
    WhenDialogOpens("FeedbackDialog", [&](QWidget& dialog) {
        const auto& box = dynamic_cast<MessageBoxBase&>(dialog);
        EXPECT_EQ(box.yesButton()->text(), "提交");
        cancel = box.cancelButton()->geometry();
        submit = box.yesButton()->geometry();
        width = dialog.width();
        dialog.close();
    });
    editor.ChooseFromMenu("action_feedback");
    EXPECT_LT(cancel.right(), submit.left());
    EXPECT_GT(cancel.left(), width / 2) << "the row starts with room to spare";
}

TEST(Feedback, StaysOpenUntilTheServiceHasIt)
{
    const CloudService service;
    service.Script("/feedback/submitFeedback", {.code = 500});
    AppEditor editor;
    WhenDialogOpens("FeedbackDialog", [&](QWidget& dialog) {
        const auto& box = dynamic_cast<MessageBoxBase&>(dialog);
        auto* text = dialog.findChild<QTextEdit*>();
        text->setPlainText("  ab  ");
        QTest::mouseClick(box.yesButton(), Qt::LeftButton);
        EXPECT_TRUE(WaitUntil([&] { return !editor.prompts.texts.isEmpty(); }));

        // A refusal keeps the dialog open with what was typed, without a word of its own.
        text->setPlainText(" abc ");
        QTest::mouseClick(box.yesButton(), Qt::LeftButton);
        EXPECT_TRUE(WaitUntil([&] { return service.Requests("/feedback/submitFeedback").size() == 1; }));
        EXPECT_TRUE(WaitUntil([&] { return box.yesButton()->isEnabled(); }));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(text->toPlainText(), " abc ");

        QTest::mouseClick(box.yesButton(), Qt::LeftButton);
        EXPECT_TRUE(WaitUntil([&] { return editor.prompts.texts.size() > 1; }));
    });
    editor.ChooseFromMenu("action_feedback");
    EXPECT_EQ(editor.prompts.texts, (QStringList{"反馈内容不少于3个字符", "您的反馈已成功提交！"}));
    EXPECT_TRUE(service.Requests("/feedback/submitFeedback").last().body.contains("PC-1.5.0.0-200"));
}

TEST(Feedback, ASilentServiceLeavesTheWindowAnsweringAndTheDialogOpenToSendAgain)
{
    const CloudService service;
    service.Script("/feedback/submitFeedback", {.hang = true});
    AppEditor editor;
    WhenDialogOpens("FeedbackDialog", [&](QWidget& dialog) {
        const auto& box = dynamic_cast<MessageBoxBase&>(dialog);
        auto* text = dialog.findChild<QTextEdit*>();
        text->setPlainText("导出卡住了");
        // Made inside the dialog's own loop, which is the user's: a wait of the submission's would nest in it.
        const Heartbeat heartbeat;
        QTest::mouseClick(box.yesButton(), Qt::LeftButton);
        EXPECT_TRUE(WaitUntil([&] { return service.Requests("/feedback/submitFeedback").size() == 1; }));
        EXPECT_FALSE(box.yesButton()->isEnabled());
        // The submission waits out the client's limit.
        EXPECT_TRUE(WaitUntil([&] { return box.yesButton()->isEnabled(); }, std::chrono::seconds(20)));
        EXPECT_EQ(heartbeat.NestedBeats(), 0);
        EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(500));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(text->toPlainText(), "导出卡住了");
        dialog.close();
    });
    editor.ChooseFromMenu("action_feedback");
    EXPECT_TRUE(editor.prompts.texts.isEmpty()) << editor.prompts.texts.join(" | ").toStdString();
}

/// What is sent is written to the log first, as it was typed.
TEST(Feedback, TheLogTellsWhatIsSentBeforeItGoes)
{
    const CloudService service;
    AppEditor editor;
    const LogCapture log;
    WhenDialogOpens("FeedbackDialog", [&](QWidget& dialog) {
        dialog.findChild<QTextEdit*>()->setPlainText(" 导出卡住了 ");
        dialog.findChild<QLineEdit*>()->setText("13800000000");
        QTest::mouseClick(dynamic_cast<MessageBoxBase&>(dialog).yesButton(), Qt::LeftButton);
        EXPECT_TRUE(WaitUntil([&] { return !editor.prompts.texts.isEmpty(); }));
    });
    editor.ChooseFromMenu("action_feedback");
    const QList<LoggedRequest> sent = service.Requests("/feedback/submitFeedback");
    ASSERT_EQ(sent.size(), 1);
    const QStringList lines = log.Lines();
    for (const QString& line :
         {QString("=== 反馈 ==="), QString("反馈内容： 导出卡住了 "), QString("联系方式：13800000000"),
          QString("软件版本：PC-1.5.0.0-200"), "SessionId：" + sent[0].Json()["sessionId"].toString()})
        EXPECT_TRUE(lines.contains(line)) << line.toStdString() << " in\n" << lines.join('\n').toStdString();
}

} // namespace
