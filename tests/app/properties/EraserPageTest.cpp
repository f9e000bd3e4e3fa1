/*
 * Runs the AI eraser page against a loopback service and checks the clip, the files, the requests
 * and the warnings. An erase uploads the clip's file, submits a job, polls its state and downloads
 * the result, whose path then replaces the clip's own. The tests steer this from the service's
 * side: SetPollsPerJob(0) keeps a job open until EndJobs, and Script makes one path fail, hang or
 * wait. The work goes on in the event loop, so tests wait for conditions, and run events for a
 * while before they check that something did not happen.
 */
#include "clipmodel/U7DraftResourceMgr.h"
#include "clips/U7VideoClip.h"
#include "compositor/U7VideoOutputBase.h"
#include "editing/commands/U7AdjustClipPosCommand.h"
#include "editor/PreviewWidget.h"
#include "foundation/U7TempFileManager.h"
#include "properties/video/VideoColorRubberPropertySub.h"
#include "shell/Features.h"
#include "shell/U7VideoApp.h"
#include "support/AppCloudPages.h"
#include "support/AppEditor.h"
#include "support/AppInput.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace test;

namespace {

/// The AI eraser page beside the editor's window, bound to a video clip, with the user logged in to the loopback
/// service.
class Eraser : public testing::Test {
protected:
    void SetUp() override
    {
        // The login comes before everything else, since an erase without one ends in a prompt and
        // sends nothing.
        editor.LogIn(service.SignIn());
        clip = AddVideo(source);
        ASSERT_TRUE(clip);
        // Made without a parent, so the unique_ptr is its only owner and a test may close the page
        // early with reset().
        page = std::make_unique<VideoColorRubberPropertySub>(nullptr);
        page->resize(400, 300);
        page->show();
        page->BindTrackClip(clip);
    }

