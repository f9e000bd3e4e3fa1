/*
 * Runs the repair page on real files: a test imports them, presses the start button, waits for the
 * labels and then looks at the results on disk. A label's prefix tells how far a file is, 待修复_
 * before its repair and 已修复_ after it, so most waits and checks go by the labels. The tests cover
 * a full run, a run without an open draft, a cancelled run and files that fail, and check where
 * results are written and that a failed or cancelled file keeps its first label.
 */
#include "Panel.h"

#include "PlatformPaths.h"
#include "resources/ai/PageHighResFix.h"
#include "session/U7ProjectManager.h"
#include "shell/controls/ProgressDialog.h"

#include "support/AppInput.h"
#include "support/AppPrompts.h"
#include "support/CloudService.h"
#include "support/Media.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>

using namespace test;

namespace {

// The page is declared last and so destroyed first, while the session and the service still stand.
class HighResFix : public testing::Test {
protected:
    void SetUp() override
    {
        session.LogIn(service.SignIn());
        page.resize(420, 700);
        ASSERT_TRUE(ShowActive(page));
    }

    // The tests read the list right after this call, so they count on the import being over when
    // the press returns.
    void Import(const QString& file)
    {
        session.prompts.files = {{file}};
        Press(&page, "导入");
    }
    // Looked up anew on each call. The tests count on import order: Items()[1] is the second file
    // imported.
    QList<ManagerItem*> Items() { return page.findChildren<ManagerItem*>(); }
    QStringList Labels()
    {
        QStringList labels;
        for (const ManagerItem* item : Items())
            labels << item->GetText();
        return labels;
    }
    // Also true before a run has made its dialog, so it tells the end of a run only once something
    // else has shown that the run began.
    bool Idle() { return !page.findChild<ProgressDialog*>() || !page.findChild<ProgressDialog*>()->isVisible(); }

    CloudService service;
    AppDraft session;
    PageHighResFix page;
};

TEST_F(HighResFix, RepairsEachImportedFileInTurnIntoTheDraftsMedia)
{
    const QString video = MakeVideo("clip.mp4", {.size = {320, 180}, .frames = 25, .rate = "25", .sound = "sine"});
    const QString picture = MakePicture("photo.jpeg", {160, 90});
    Press(&page, "开始修复");
    EXPECT_EQ(session.prompts.texts.last(), "请先导入视频");

    // A file that is no media adds no item, so the list below starts with the video.
    Import(WriteFile(ScratchPath("nothing.mp4"), "not media"));
    EXPECT_TRUE(Items().isEmpty());
    Import(video);
    Import(picture);
    EXPECT_EQ(Labels(), (QStringList{"待修复_clip.mp4", "待修复_photo.jpeg"}));
    for (const ManagerItem* item : Items())
        EXPECT_FALSE(item->CanAddToTimeline());

    Press(&page, "开始修复");
    ASSERT_TRUE(WaitUntil([&] { return Labels().filter("已修复_").size() == 2; }, std::chrono::minutes(1)));
    const QString folder = QDir(U7ProjectManager::Instance().GetProjectPath()).filePath("Medias/enhance");
    for (ManagerItem* item : Items()) {
        const QString file = item->GetMaterial()->GetFilePath();
        EXPECT_TRUE(QFileInfo(file).absolutePath() == QFileInfo(folder).absoluteFilePath()) << file.toStdString();
        // The new label takes the name of the result, not of the source: photo.jpeg comes out with
        // the ending .jpg.
        EXPECT_EQ(item->GetText(), "已修复_" + QFileInfo(file).fileName());
        EXPECT_TRUE(QFileInfo(file).size() > 0);
    }
    EXPECT_TRUE(Items()[1]->GetMaterial()->GetFilePath().endsWith(".jpg"));
    // Everything is repaired: a second press has nothing to do.
    ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
    Press(&page, "开始修复");
    EXPECT_EQ(session.prompts.texts.last(), "请先导入视频");
}

TEST_F(HighResFix, WithoutADraftTheResultGoesToTheProgramsDataAndNotToTheWorkingFolder)
{
    Import(MakePicture("alone.png", {160, 90}));
    // A draft that cannot be opened leaves none open.
    U7ProjectManager::Instance().OpenProject(ScratchPath("no such draft"), {});
    // Confirms the premise; with a draft still open the result would go to that draft's media.
    ASSERT_TRUE(U7ProjectManager::Instance().GetProjectPath().isEmpty());
    // An empty folder as the working folder makes a result written to a relative path show up as a
    // stray entry.
    const QString working = ScratchPath("started-here");
    ASSERT_TRUE(QDir().mkpath(working));
    const QString before = QDir::currentPath();
    QDir::setCurrent(working);

    Press(&page, "开始修复");
    // Kept in a variable because a failing ASSERT would return at once and leave the later tests
    // in the changed working folder.
    const bool repaired = WaitUntil([&] { return Labels().filter("已修复_").size() == 1; }, std::chrono::minutes(1));
    QDir::setCurrent(before);
    ASSERT_TRUE(repaired);
    const QString file = Items().first()->GetMaterial()->GetFilePath();
    EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(platform::DataFolder()).filePath("enhance"));
    EXPECT_TRUE(QDir(working).isEmpty());
}

