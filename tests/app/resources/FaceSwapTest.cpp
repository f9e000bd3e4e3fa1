/*
 * Drives the face swap page of a logged-in editor with clicks and queued file prompts, against a
 * CloudService that records each request and can be told to refuse, hold or drop it. The tests
 * choose a video and a face, press the start button and wait on the result tiles; one starts the
 * background task itself to read its report. They check both ends: what the service was asked, and
 * what tiles, prompts and timeline show. The work goes on while events run, so counts and states
 * are read after a wait.
 */
#include "Panel.h"

#include "api/MediaProcessClient.h"
#include "foundation/BackgroundTaskManager.h"
#include "resources/ManagerAiItem.h"
#include "resources/ai/BackgroundFaceTransplantTask.h"
#include "resources/ai/GenerationResultWidget.h"
#include "resources/ai/PageFaceTransplantWidget.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ClickableWidget.h"

#include "support/AppCloudPages.h"
#include "support/AppEditor.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/TaskReport.h"
#include "support/Wait.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

using namespace test;

namespace {

constexpr char kHistory[] = "/mediaProcess/getUserMediaProcessList";
constexpr char kInfo[] = "/mediaProcess/getMediaProcessInfo";

// Builds the body of a successful reply, where code 0 stands for success and the payload sits
// under "data".
QJsonObject Envelope(const QJsonObject& data)
{
    return {{"code", 0}, {"msg", "success"}, {"data", data}};
}

// Opens the page for each test. An ASSERT inside a helper leaves only that helper, so the test
// body runs on after the failure is recorded.
class FaceSwap : public testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests can take the page and its
    // visible choosing areas for granted.
    void SetUp() override
    {
        editor.LogIn(service.SignIn());
        page = editor.window.switchPage(PageType::Effect, PageSubType::TransFace_Effect);
        ASSERT_TRUE(qobject_cast<PageFaceTransplantWidget*>(page));
        ASSERT_TRUE(WaitUntil([&] { return page->findChild<ClickableWidget*>("widget_end")->isVisible(); }));
    }

    // Queues one answer for the file prompt and clicks the area that opens it. The queue running
    // empty is the sign that the prompt has taken the file, so a following press finds it chosen.
    void Choose(const char* area, const QString& file)
    {
        editor.prompts.files = {{file}};
        QTest::mouseClick(page->findChild<ClickableWidget*>(area), Qt::LeftButton);
        // The area answers a click in the next pass of the event loop.
        ASSERT_TRUE(WaitUntil([&] { return editor.prompts.files.isEmpty(); }));
    }
    /// Chooses both files and starts, past the guard against double clicks.
    void Start(const QString& video, const QString& face)
    {
        Choose("widget_first", video);
        Choose("widget_end", face);
        Press();
    }
    // Hides the free function of the same name inside the fixture, which is why the tests write
    // test::Press for other buttons.
    void Press()
    {
        // A press too soon after the last one is dropped, so presses in a row, as in the first
        // test, each need this pause.
        QTest::qWait(510);
        ASSERT_TRUE(WaitUntil([&] { return Button(page, "开始处理"); }));
        test::Press(page, "开始处理");
    }
    // Waits that read the tile's state test this pointer first, since the tile may not be there
    // yet.
    ManagerAiItem* Item(int index = 0) const { return ResultTile(page, index); }
    bool Ended(int index = 0) const { return ResultTileEnded(page, index); }

    // Declared before the editor and so destroyed after it: the editor does not outlive the
    // service it talks to.
    CloudService service;
    AppEditor editor;
    QWidget* page = nullptr;
    // Video and picture share a base name, so the cover made from face.mp4 is called face.png just
    // like the face picture. The uploads are told apart by their order.
    const QString video = MakeVideo("face.mp4", {.size = {320, 180}, .frames = 25});
    const QString face = MakePicture("face.png", {120, 120});
};