    U7VideoClip* AddVideo(const QString& file)
    {
        // Starts where the timeline ends, so a further video comes after the earlier ones. The
        // result is null if the added clip is not a video clip.
        return dynamic_cast<U7VideoClip*>(editor.Add(file, editor->GetTimeLength()));
    }
    /// Trims the clip's start to that frame of its file, as a drag of its edge does.
    void TrimStart(U7TrackClip* video, int frame)
    {
        // Built while the clip still has its old position and length, which the command is given
        // here. The edge is then moved, and SetNewPos hands over the new ends before the command
        // runs.
        auto* trim =
            new U7AdjustClipPosCommand(editor.Cutter(), video, video->GetTrackPos(), video->GetDuration(), true);
        const U7Time start = video->GetTrackPos() + Frame(frame);
        editor->SetClipDuration(video, start, video->GetEndPos(), true, false);
        trim->SetNewPos(start, video->GetEndPos());
        ASSERT_TRUE(editor.Run(trim));
    }
    /// Turns the custom mode and the smart eraser on, and drags a box over the monitor's picture, which shows that
    /// frame of the clip's file.
    void DrawBox(int shownFrame = 0)
    {
        // A click toggles the box, so it is clicked only when off; a test may have turned the
        // custom mode on already.
        if (!page->findChild<QCheckBox*>("checkBox")->isChecked())
            QTest::mouseClick(page->findChild<QCheckBox*>("checkBox"), Qt::LeftButton);
        QTest::mouseClick(page->findChild<QPushButton*>("pushButton_smarterase"), Qt::LeftButton);
        // The monitor must show the picture before its rectangle is read, because the drag is
        // placed by that rectangle.
        ASSERT_TRUE(editor.MonitorShows(shownFrame));
        const QRect picture = editor.Cutter()->GetOutput()->GetOutputRect();
        // The drag runs from just inside the corner to the middle. In a picture of 320 by 180 it
        // goes from (20, 10) to (160, 90), which makes a box of about 140 by 80.
        DragThrough(editor.Canvas(), {picture.topLeft() + QPoint(20, 10), picture.center(),
                                      picture.topLeft() + QPoint(picture.width() / 2, picture.height() / 2)});
    }
    QPushButton* EraseButton() const
    {
        // The button is found by its caption. Testing isVisibleTo(page) passes over one with the
        // same caption that is hidden within the page; null means that none is on offer.
        for (QPushButton* button : page->findChildren<QPushButton*>()) {
            if (button->text() == "开始擦除" && button->isVisibleTo(page.get()))
                return button;
        }
        return nullptr;
    }
    void PressErase()
    {
        ASSERT_TRUE(WaitUntil([&] { return EraseButton(); }));
        QPushButton* button = EraseButton();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    bool Erased(const U7VideoClip* video) const { return video->GetFilepath().contains("_erased"); }

    // Members are destroyed from the last to the first: the page goes before the editor that holds
    // its clip, and the service outlives both.
    CloudService service;
    AppEditor editor;
    // The name has two dots on purpose: the result is called shot_erased.mp4, so the name is cut
    // at the first dot and not at the last.
    const QString source = MakeVideo("erase/shot.one.mp4", {.size = {320, 180}, .frames = 60});
    U7VideoClip* clip = nullptr;
    std::unique_ptr<VideoColorRubberPropertySub> page;
};

TEST_F(Eraser, ErasesTheClipsRangeIntoANewFileAndResetBringsBackTheSourceAndItsTrim)
{
    TrimStart(clip, 15);
    const QList<qint64> range = clip->GetClipStartEnd();
    // Frame 15 at 30 frames a second is 500 ms into the file; the range is in milliseconds of the
    // source, not of the timeline.
    ASSERT_EQ(range.value(0), 500);
    // Read before the erase, to show later that the source was left alone and that these very
    // bytes were uploaded.
    const QByteArray original = ReadFile(source);
    DrawBox(15);
    PressErase();
    ASSERT_TRUE(WaitUntil([&] { return Erased(clip); }, std::chrono::minutes(1)));
    EXPECT_EQ(QFileInfo(clip->GetFilepath()).fileName(), "shot_erased.mp4");
    EXPECT_TRUE(QFileInfo(clip->GetFilepath()).isFile());
    EXPECT_EQ(ReadFile(source), original);
    EXPECT_EQ(page->RunningTasks(), 0);
    EXPECT_TRUE(editor.prompts.texts.isEmpty()) << editor.prompts.texts.join('|').toStdString();

    const QList<LoggedRequest> submits = service.Requests(kMediaProcessSubmit);
    ASSERT_EQ(submits.size(), 1);
    const QJsonObject body = submits[0].Json();
    EXPECT_EQ(body["processType"].toString(), "VideoErase");
    // The trim travels as two times beside the file. The upload checked below is the whole source,
    // not the trimmed part.
    EXPECT_EQ(body["startTime"].toInteger(), range[0]);
    EXPECT_EQ(body["endTime"].toInteger(), range[1]);
    EXPECT_EQ(body["isSubtitles"].toInt(), 0);
    EXPECT_EQ(body["boxPosition"].toArray().size(), 4);
    EXPECT_EQ(body["widgetSize"].toArray().size(), 2);
    EXPECT_EQ(service.Uploaded(body["inputResourceId"].toInt()), original);

    // Only a press is sent, without a release: the reset acts on the press itself.
    QTest::mousePress(page->findChild<QPushButton*>("pushButton_reset"), Qt::LeftButton);
    EXPECT_EQ(clip->GetFilepath(), source);
    EXPECT_EQ(clip->GetClipStartEnd(), range);
}

TEST_F(Eraser, ASecondEraseOfTheSameSourceTakesAFreeNameAndKeepsTheFirstResult)
{
    U7VideoClip* twin = AddVideo(source);
    DrawBox();
    PressErase();
    ASSERT_TRUE(WaitUntil([&] { return Erased(clip); }, std::chrono::minutes(1)));
    const QString first = clip->GetFilepath();
    const QByteArray firstBytes = ReadFile(first);
    // No second box is drawn: the one drawn earlier still serves after the page has bound another
    // clip, or this erase would end in the prompt for a missing box.
    page->BindTrackClip(twin);
    PressErase();
    ASSERT_TRUE(WaitUntil([&] { return Erased(twin); }, std::chrono::minutes(1)));
    EXPECT_NE(twin->GetFilepath(), first);
    // The first result already holds shot_erased.mp4, so the next one gets _2 and the first clip's
    // file is not overwritten.
    EXPECT_EQ(QFileInfo(twin->GetFilepath()).fileName(), "shot_erased_2.mp4");
    EXPECT_EQ(clip->GetFilepath(), first);
    EXPECT_EQ(ReadFile(first), firstBytes);
}

TEST_F(Eraser, AClipRemovedWhileItsJobRunsGetsNothing)
{
    service.SetPollsPerJob(0);
    DrawBox();
    PressErase();
    // A first state request proves that the job was accepted, so the clip is removed between the
    // submission and the result.
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests(kMediaProcessPoll).isEmpty(); }, std::chrono::minutes(1)));
    // The page lets go of the clip before it leaves the draft; the running job is not ended by
    // this.
    page->UnbindTrackClip();
    const QString id = clip->GetIDString();
    editor->RemoveClip({clip}, {});
    ASSERT_EQ(editor->FindClipInTree(id), nullptr);
    service.EndJobs();
    ASSERT_TRUE(WaitUntil([&] { return page->RunningTasks() == 0; }, std::chrono::minutes(1)));
    // Gives a late result the time to raise a prompt or bring a clip back before their absence is
    // checked.
    RunEventsFor(std::chrono::milliseconds(1500));
    EXPECT_TRUE(editor.prompts.texts.isEmpty()) << editor.prompts.texts.join('|').toStdString();
    EXPECT_TRUE(editor->GetClips().empty());
    // The page goes with its download ended.
    page.reset();
}

