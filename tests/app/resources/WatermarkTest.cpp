/*
 * Drives the toolbox's erase page from choosing a video to the finished or failed result tile,
 * against a cloud service running in the test. The fixture logs in, opens the page and offers the
 * user's steps; the tests then compare what the service received with the file and settings on the
 * page. Choose must come before Start, except where the file comes from a timeline clip or its
 * absence is the point. The parameterized suite at the end repeats the same steps with one fault
 * or bad job status for each case.
 */
#include "Panel.h"

#include "resources/ManagerAiItem.h"
#include "resources/ai/PageRemoveWatermarkerWidget.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ClickableWidget.h"

#include "support/AppCloudPages.h"
#include "support/AppEditor.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/OpenMenu.h"
#include "support/Sandbox.h"
#include "timeline/TimelineScene.h"
#include "timeline/TimelineView.h"
#include "timeline/TimelineWidget.h"
#include "timeline/items/TimelineItem.h"

#include <QSignalSpy>

using namespace test;

namespace {

/// The toolbox's erase page in the editor's window, with the user logged in to the loopback service.
class Watermark : public testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests use `page` without
    // checking it again.
    void SetUp() override
    {
        editor.LogIn(service.SignIn());
        page = editor.window.switchPage(PageType::Toolbox, PageSubType::Tool_RemoveWaterMark);
        // The cast gives null for a null page as well as for one of another class, so findChild
        // below is not reached with either.
        ASSERT_TRUE(qobject_cast<PageRemoveWatermarkerWidget*>(page));
        ASSERT_TRUE(WaitUntil([&] { return page->findChild<ClickableWidget*>("widget_video")->isVisible(); }));
    }

    // Answers the file prompt with one file and returns once the page has taken that answer, which
    // may be before it has finished with the file. An ASSERT that fails in here leaves only this
    // helper; the calling test goes on.
    void Choose(const QString& file)
    {
        editor.prompts.files = {{file}};
        QTest::mouseClick(page->findChild<ClickableWidget*>("widget_video"), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return editor.prompts.files.isEmpty(); }));
    }
    /// Starts the erase and marks a box on the dialog's frame, unless `box` is false.
    void Start(bool box = true)
    {
        // The handler is set before the press, so it is in place whenever the dialog opens.
        // Without a box no dialog is expected, as when the page refuses to start.
        if (box) {
            WhenDialogOpens("EraseBBoxDialog", [](QWidget& dialog) {
                QWidget* image = dialog.findChild<QWidget*>("widget_image");
                // Runs from (20, 10) to (120, 60) in the widget's coordinates, a box of 100 by 50
                // before the page converts it to video pixels.
                DragThrough(image, {{20, 10}, {80, 40}, {120, 60}});
                QTest::mouseClick(dialog.findChild<QPushButton*>("button_select"), Qt::LeftButton);
            });
        }
        ASSERT_TRUE(WaitUntil([&] { return Button(page, "开始处理"); }));
        test::Press(page, "开始处理");
    }
    // Null as long as the page has no such tile, so a caller that has not waited for Ended has to
    // check it.
    ManagerAiItem* Item(int index = 0) const { return ResultTile(page, index); }
    bool Ended(int index = 0) const { return ResultTileEnded(page, index); }

    // Declared before the editor, so it is destroyed after it and is still there for requests the
    // editor makes while closing.
    CloudService service;
    AppEditor editor;
    QWidget* page = nullptr;
    // At 30 frames a second, 45 frames last 1500 ms, the end time that the submitted job is
    // checked against.
    const QString video = MakeVideo("marked.mp4", {.size = {320, 180}, .frames = 45});
};