// Follows one swap from the first press to an exported film. The first press lacks both files and
// the second only the face; each brings its own message and starts nothing.
TEST_F(FaceSwap, UploadsCoverVideoAndFaceThenSubmitsAndTheResultGoesOnTheTimeline)
{
    Press();
    // value() gives an empty string when no message came, so a missing one fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(editor.prompts.texts.value(0), "请您选择要进行换脸的视频");
    Choose("widget_first", video);
    Press();
    EXPECT_EQ(editor.prompts.texts.value(1), "请您选择替换的脸部图片");
    Choose("widget_end", face);
    // The pause is made by hand because the two clicks below must follow each other directly,
    // which the fixture's Press() would prevent.
    QTest::qWait(510);
    // A second press at once is taken for a double click.
    QPushButton* start = Button(page, "开始处理");
    start->click();
    start->click();
    ASSERT_TRUE(WaitUntil([&] { return Ended(); }, std::chrono::minutes(1)));
    // A single tile shows that the second click started no swap of its own.
    ASSERT_EQ(Tiles(page).size(), 1);
    ManagerAiItem* item = Item();
    ASSERT_EQ(item->state(), ItemState::Finished);

    const QList<LoggedRequest> uploads = service.Requests(kUploadAnnounce);
    // One announcement for each file, in the order cover, video, face.
    ASSERT_EQ(uploads.size(), 3);
    // The cover is named after the video.
    EXPECT_EQ(uploads[0].Json()["fileName"].toString(), "face.png");
    EXPECT_EQ(uploads[1].Json()["fileName"].toString(), "face.mp4");
    EXPECT_EQ(uploads[2].Json()["fileName"].toString(), "face.png");
    const QList<LoggedRequest> submits = service.Requests(kMediaProcessSubmit);
    ASSERT_EQ(submits.size(), 1);
    const QJsonObject body = submits[0].Json();
    EXPECT_EQ(body["processType"].toString(), "FaceTransplant");
    EXPECT_EQ(body["inputMediaType"].toString(), "Video");
    QFile source(video);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // Fetches the stored bytes by the id in the submission, so swapped ids fail here even if all
    // three files arrived.
    EXPECT_EQ(service.Uploaded(body["inputMediaResourceId"].toInt()), source.readAll());
    // The cover's bytes are not known beforehand, so it is enough that they decode as a picture.
    EXPECT_FALSE(QImage::fromData(service.Uploaded(body["inputMediaCoverResourceId"].toInt())).isNull());
    EXPECT_FALSE(service.Uploaded(body["faceImageResourceId"].toInt()).isEmpty());

    EXPECT_TRUE(WaitUntil([&] { return !item->picture.isNull(); }));
    ClickAddIcon(item);
    ASSERT_TRUE(WaitUntil([&] { return editor->GetClips().size() == 1; }, std::chrono::minutes(1)));
    // Exporting shows that the clip holds media that can be rendered, not just that an entry was
    // added.
    editor.Export(ScratchPath("swapped.mp4"));
    EXPECT_FALSE(Probe(ScratchPath("swapped.mp4")).isEmpty());
}

// A row either disturbs one call, through path and fault, or leaves path empty and lets an
// accepted job end with the given status.
struct FailureCase {
    const char* name;
    const char* path;
    Fault fault;
    QString status = {}; ///< How the job ends, when it was accepted.
    // Set where the answer ends the session: the tiles then vanish, so there is no failed one to
    // wait for.
    bool logsOut = false;
};

// A fault's code is the service's own answer code, while status is that of HTTP, so 500 appears in
// both roles. The two job rows differ only in the case of the status word, and either spelling has
// to end the item.
const FailureCase kFailures[] = {
    {"RefusedUpload", kUploadAnnounce, {.code = 500}},
    {"StorageRefusal", "/storage", {.status = 403}},
    {"SubmitHttp500", kMediaProcessSubmit, {.status = 500}},
    {"SubmitLoginExpired", kMediaProcessSubmit, {.code = 40302}, {}, true},
    {"ServiceDownOnSubmit", kMediaProcessSubmit, {.cut = true}},
    {"JobErrorUpperCase", "", {}, "ERROR"},
    {"JobErrorTitleCase", "", {}, "Error"},
    {"SubmitNoReply", kMediaProcessSubmit, {.hang = true}},
};