TEST_F(Eraser, WithoutABoxOrWithARangeOverAMinuteNothingIsSent)
{
    // The custom mode is on but no box is drawn, which is the first of the two refusals.
    QTest::mouseClick(page->findChild<QCheckBox*>("checkBox"), Qt::LeftButton);
    PressErase();
    EXPECT_EQ(editor.prompts.texts.value(0), "请先在预览界面中框选内容");

    // 62 frames at one frame a second last 62 seconds, just over the limit, while the file stays
    // small.
    U7VideoClip* longer = AddVideo(MakeVideo("erase/long.mp4", {.size = {64, 36}, .frames = 62, .rate = "1"}));
    page->BindTrackClip(longer);
    DrawBox();
    PressErase();
    // Prompts add up in the list, so the second refusal stands at index 1.
    EXPECT_EQ(editor.prompts.texts.value(1), "该素材时长超过1分钟，请在轨道窗裁剪后提交");
    EXPECT_EQ(page->RunningTasks(), 0);
    EXPECT_TRUE(EraseButton()->isEnabled());
    RunEventsFor(std::chrono::milliseconds(500));
    EXPECT_TRUE(service.Requests(kUploadAnnounce).isEmpty());
}

TEST_F(Eraser, WithTheLoginDeclinedNothingIsUploaded)
{
    U7VideoApp::GetU7VideoApp()->Logout();
    // Stays in scope to the end of the test, so the login that the erase asks for is declined
    // whenever it comes.
    const DeclinedLogins logins;
    DrawBox();
    PressErase();
    ASSERT_TRUE(WaitUntil([&] { return !editor.prompts.texts.isEmpty(); }));
    EXPECT_EQ(editor.prompts.texts.value(0), "请先登录");
    EXPECT_EQ(page->RunningTasks(), 0);
    EXPECT_TRUE(EraseButton()->isEnabled());
    RunEventsFor(std::chrono::milliseconds(500));
    EXPECT_TRUE(service.Requests(kUploadAnnounce).isEmpty());
    EXPECT_EQ(clip->GetFilepath(), source);
}

TEST_F(Eraser, AnotherClipBoundEndsTheBoxDrawingOnTheMonitor)
{
    DrawBox();
    page->BindTrackClip(AddVideo(source));
    // The spy starts after DrawBox, whose own box would otherwise be counted.
    QSignalSpy boxes(U7VideoApp::GetU7VideoApp(), &U7VideoApp::drawRectBboxChanged);
    const QRect picture = editor.Cutter()->GetOutput()->GetOutputRect();
    DragThrough(editor.Canvas(), {picture.center(), picture.center() + QPoint(30, 20)});
    EXPECT_TRUE(boxes.isEmpty());
}

// One way for an erase to fail. Either path and fault name the request that goes wrong, or the
// path is empty, all requests succeed and the accepted job ends with status.
struct FailureCase {
    const char* name;
    const char* path;
    Fault fault;
    QString message;
    QString status = {}; ///< How the job ends, when it was accepted.
};

// The code is the service's own verdict in its answer, while status is that of HTTP. A reason
// given in msg is added to the warning, as in "busy"; without one the plain sentence stands. An
// answer that reports success but names no job counts as a failure too, and a failed job is
// recognised in either spelling of its state.
const FailureCase kFailures[] = {
    {"RefusedUpload", kUploadAnnounce, {.code = 500}, "上传文件失败"},
    {"StorageRefusal", "/storage", {.status = 403}, "上传文件失败"},
    {"SubmitRefused", kMediaProcessSubmit, {.code = 20001, .msg = "busy"}, "提交擦除任务失败,原因: busy"},
    {"SubmitHttp500", kMediaProcessSubmit, {.status = 500}, "提交擦除任务失败"},
    {"SubmitWithoutJob",
     kMediaProcessSubmit,
     {.body = QByteArray(R"({"code":0,"msg":"","data":{}})")},
     "提交擦除任务失败"},
    {"PollRefused", kMediaProcessPoll, {.code = 20001, .msg = "lost"}, "擦除任务失败,原因: lost"},
    {"JobErrorUpperCase", "", {}, "擦除任务失败", "ERROR"},
    {"JobErrorTitleCase", "", {}, "擦除任务失败", "Error"},
};