TEST_F(Watermark, UploadsTheVideoWithTheMarkedBoxAndTheResultGoesOnTheTimeline)
{
    Choose(video);
    Start();
    // Ended is true for failed items too, so the state is checked separately.
    ASSERT_TRUE(WaitUntil([&] { return Ended(); }, std::chrono::minutes(1)));
    ManagerAiItem* item = Item();
    ASSERT_EQ(item->state(), ItemState::Finished);

    const QList<LoggedRequest> submits = service.Requests(kMediaProcessSubmit);
    ASSERT_EQ(submits.size(), 1);
    const QJsonObject body = submits[0].Json();
    EXPECT_EQ(body["processType"].toString(), "VideoErase");
    EXPECT_EQ(body["isSubtitles"].toInt(), 0);
    EXPECT_EQ(body["startTime"].toInteger(), 0);
    // The tolerance of 100 ms is three frames at 30 frames a second.
    EXPECT_NEAR(body["endTime"].toDouble(), 1500, 100);
    // The box is in the video's own pixels: left, top, right, bottom inside the picture.
    const QJsonArray box = body["boxPosition"].toArray();
    const QJsonArray frame = body["widgetSize"].toArray();
    ASSERT_EQ(box.size(), 4);
    ASSERT_EQ(frame.size(), 2);
    // The size sent must be that of the video, 320 by 180, whatever size the dialog drew the frame
    // at.
    EXPECT_NEAR(frame[0].toDouble(), 320, 2);
    EXPECT_NEAR(frame[1].toDouble(), 180, 2);
    // Strictly less, so a box without width or height fails as well.
    EXPECT_LT(box[0].toInt(), box[2].toInt());
    EXPECT_LT(box[1].toInt(), box[3].toInt());
    EXPECT_LE(box[2].toInt(), frame[0].toInt());
    QFile source(video);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // The id in the job leads to the upload it refers to, whose bytes must equal the file's.
    EXPECT_EQ(service.Uploaded(body["inputResourceId"].toInt()), source.readAll());

    // The picture may arrive after the item has ended, so it is waited for on its own.
    EXPECT_TRUE(WaitUntil([&] { return !item->picture.isNull(); }));
    ClickAddIcon(item);
    ASSERT_TRUE(WaitUntil([&] { return editor->GetClips().size() == 1; }, std::chrono::minutes(1)));
    editor.Export(ScratchPath("erased.mp4"));
    // Shows only that the export can be read as media, not what its frames contain.
    EXPECT_FALSE(Probe(ScratchPath("erased.mp4")).isEmpty());
}

TEST_F(Watermark, ASubtitleEraseSaysSoToTheServiceAndAnnouncesItsJob)
{
    Choose(video);
    page->findChild<QComboBox*>("comboBox_mode")->setCurrentIndex(1);
    // Made before Start so that an early signal is not missed.
    QSignalSpy started(U7VideoApp::GetU7VideoApp(), &U7VideoApp::eraseWaterMarkerStart);
    Start();
    ASSERT_TRUE(WaitUntil([&] { return !started.isEmpty(); }, std::chrono::minutes(1)));
    const QList<LoggedRequest> submits = service.Requests(kMediaProcessSubmit);
    ASSERT_EQ(submits.size(), 1);
    EXPECT_EQ(submits[0].Json()["isSubtitles"].toInt(), 1);
    // The tile and its code may both come later than the signal, hence the null check and the
    // wait.
    ASSERT_TRUE(WaitUntil([&] { return Item() && !Item()->generateCode.isEmpty(); }));
    EXPECT_EQ(started.first().value(0).toString(), Item()->generateCode);
}