// FaceSwap already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FaceSwapFailure : public FaceSwap, public testing::WithParamInterface<FailureCase> {};

TEST_P(FaceSwapFailure, EndsTheItemAsFailedAndPollsNoMore)
{
    const FailureCase& failure = GetParam();
    const MediaJobFailure job{failure.path, failure.fault, failure.status};
    // The fault has to be in place before the start, as the first upload may follow the press at
    // once.
    job.Script(service);
    Choose("widget_first", video);
    Choose("widget_end", face);
    // The window goes on while the calls wait, up to the client's limit for a service that never answers.
    const Heartbeat heartbeat;
    Press();
    ASSERT_TRUE(job.EndTakenJob(service));
    if (failure.logsOut) {
        // The session ends, and with it the list of its results.
        ASSERT_TRUE(WaitUntil([&] { return !U7VideoApp::GetU7VideoApp()->IsLoggedIn() && Tiles(page).isEmpty(); }));
    } else {
        ASSERT_TRUE(WaitUntil([&] { return Ended(); }, std::chrono::minutes(1)));
        EXPECT_EQ(Item()->state(), ItemState::Failed);
        EXPECT_FALSE(Item()->CanAddToTimeline());
    }
    EXPECT_EQ(heartbeat.NestedBeats(), 0);
    // A call that blocked the window until the client's limit would show as one long gap.
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(500));
    // An item that went on polling would give itself away only after a while, hence a watch of 3.5
    // seconds instead of a single look.
    EXPECT_TRUE(PolledNoMore(service, std::chrono::milliseconds(3500)));
    EXPECT_TRUE(editor->GetClips().empty());
}

// The row's name ends the test's name, as in EndsTheItemAsFailedAndPollsNoMore/SubmitHttp500.
// gtest needs these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Roads, FaceSwapFailure, testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// The cover needs a frame of the video and is the first file to go up, so a file without frames
// stops the swap before the first announcement.
TEST_F(FaceSwap, AVideoWithoutAFrameFailsBeforeAnyUpload)
{
    Start(WriteFile(ScratchPath("broken.mp4"), "not a video"), face);
    ASSERT_TRUE(WaitUntil([&] { return Ended(); }, std::chrono::minutes(1)));
    EXPECT_EQ(Item()->GetText(), "文件上传失败");
    EXPECT_TRUE(service.Requests(kUploadAnnounce).isEmpty());
}

TEST_F(FaceSwap, AnUploadThatComesBackWithoutAnIdSubmitsNothing)
{
    // A storage that takes anything, behind an announcement that gives no resource id.
    service.Script("/elsewhere", {.body = ""});
    // The announcement itself succeeds and its url takes the file; only the resourceId of 0 makes
    // the upload useless.
    service.Answer(kUploadAnnounce, {{"code", 0},
                                     {"msg", "success"},
                                     {"data", QJsonObject{{"resourceId", 0},
                                                          {"url", service.Url("/elsewhere")},
                                                          {"params", QJsonObject{{"key", "0"}}}}}});
    Start(video, face);
    ASSERT_TRUE(WaitUntil([&] { return Ended(); }, std::chrono::minutes(1)));
    EXPECT_EQ(Item()->GetText(), "文件上传失败");
    // One stored file means that the swap stopped at the first upload instead of trying the other
    // two.
    EXPECT_EQ(service.Requests("/elsewhere").size(), 1);
    // An absence cannot be waited for, so events run a little longer to let a late submission show
    // up.
    RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(service.Requests(kMediaProcessSubmit).isEmpty());
}