class EraserFailure : public Eraser, public testing::WithParamInterface<FailureCase> {};

TEST_P(EraserFailure, WarnsEndsTheJobAndLeavesTheClipAsItWas)
{
    const FailureCase& failure = GetParam();
    const MediaJobFailure job{failure.path, failure.fault, failure.status};
    // The service is scripted and the spy set up before the erase starts, so neither can miss an
    // early step.
    job.Script(service);
    QSignalSpy hidden(page.get(), &VideoColorRubberPropertySub::hideProgressBar);
    DrawBox();
    PressErase();
    ASSERT_TRUE(job.EndTakenJob(service));
    ASSERT_TRUE(WaitUntil([&] { return !editor.prompts.texts.isEmpty(); }, std::chrono::minutes(1)));
    EXPECT_EQ(editor.prompts.texts.value(0), failure.message);
    EXPECT_EQ(page->RunningTasks(), 0);
    // Asserted first, because last() must not be called on an empty list.
    ASSERT_FALSE(hidden.isEmpty());
    EXPECT_EQ(hidden.last().value(0).toInt(), 1);
    EXPECT_TRUE(EraseButton()->isEnabled());
    // A failed job must also stop being asked about; a timer left running would show here as a
    // further state request.
    EXPECT_TRUE(PolledNoMore(service, std::chrono::milliseconds(2000)));
    EXPECT_EQ(clip->GetFilepath(), source);
}

INSTANTIATE_TEST_SUITE_P(Roads, EraserFailure, testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// A service that never answers the upload's check, the submission or a state request: the page waits out the client's
// limit and warns as for any failure, while the window goes on at its own pace, never inside a wait of the page's.
const FailureCase kSilences[] = {
    {"Check", "/file/checkFromResourceIdDemo", {.hang = true}, "上传文件失败"},
    {"Submit", kMediaProcessSubmit, {.hang = true}, "提交擦除任务失败"},
};

class EraserSilence : public Eraser, public testing::WithParamInterface<FailureCase> {};

TEST_P(EraserSilence, KeepsTheWindowAnsweringAndWarnsAsForAFailure)
{
    service.Script(GetParam().path, GetParam().fault);
    DrawBox();
    // Started before the press, so a stall inside the click itself counts as well. A nested beat
    // would mean that the page ran an event loop of its own while waiting.
    const Heartbeat heartbeat;
    PressErase();
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests(GetParam().path).isEmpty(); }, std::chrono::minutes(1)));
    // The user waits, and cannot send the same erase again meanwhile.
    EXPECT_FALSE(EraseButton()->isEnabled());
    // The request is never answered, so this wait has to outlast the client's own time limit.
    ASSERT_TRUE(WaitUntil([&] { return !editor.prompts.texts.isEmpty(); }, std::chrono::minutes(1)));
    EXPECT_EQ(heartbeat.NestedBeats(), 0);
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(500));
    EXPECT_EQ(editor.prompts.texts.value(0), GetParam().message);
    EXPECT_EQ(page->RunningTasks(), 0);
    EXPECT_TRUE(EraseButton()->isEnabled());
    EXPECT_EQ(clip->GetFilepath(), source);
}

INSTANTIATE_TEST_SUITE_P(Roads, EraserSilence, testing::ValuesIn(kSilences),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Eraser, APageClosedWhileItsStateRequestIsOutGoesAtOnceAndItsLateAnswerChangesNothing)
{
    service.SetPollsPerJob(0);
    DrawBox();
    PressErase();
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests(kMediaProcessPoll).isEmpty(); }, std::chrono::minutes(1)));
    // The next state request is held, and answered once the page has gone: the job is done by then.
    service.Script(kMediaProcessPoll, {.hold = true});
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kMediaProcessPoll).size() == 2; }, std::chrono::minutes(1)));
    // The job ends while the second state request is still held, so the answer released later
    // tells of a finished job. A page that still listened would go on to the download.
    service.EndJobs();

    QElapsedTimer closing;
    closing.start();
    page.reset();
    // Closing must not wait for the open request, which is released only afterwards.
    EXPECT_LT(closing.elapsed(), 500);
    service.Release(kMediaProcessPoll);
    RunEventsFor(std::chrono::milliseconds(2000));
    // Still the same two requests: nothing went on polling after the page had gone.
    EXPECT_EQ(service.Requests(kMediaProcessPoll).size(), 2);
    EXPECT_EQ(clip->GetFilepath(), source);
    EXPECT_TRUE(editor.prompts.texts.isEmpty()) << editor.prompts.texts.join('|').toStdString();
}