TEST_F(Watermark, AVideoClipsMenuOpensTheEraseWithTheClipsFile)
{
    editor.window.switchPage(PageType::Media, PageSubType::Local_Media);
    // With the page out of sight, its being visible further down can only come from the menu.
    ASSERT_FALSE(page->isVisible());
    const U7TrackClip* clip = editor.Add(video);
    ASSERT_TRUE(clip);
    TimelineWidget* timeline = editor.window.timelineWidget();
    QWidget* port = timeline->GetView()->viewport();
    ASSERT_TRUE(WaitUntil([&] { return timeline->GetScene()->FindTimeLineItem(clip); }));
    const TimelineItem* item = timeline->GetScene()->FindTimeLineItem(clip);
    // The clip's body goes from item to scene to view coordinates; the last step gives a polygon,
    // whose bounding box supplies the centre.
    const QPoint middle = timeline->GetView()->mapFromScene(item->mapRectToScene(item->Body())).boundingRect().center();
    QContextMenuEvent request(QContextMenuEvent::Mouse, middle, port->mapToGlobal(middle));
    // sendEvent returns once the view has handled the request, so the menu has to be open by then
    // without holding up this call.
    QApplication::sendEvent(port, &request);
    ASSERT_NO_FATAL_FAILURE(test::ChooseFromOpenMenu("擦除水印字幕"));
    ASSERT_TRUE(WaitUntil([&] { return page->isVisible(); }));

    // No Choose before it: the video has to come from the clip.
    Start();
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests(kMediaProcessSubmit).isEmpty(); }, std::chrono::minutes(1)));
    QFile source(video);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QJsonObject body = service.Requests(kMediaProcessSubmit)[0].Json();
    EXPECT_EQ(service.Uploaded(body["inputResourceId"].toInt()), source.readAll());
}

TEST_F(Watermark, AVideoOverAMinuteOrNoneIsRefusedBeforeAnyUpload)
{
    Start(false);
    EXPECT_EQ(editor.prompts.texts.value(0), "请您选择要擦除的视频");
    // 62 frames at one a second last 62 seconds, just over the limit, while the tiny picture keeps
    // the file quick to make.
    Choose(MakeVideo("long.mp4", {.size = {64, 36}, .frames = 62, .rate = "1"}));
    Start(false);
    EXPECT_EQ(editor.prompts.texts.value(1), "视频时长不能超过1分钟");
    // Gives a wrongly started upload half a second to reach the service before its log is checked.
    RunEventsFor(std::chrono::milliseconds(500));
    EXPECT_TRUE(service.Requests(kUploadAnnounce).isEmpty());
    EXPECT_TRUE(Tiles(page).isEmpty());
}

struct FailureCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* path;
    Fault fault;
    QString status = {}; ///< How the job ends, when it was accepted.
};

// The first six cases make a request fail on its way through upload, submit or poll. The last two
// have no path and a default fault: the job is accepted and then ends with an error status, in two
// spellings that must be treated alike.
const FailureCase kFailures[] = {
    {"RefusedUpload", kUploadAnnounce, {.code = 500}},
    {"StorageRefusal", "/storage", {.status = 403}},
    {"SubmitRefused", kMediaProcessSubmit, {.code = 20001}},
    {"SubmitHttp500", kMediaProcessSubmit, {.status = 500}},
    {"ServiceDownOnSubmit", kMediaProcessSubmit, {.cut = true}},
    {"PollRefused", kMediaProcessPoll, {.code = 20001, .times = 2}},
    {"JobErrorUpperCase", "", {}, "ERROR"},
    {"JobErrorTitleCase", "", {}, "Error"},
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class WatermarkFailure : public Watermark, public testing::WithParamInterface<FailureCase> {};

TEST_P(WatermarkFailure, EndsTheItemAsFailedAndPollsNoMore)
{
    const FailureCase& failure = GetParam();
    const MediaJobFailure job{failure.path, failure.fault, failure.status};
    // Scripted before the first request, since the upload is the earliest step that a case breaks.
    job.Script(service);
    Choose(video);
    Start();
    ASSERT_TRUE(job.EndTakenJob(service));
    ASSERT_TRUE(WaitUntil([&] { return Ended(); }, std::chrono::minutes(1)));
    EXPECT_EQ(Item()->state(), ItemState::Failed);
    EXPECT_FALSE(Item()->CanAddToTimeline());
    // Watches for 3.5 seconds, as a poll timer left running would show only after the item had
    // failed.
    EXPECT_TRUE(PolledNoMore(service, std::chrono::milliseconds(3500)));
    EXPECT_TRUE(editor->GetClips().empty());
}

// Gives names such as Roads/WatermarkFailure.EndsTheItemAsFailedAndPollsNoMore/RefusedUpload.
INSTANTIATE_TEST_SUITE_P(Roads, WatermarkFailure, testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