// The first submission is held open while a second swap is started, which shows that the second
// uploads its files but keeps its submission back until the first is answered.
TEST_F(FaceSwap, TwoOverlappingSwapsSubmitOneAfterTheOtherAndKeepTheirOwnJobs)
{
    service.SetPollsPerJob(0);
    service.Script(kMediaProcessSubmit, {.hold = true});
    // The same file name with flipped frames: only the content can tell the two covers apart.
    const QString other = MakeVideo("other/face.mp4", {.size = {320, 180}, .frames = 25, .options = {"-vf", "vflip"}});
    Start(video, face);
    // A held request is recorded on arrival though its answer is still out, so this marks the
    // first swap as waiting.
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kMediaProcessSubmit).size() == 1; }, std::chrono::minutes(1)));
    test::Press(page, "人物换脸");
    ASSERT_TRUE(WaitUntil([&] { return page->findChild<ClickableWidget*>("widget_first")->isVisible(); }));
    // Only the video is chosen again; the face is still the one from the first swap.
    Choose("widget_first", other);
    Press();
    // Two swaps of three files each make 6 announcements, so the second one's uploads did not wait
    // for the held submission.
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kUploadAnnounce).size() == 6; }, std::chrono::minutes(1)));
    RunEventsFor(std::chrono::milliseconds(1000));
    EXPECT_EQ(service.Requests(kMediaProcessSubmit).size(), 1);
    service.Release(kMediaProcessSubmit);
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kMediaProcessSubmit).size() == 2; }, std::chrono::minutes(1)));
    ASSERT_TRUE(WaitUntil(
        [&] { return Item(0) && Item(1) && !Item(0)->generateCode.isEmpty() && !Item(1)->generateCode.isEmpty(); }));
    EXPECT_NE(Item(0)->generateCode, Item(1)->generateCode);
    // Each cover is its own, named after its video: the two videos share a name.
    const QList<LoggedRequest> uploads = service.Requests(kUploadAnnounce);
    // With three uploads to a swap, the covers stand at 0 and 3.
    EXPECT_EQ(uploads[0].Json()["fileName"].toString(), "face.png");
    EXPECT_EQ(uploads[3].Json()["fileName"].toString(), "face.png");
    EXPECT_NE(uploads[0].Json()["fileMd5"], uploads[3].Json()["fileMd5"]);
}

/// An expired login that another request meets while a face swap's submission is out is not that submission's answer:
/// the session ends, and the swap ends with the job that the service gave it.
TEST_F(FaceSwap, AnotherRequestsExpiredLoginDoesNotEndTheSwap)
{
    service.Script(kMediaProcessSubmit, {.hold = true});
    // Started without the page, so that the task's own report can be read.
    auto* task = new BackgroundFaceTransplantTask(video);
    task->videoPath = video;
    task->facePath = face;
    std::optional<TaskReport> report;
    const QObject receiver;
    StartTask(task, receiver, report);
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kMediaProcessSubmit).size() == 1; }, std::chrono::minutes(1)));

    service.Script("/mediaProcess/getMediaProcessInfo", {.code = 40301});
    // Read while the session still stands, since the refused request below ends it.
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserToken();
    OnWorker([&] { std::ignore = U7VideoApp::GetU7VideoApp()->MediaProcessing().Info(1, token); });
    ASSERT_TRUE(WaitUntil([&] { return !U7VideoApp::GetU7VideoApp()->IsLoggedIn(); }));
    RunEventsFor(std::chrono::milliseconds(300));
    // The submission is still held, so a report at this point could only come from the other
    // request's refusal.
    EXPECT_FALSE(report.has_value());

    service.Release(kMediaProcessSubmit);
    ASSERT_TRUE(WaitUntil([&] { return report.has_value(); }));
    EXPECT_EQ(report->code, 0);
    // On success the report's data is the job's id, which is above zero.
    EXPECT_GT(report->data.toInt(), 0);
}