TEST_F(HighResFix, CancellingTheFirstFileLeavesTheSecondForLater)
{
    // 250 frames at 25 a second are ten seconds of video, which leaves time to cancel in the
    // middle.
    const QString video = MakeVideo("long.mp4", {.size = {640, 360}, .frames = 250, .rate = "25"});
    Import(video);
    Import(MakePicture("second.png"));
    Press(&page, "开始修复");
    ProgressDialog* dialog = page.findChild<ProgressDialog*>();
    ASSERT_TRUE(dialog);
    // Progress above zero shows that the repair is under way, so the cancel meets a running job.
    ASSERT_TRUE(WaitUntil([&] { return dialog->GetValue() > 0; }));
    dialog->reject();
    ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
    // Gives a second repair, were one started after the cancel, time to show.
    RunEventsFor(std::chrono::milliseconds(500));
    EXPECT_EQ(Labels(), (QStringList{"待修复_long.mp4", "待修复_second.png"}));
}

/// Reads each box for a while, as a user does, while the program goes on with its events; notes the progress boxes
/// that are on show meanwhile.
class SlowReader : public ScriptedPrompts {
public:
    // Counts sightings, not boxes: one visible box adds 1 on each pass of the loop, so only zero
    // has a clear meaning.
    int progressShown = 0;

protected:
    int ShowMessage(QWidget* parent, const Message& message) override
    {
        QElapsedTimer reading;
        reading.start();
        while (reading.elapsed() < 1500) {
            RunEventsFor(std::chrono::milliseconds(50));
            // Dialogs are windows of their own, so they are found here even when they have a
            // parent.
            for (const QWidget* window : QApplication::topLevelWidgets())
                progressShown += qobject_cast<const ProgressDialog*>(window) && window->isVisible();
        }
        // The text is recorded only after the reading, so once texts is filled, progressShown is
        // complete for that message.
        return ScriptedPrompts::ShowMessage(parent, message);
    }
};

TEST_F(HighResFix, AFileThatFailsIsNamedBeforeTheNextOneStarts)
{
    // A picture of 16 bits a channel, which the repair does not take.
    QImage deep(64, 36, QImage::Format_RGBX64);
    deep.fill(Qt::darkCyan);
    const QString failing = ScratchPath("deep.png");
    ASSERT_TRUE(deep.save(failing));
    Import(failing);
    Import(MakePicture("second.png"));
    ASSERT_EQ(Items().size(), 2);

    // Takes over from the session's prompts while it lives, so the message lands in reader.texts.
    SlowReader reader;
    Press(&page, "开始修复");
    ASSERT_TRUE(WaitUntil([&] { return !reader.texts.isEmpty(); }, std::chrono::minutes(1)));
    EXPECT_EQ(reader.progressShown, 0);
    EXPECT_TRUE(reader.texts.first().startsWith("deep.png：")) << reader.texts.first().toStdString();
    // The run goes on with the next file.
    ASSERT_TRUE(WaitUntil([&] { return Labels().filter("已修复_").size() == 1; }, std::chrono::minutes(1)));
    // The failed file keeps its first label, so the one repaired item is the second.
    EXPECT_EQ(Labels().first(), "待修复_deep.png");
}

// A video cut short, its index whole and the frames behind the cut gone, reads up to the cut as if that were its end:
// its repair fails, naming the file as damaged or incomplete, and nothing of the half that it made is kept.
TEST_F(HighResFix, AVideoCutShortFailsAsDamagedAndLeavesNoResult)
{
    // faststart puts the index at the front of the file, so cutting off the second half takes
    // frames and leaves the index whole.
    const QString cut = MakeVideo(
        "partial.mp4", {.size = {320, 180}, .frames = 120, .rate = "30", .options = {"-movflags", "faststart"}});
    ASSERT_TRUE(QFile::resize(cut, QFileInfo(cut).size() / 2));
    Import(cut);
    ASSERT_EQ(Labels(), QStringList{"待修复_partial.mp4"});

    Press(&page, "开始修复");
    ASSERT_TRUE(WaitUntil([&] { return !session.prompts.texts.isEmpty() && Idle(); }, std::chrono::minutes(1)));
    RunEventsFor(std::chrono::milliseconds(500));
    // Compares the whole list, so a second message about the same file would fail too.
    EXPECT_EQ(session.prompts.texts,
              QStringList{"partial.mp4：" + QString("无法读取“%1”，文件可能已损坏或不完整").arg(cut)});
    EXPECT_EQ(Labels(), QStringList{"待修复_partial.mp4"});
    const QDir folder(QDir(U7ProjectManager::Instance().GetProjectPath()).filePath("Medias/enhance"));
    // A missing folder would also list no files, so the emptiness below means something only if
    // the folder exists.
    ASSERT_TRUE(folder.exists()) << qPrintable(folder.path());
    // Hidden files are listed as well, so a leftover under a hidden name is found.
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), QStringList{});
}

} // namespace