struct DownloadRoad {
    const char* name;
    Fault fault;
    QString message;
};

// The results fail in three ways: the connection breaks before the end, the file arrives complete
// but cannot be opened as a video, or the server refuses it. Each has its own warning.
const DownloadRoad kDownloadRoads[] = {
    {"Cut", {.cut = true}, "下载错误: 连接在文件传完之前断开"},
    {"NotAVideo", {.body = QByteArray("no video in here")}, "无法打开擦除后的视频"},
    {"ServerError", {.status = 500}, "下载错误: 服务器出错，请稍后重试（HTTP 500）"},
};

/// What the erase page's downloads left in the program's temporary folders, one path a line.
std::string LeftInTheTemporaryFolder()
{
    QStringList left;
    // path() steps up from the folder for erased files, so files left in its neighbours are found
    // too, hidden ones included.
    QDirIterator files(QFileInfo(U7TempFileManager::GetInstance().GetTempDir("erased")).path(),
                       QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext())
        left << files.next();
    // Returned as text so that a failed comparison with "" prints the paths that were left.
    return left.join('\n').toStdString();
}

class EraserDownload : public Eraser, public testing::WithParamInterface<DownloadRoad> {};

TEST_P(EraserDownload, WarnsAndLeavesNeitherAFileNorAChangedClip)
{
    service.SetPollsPerJob(0);
    DrawBox();
    PressErase();
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests(kMediaProcessPoll).isEmpty(); }, std::chrono::minutes(1)));
    // The result's address holds the job's id, which is read from the state request: id 7 gives
    // /media/7-video.mp4. The fault must be in place before EndJobs, as the download may follow at
    // once.
    const int job = service.Requests(kMediaProcessPoll).first().Json()["id"].toInt();
    service.Script(QString("/media/%1-video.mp4").arg(job), GetParam().fault);
    service.EndJobs();
    ASSERT_TRUE(WaitUntil([&] { return !editor.prompts.texts.isEmpty(); }, std::chrono::minutes(1)));
    EXPECT_EQ(editor.prompts.texts.value(0), GetParam().message);
    EXPECT_EQ(clip->GetFilepath(), source);
    const QString draftFolder = U7DraftResourceMgr::GetInstance().GetProjectPath();
    // An empty path would make QDir list the working directory, and the check below would pass
    // without having looked at the draft.
    ASSERT_FALSE(draftFolder.isEmpty());
    EXPECT_TRUE(QDir(draftFolder).entryList({"*_erased*"}).isEmpty());
    EXPECT_EQ(LeftInTheTemporaryFolder(), "");
}

TEST_F(Eraser, AResultComesIntoTheDraftsFolderAndAPageClosedMeanwhileLeavesNothingOfIt)
{
    service.SetPollsPerJob(0);
    DrawBox();
    PressErase();
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests(kMediaProcessPoll).isEmpty(); }, std::chrono::minutes(1)));
    const int job = service.Requests(kMediaProcessPoll).first().Json()["id"].toInt();
    const QString result = QString("/media/%1-video.mp4").arg(job);
    // Half of the film comes, and then nothing more.
    service.Script(result, {.hang = true, .cut = true});
    service.EndJobs();
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests(result).isEmpty(); }, std::chrono::minutes(1)));
    // Time for the first half of the film to be written, so that the page is closed with a partial
    // download on disk.
    RunEventsFor(std::chrono::milliseconds(300));
    // The film comes where it is to stay, under a name of its own until it is whole.
    EXPECT_EQ(LeftInTheTemporaryFolder(), "");

    page.reset();
    EXPECT_EQ(clip->GetFilepath(), source);
    // Closing the page takes the partial file with it: neither a finished result nor one under the
    // _erased name remains.
    EXPECT_TRUE(QDir(U7DraftResourceMgr::GetInstance().GetProjectPath()).entryList({"*_erased*"}).isEmpty());
    EXPECT_EQ(LeftInTheTemporaryFolder(), "");
    EXPECT_TRUE(editor.prompts.texts.isEmpty()) << editor.prompts.texts.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Roads, EraserDownload, testing::ValuesIn(kDownloadRoads),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