TEST_F(FaceSwap, HistoryPagesStepBackOnAFailureAndDeletingRemovesTheJob)
{
    Start(video, face);
    ASSERT_TRUE(WaitUntil([&] { return Item() && Item()->state() == ItemState::Finished; }, std::chrono::minutes(1)));
    // Kept now, because the list is cleared below and the tile read from the history has to name
    // the same job.
    const QString job = Item()->generateCode;

    // A fresh list reads the history; a refused page is asked for again.
    auto* results = page->findChild<GenerationResultWidget*>();
    results->ClearResult();
    // Earlier steps may have read the history already, so the requests are counted from here.
    const qsizetype asked = service.Requests(kHistory).size();
    // The fault meets one request; the second press gets the real page.
    service.Script(kHistory, {.status = 500});
    test::Press(results, "查看更多");
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kHistory).size() == asked + 1; }));
    // Lets the list take in the failure first, since "more" is ignored while a page is out.
    RunEventsFor(std::chrono::milliseconds(300));
    test::Press(results, "查看更多");
    ASSERT_TRUE(WaitUntil([&] { return Item() && Item()->state() == ItemState::Ready; }));
    const QList<LoggedRequest> pages = service.Requests(kHistory);
    ASSERT_EQ(pages.size(), asked + 2);
    EXPECT_EQ(pages[asked].Json()["pageNumber"].toInt(), 1);
    // Had the failed request moved the page number on, this one would ask for page 2 and miss the
    // job.
    EXPECT_EQ(pages[asked + 1].Json()["pageNumber"].toInt(), 1);
    EXPECT_EQ(Item()->GetText(), "id:" + job);
    // The deletion is offered once the cover has come.
    ASSERT_TRUE(WaitUntil([&] { return !Item()->picture.isNull(); }));

    // A refused deletion keeps the result and tells the user.
    service.Script("/mediaProcess/deleteMediaProcess", {.status = 500});
    const qsizetype boxes = editor.prompts.texts.size();
    ChooseFromMenu(Item(), "删除此项");
    ASSERT_TRUE(WaitUntil([&] { return service.Requests("/mediaProcess/deleteMediaProcess").size() == 1; }));
    RunEventsFor(std::chrono::milliseconds(200));
    ASSERT_EQ(Tiles(page).size(), 1);
    ASSERT_EQ(editor.prompts.texts.size(), boxes + 1);
    EXPECT_EQ(editor.prompts.texts.last(), "删除失败：服务出错，请稍后重试");
    ChooseFromMenu(Item(), "删除此项");
    EXPECT_TRUE(WaitUntil([&] { return Tiles(page).isEmpty(); }));
    EXPECT_EQ(service.Requests("/mediaProcess/deleteMediaProcess").last().Json()["id"].toInt(), job.toInt());
    // The count is the same as after the refusal: a deletion that succeeds shows no message.
    EXPECT_EQ(editor.prompts.texts.size(), boxes + 1);
}

class FaceSwapCover : public FaceSwap, public testing::WithParamInterface<CoverCase> {};

// Feeds the page one completed job whose cover loads or fails as the case says; menu and picture
// have to agree with it, while adding to the timeline does not depend on it.
TEST_P(FaceSwapCover, AFinishedSwapOffersItsDeletionOnlyOnceItsCoverHasCome)
{
    constexpr char kCover[] = "/covers/swap.png";
    const QString cover = ServeCover(service, kCover, GetParam());
    constexpr int kJob = 4711;
    // The history gives only the id; status, cover and result come with the info reply.
    service.Answer(kHistory, Envelope({{"mediaProcessList", QJsonArray{QJsonObject{{"id", kJob}}}}}));
    service.Answer(
        kInfo, Envelope({{"id", kJob},
                         {"processStatus", "Complete"},
                         {"faceTransplant",
                          QJsonObject{{"inputMediaCover", QJsonObject{{"previewUrl", cover}}},
                                      {"outputMedia", QJsonObject{{"previewUrl", service.SampleUrl("video.mp4")}}}}}}));
    test::Press(page, "生成结果");
    ASSERT_TRUE(WaitUntil([&] { return Item() && Item()->state() == ItemState::Ready; }));
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kCover).size() == 1; }));
    // The service has seen the request for the cover, but the page may not have handled the answer
    // yet.
    RunEventsFor(std::chrono::milliseconds(300));

    EXPECT_EQ(Item()->GetText(), "id:" + QString::number(kJob));
    EXPECT_EQ(!Item()->picture.isNull(), GetParam().shown);
    EXPECT_EQ(HasMenu(Item()), GetParam().shown);
    EXPECT_TRUE(Item()->CanAddToTimeline());
}

INSTANTIATE_TEST_SUITE_P(Roads, FaceSwapCover, testing::ValuesIn(kCoverCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
