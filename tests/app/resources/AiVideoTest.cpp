/*
 * Drives the AI video page, the job popup and the panels around them against a CloudService,
 * checking both what is sent and what the user sees. A typical test starts the service, signs a
 * Panel or AppEditor in, wraps the page in a VideoPage, submits, then lets events run until a
 * request, tile state or message appears. The service is declared before the window so that it
 * outlives it, and a fault must be scripted before the submission that is to meet it. The job
 * registry is a singleton, so jobs started by a page or directly by a test show up in the same
 * popup and summary.
 */
#include "Panel.h"

#include "editor/TaskPopup.h"
#include "kit/GenerationTaskManager.h"
#include "resources/ManagerAiItem.h"
#include "resources/RefMaterialPanel.h"
#include "resources/ai/AiTextToVideoResultWidget.h"
#include "resources/ai/PageAdvancedT2IWidget.h"
#include "resources/ai/PageI2VWidget.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ClickableWidget.h"
#include "shell/controls/ElideLabel.h"

#include "support/AppCloudPages.h"
#include "support/AppEditor.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Wait.h"
#include "transport/U7HttpCallUtil.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QListWidget>
#include <QSlider>
#include <QTextEdit>
#include <QToolButton>

using namespace test;

namespace {

using Jobs = GenerationTaskManager;

// Not ASCII, so each comparison with sent or displayed text checks the encoding on the way as
// well.
constexpr char kPrompt[] = "海边的日落";

/// The video page of a resource panel, and what the registry said of its jobs.
class VideoPage : public GenerationLog {
public:
    // The GenerationLog base is built before the page is brought up, so it is in place before this
    // page can submit.
    explicit VideoPage(SplitManager& panel)
        : page(ShowPage<PageI2VWidget>(panel, PageType::AI, PageSubType::AI_GenVideo))
    {
    }

    // Callers use the result without a null check, so the name and the widget class must both
    // match a child of the page.
    template <class Widget>
    Widget* Find(const char* name) const
    {
        return page->findChild<Widget*>(name);
    }

    /// Types the prompt into the box of the mode on show and presses the button.
    void Submit(const QString& prompt = kPrompt)
    {
        // The page shows its results after each submission.
        if (!Find<QWidget>("stackedWidget")->isVisible())
            Press(page, "生成视频");
        // Read only after the form is on show: a widget inside a hidden parent reports itself
        // invisible, so asking earlier would pick textEdit_two even in reference mode.
        const bool refMode = Find<QWidget>("page_single")->isVisible();
        Find<QTextEdit>(refMode ? "textEdit_single" : "textEdit_two")->setPlainText(prompt);
        // Past the guard against a double click.
        RunEventsFor(std::chrono::milliseconds(550));
        // Nothing here waits for the outcome. Each caller waits for the request, state or message
        // it needs.
        Press(page, "开始生成");
    }

    // Null while the list is empty, or when the first tile is of another class, so waits test the
    // pointer before they ask for its state.
    ManagerAiItem* Result() const
    {
        const QList<ManagerItem*> tiles = Tiles(page->findChild<AII2VResultWidget*>());
        return tiles.isEmpty() ? nullptr : qobject_cast<ManagerAiItem*>(tiles.first());
    }

    bool EveryJobEnded() const { return EveryGenerationEnded(); }

    // Not deleted here; the panel handed to the constructor must outlive this object.
    PageI2VWidget* page;
};

// With no submission yet it gives an empty object, whose lookups are undefined, so an expectation
// fails instead of last() being called on an empty list.
QJsonObject SubmittedParams(const CloudService& service)
{
    const auto submits = service.Requests(kAiGenerateSubmit);
    return submits.isEmpty() ? QJsonObject() : submits.last().Json().value("params").toObject();
}

} // namespace

TEST(AiVideo, APromptAloneMakesAVideoThatThePopupFollowsAndThatGoesOnTheTimelineAndIntoAnExport)
{
    CloudService service;
    // Three polls let the log see Queued and Generating before Succeeded, as the exact list below
    // requires.
    service.SetPollsPerJob(3);
    AppEditor editor;
    editor.LogIn(service.SignIn());
    VideoPage video(*editor.window.findChild<SplitManager*>());
    video.Submit();

    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kAiGenerateSubmit).size() == 1; }));
    const auto submits = service.Requests(kAiGenerateSubmit);
    ASSERT_EQ(submits.size(), 1);
    // What an untouched form sends. The whole body is compared, so an extra field fails as surely
    // as a wrong one, and the length must be the string "5", not a number.
    const QJsonObject params{{"modelName", "HQ"},
                             {"ratio", "16:9"},
                             {"time", "5"},
                             {"frameMode", "ReferenceFrame"},
                             {"refImageResourceIds", QJsonArray()}};
    EXPECT_EQ(submits[0].Json(),
              (QJsonObject{
                  {"generateType", "TextToVideo"}, {"userPrompt", kPrompt}, {"generateCount", 1}, {"params", params}}));

    ASSERT_TRUE(WaitUntil([&] { return video.Result() && video.Result()->state() == ItemState::Finished; }));
    // Order and number both count: a skipped status or one reported twice breaks the match.
    EXPECT_EQ(video.statuses, (QList<int>{Jobs::Submitting, Jobs::Queued, Jobs::Generating, Jobs::Succeeded}));
    EXPECT_TRUE(std::ranges::all_of(video.types, [](int type) { return type == Jobs::TextToVideo; }));

    auto* button = editor.window.findChild<TaskManagerButton*>();
    ASSERT_TRUE(button);
    // The job has ended, so the button counts nothing as running although the popup still lists
    // the job.
    EXPECT_EQ(button->findChild<QLabel*>("textLabel")->text(), "暂无生成中的任务");
    QTest::mouseClick(button, Qt::LeftButton);
    // Looked up afresh in each pass, because the popup need not exist before the click has been
    // handled.
    TaskPopup* popup = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        popup = editor.window.findChild<TaskPopup*>();
        return popup && popup->isVisible();
    }));
    const QList<QLabel*> badges = popup->findChildren<QLabel*>("status_label");
    ASSERT_EQ(badges.size(), 1);
    EXPECT_EQ(badges[0]->text(), "生成成功");
    // An open popup could take the mouse input meant for the tile.
    popup->hide();

    ManagerAiItem* item = video.Result();
    EXPECT_EQ(item->GetText(), kPrompt);
    ClickAddIcon(item);
    ASSERT_TRUE(WaitUntil([&] { return editor->GetClips().size() == 1; }));
    const QString film = ScratchPath("film.mp4");
    editor.Export(film);
    // A lower bound is enough: it shows that the export holds the clip without fixing the exact
    // length.
    EXPECT_GT(ProbedSeconds(film), 0.5);
}

TEST(AiVideo, AFinishedResultOffersToBeAddedAndItsInsertBeforeATransitionIsOneUndoStep)
{
    CloudService service;
    AppEditor editor;
    editor.LogIn(service.SignIn());
    VideoPage video(*editor.window.findChild<SplitManager*>());
    video.Submit();
    ASSERT_TRUE(WaitUntil([&] { return video.Result() && video.Result()->state() == ItemState::Finished; }));
    ManagerAiItem* item = video.Result();
    ASSERT_TRUE(item->CanAddToTimeline());
    // Without this wait the two grabs of the corner could differ merely because the cover arrived
    // between them.
    ASSERT_TRUE(WaitUntil([&] { return !item->getCoverImage().isNull(); }));

    // Away from the pointer, the corner of a result whose file is still in the cloud is the plain cover, as it is
    // once the file is here: no mark there says "download" of what a click adds.
    QCursor::setPos(editor.window.mapToGlobal(QPoint(0, 0)));
    QTest::mouseMove(&editor.window, QPoint(1, 1));
    ASSERT_TRUE(WaitUntil([&] { return !item->underMouse(); }));
    // Only the icon's rectangle is compared, so a change elsewhere on the tile cannot disturb the
    // result.
    const auto corner = [&] { return item->grab().toImage().copy(item->AddIconRect()); };
    const QImage remote = corner();

    // The second clip starts exactly where the first ends, and the fade is put on the first, so
    // the arrangement has a transition for the insert to meet.
    U7TrackClip* first = editor.Add(MakeVideo("first.mp4", {.frames = 30}));
    ASSERT_TRUE(first);
    ASSERT_TRUE(editor.Add(MakeVideo("second.mp4", {.frames = 30}), first->GetEndPos(), 0));
    ASSERT_TRUE(editor.AddFade(first));
    // Taken once the fade is in place: an undo that went one step too far would remove the fade
    // and fail the comparison, and one that stopped short would leave part of the insert behind.
    const std::string before = editor.Saved();
    const std::string layout = editor.Layout();

    ClickAddIcon(item);
    // Two local clips and the result make three. The wait is needed because the result's file has
    // yet to come from the cloud.
    ASSERT_TRUE(WaitUntil([&] { return editor->GetClips().size() == 3; })) << editor.Layout();
    EXPECT_NE(editor.Layout(), layout);
    // The click left the pointer on the tile, where hovering could change how the corner is drawn.
    QTest::mouseMove(&editor.window, QPoint(1, 1));
    ASSERT_TRUE(WaitUntil([&] { return !item->underMouse(); }));
    EXPECT_EQ(corner(), remote);

    editor.Undo();
    EXPECT_EQ(editor.Layout(), layout);
    EXPECT_EQ(editor.Saved(), before);
}

TEST(AiVideo, PicturesAreUploadedAndSubmittedInTheOrderOfTheForm)
{
    CloudService service;
    Panel panel;
    panel.LogIn(service.SignIn());
    VideoPage video(panel.widget);
    // The pictures differ in size and number, hence in their bytes, so a swapped pair shows up
    // when the uploads are compared with the files.
    const QString first = MakePicture("first.png", {160, 90}, 1);
    const QString end = MakePicture("end.png", {90, 160}, 2);
    const QString clip = MakeVideo("clip.mp4", {.frames = 10});
    const QString third = MakePicture("third.jpg", {120, 120}, 3);
    // Turns a submitted id into the bytes the service received under it. Going through QVariant
    // accepts an id sent either as a number or as text.
    const auto uploaded = [&](const QJsonValue& id) { return service.Uploaded(id.toVariant().toInt()); };

    video.page->setImage(first);
    // Queued before the click, because the click is what asks for a file. The start picture is set
    // directly and needs no prompt.
    panel.prompts.files << QStringList{end};
    QTest::mouseClick(video.Find<ClickableWidget>("widget_end"), Qt::LeftButton);
    video.Submit();
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kAiGenerateSubmit).size() == 1; }));
    QJsonObject params = SubmittedParams(service);
    EXPECT_EQ(params.value("frameMode"), "FirstLastFrame");
    EXPECT_EQ(uploaded(params.value("startImageResourceId")), ReadFile(first));
    EXPECT_EQ(uploaded(params.value("endImageResourceId")), ReadFile(end));

    // The first submission left the results on show, and the mode buttons belong to the form, so
    // the form must come back before one is clicked.
    Press(video.page, "生成视频");
    QTest::mouseClick(video.Find<QPushButton>("mRefModeBtn"), Qt::LeftButton);
    video.Find<RefMaterialPanel>("refMaterialPanel")->addFiles({first, clip, third});
    // Added files are checked in the background. The prompt refers to them by number, so the list
    // must have settled before it is sent.
    ASSERT_TRUE(WaitUntil([&] { return !video.Find<RefMaterialPanel>("refMaterialPanel")->CheckingFiles(); }));
    video.Submit("@图片1 走向 @视频1");
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kAiGenerateSubmit).size() == 2; }));
    params = SubmittedParams(service);
    const QJsonArray ids = params.value("refImageResourceIds").toArray();
    ASSERT_EQ(ids.size(), 3);
    // The ids form one list in the order of adding, whatever the kind: the clip is 视频1 in the
    // prompt yet stands at index 1, between the two pictures.
    EXPECT_EQ(uploaded(ids[0]), ReadFile(first));
    EXPECT_EQ(uploaded(ids[1]), ReadFile(clip));
    EXPECT_EQ(uploaded(ids[2]), ReadFile(third));
    // The registry is shared by the whole process, so the jobs are left to end before another test
    // starts.
    EXPECT_TRUE(WaitUntil([&] { return video.EveryJobEnded(); }));
}

namespace {

// One way for a submission to go wrong: the path whose answer is spoilt, how it is spoilt, and
// what the user is to be told.
struct Road {
    const char* name;
    // A picture puts an upload before the submission and moves the prompt to textEdit_two, so the
    // same fault is met one call later.
    bool withPicture;
    const char* path;
    Fault fault;
    /// The first words of the box that tells of it; empty when the login is asked for instead.
    const char* message;
};

// Several faults stand here twice, without and with a picture, since the failure then arrives at a
// different stage. In the Refused row the service's own msg must follow the fixed words, giving
// "任务提交失败，原因：余额不足".
const Road kRoads[] = {
    {"ServiceCut", false, kAiGenerateSubmit, {.cut = true}, "任务提交失败"},
    {"Http500", false, kAiGenerateSubmit, {.status = 500}, "任务提交失败"},
    {"Http500AfterUpload", true, kAiGenerateSubmit, {.status = 500}, "任务提交失败"},
    {"Refused", false, kAiGenerateSubmit, {.code = 50001, .msg = "余额不足"}, "任务提交失败，原因：余额不足"},
    {"LoginExpired", false, kAiGenerateSubmit, {.code = 40301}, ""},
    {"LoginUnknownAfterUpload", true, kAiGenerateSubmit, {.code = 40302}, ""},
    // The list forgets the job with the session, and the task popup must not count it as running for ever.
    {"LoginExpiredWhileItIsPolled", false, "/aiGenerate/getUserAiGenerateInfo", {.code = 40301}, ""},
    {"UploadRefused", true, kUploadAnnounce, {.status = 500}, "文件上传失败"},
    {"NoReply", false, kAiGenerateSubmit, {.hang = true}, "任务提交失败"},
    {"NoReplyAfterUpload", true, kAiGenerateSubmit, {.hang = true}, "任务提交失败"},
};

} // namespace

class FailureRoad : public ::testing::TestWithParam<Road> {};

TEST_P(FailureRoad, TellsTheUserEndsTheJobAndChangesNoClipOrPrompt)
{
    const Road& road = GetParam();
    CloudService service;
    Panel panel;
    panel.LogIn(service.SignIn());
    // In place before the submission, so that a login asked for on the way is counted.
    DeclinedLogins logins;
    VideoPage video(panel.widget);
    if (road.withPicture)
        video.page->setImage(MakePicture("first.png"));
    // Scripted after the sign-in, so only calls made from here on can meet the fault.
    service.Script(road.path, road.fault);
    // The window goes on while the calls wait, up to the client's limit for a service that never answers.
    const Heartbeat heartbeat;
    video.Submit();

    // Looks at the first character: an empty message means that a login is expected instead of a
    // box.
    if (*road.message) {
        ASSERT_TRUE(WaitUntil([&] {
            // A box reading just "任务提交失败，原因：" has the right start but is turned down for its bare
            // colon.
            return std::ranges::any_of(panel.prompts.texts, [&](const QString& text) {
                // A reason is given, even when the service gave none.
                return text.startsWith(QString::fromUtf8(road.message)) && !text.endsWith(u'：');
            });
        })) << panel.prompts.texts.join(" | ").toStdString();
        EXPECT_EQ(heartbeat.NestedBeats(), 0);
        // Holds for the hanging rows too: however long the service is silent, the window may not
        // stall for half a second.
        EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(500));
    } else {
        ASSERT_TRUE(WaitUntil([&] { return logins.count == 1; }));
    }
    // The message and the end of the job need not come in the same turn of the event loop, so the
    // end has a wait of its own.
    EXPECT_TRUE(WaitUntil([&] { return video.EveryJobEnded(); }));
    EXPECT_EQ(Jobs::GetInstance()->GetStatusSummary(), "暂无生成中的任务");
    // The text stays in the box of the mode that was used, so the user can submit again without
    // retyping it.
    EXPECT_EQ(video.Find<QTextEdit>(road.withPicture ? "textEdit_two" : "textEdit_single")->toPlainText(), kPrompt);
    EXPECT_TRUE(panel->GetClips().empty());
    // No tile is left behind, not even by the row whose job had been accepted and was already
    // being polled.
    EXPECT_FALSE(video.Result());
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(AiVideo, FailureRoad, ::testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AiVideo, ASubmissionFromPicturesWhoseAnswerNeverComesFailsInTheLimitAndEndsItsJob)
{
    CloudService service;
    Panel panel;
    panel.LogIn(service.SignIn());
    // Made after the sign-in and kept to the end of the test, so the shortened waits cover the
    // whole submission.
    const ShortCloudWaits waits;
    VideoPage video(panel.widget);
    video.page->setImage(MakePicture("first.png"));
    // A reply does arrive, but not for this submission, so the request must end by its own time
    // limit rather than by a broken connection.
    service.Script(kAiGenerateSubmit, AnswerForAnotherSubmission());
    video.Submit();

    ASSERT_TRUE(WaitUntil([&] { return panel.prompts.texts.contains("服务无响应，请稍后重试"); }))
        << panel.prompts.texts.join(" | ").toStdString();
    EXPECT_TRUE(WaitUntil([&] { return video.EveryJobEnded(); }));
    EXPECT_EQ(Jobs::GetInstance()->GetStatusSummary(), "暂无生成中的任务");
    // Giving up must not send the request again, which could start a second job in the cloud.
    EXPECT_EQ(service.Requests(kAiGenerateSubmit).size(), 1);
}

TEST(AiVideo, TheTimelinesTextToPictureButtonOpensThePicturePage)
{
    AppEditor editor;
    auto* button = editor.window.findChild<QToolButton*>("toolButton_t2i");
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    auto* page = editor.window.findChild<PageAdvancedT2IWidget*>();
    // The page has to exist as soon as the click returns; only its appearance is waited for.
    ASSERT_TRUE(page);
    EXPECT_TRUE(WaitUntil([&] { return page->isVisible(); }));
}

TEST(AiVideo, TheTimelinesImageToVideoHandsTheChosenFrameToThePageOrOpensItBareWithoutAVideoTrack)
{
    CloudService service;
    AppEditor editor;
    editor.LogIn(service.SignIn());
    auto* button = editor.window.findChild<QToolButton*>("toolButton_i2v");
    ASSERT_TRUE(button);
    bool asked = false;
    // Set before the click, since a modal dialog can keep mouseClick from returning. Here no
    // dialog is expected, and closing one that did appear keeps the test from hanging.
    WhenDialogOpens("CoverSelectDialog", [&](QWidget& dialog) {
        asked = true;
        dialog.close();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    auto* page = editor.window.findChild<PageI2VWidget*>();
    ASSERT_TRUE(page);
    EXPECT_TRUE(WaitUntil([&] { return page->isVisible(); }));
    EXPECT_FALSE(asked);
    // This widget is on show only once the page has a start picture, so it tells the bare page
    // from one that was handed a frame.
    EXPECT_FALSE(page->findChild<QWidget*>("widget_image_1")->isVisible());

    editor.Add(MakeVideo("clip.mp4", {.frames = 10}));
    // A cancelled choice leaves the page as it was.
    editor.window.switchPage(PageType::Media, PageSubType::Local_Media);
    WhenDialogOpens("CoverSelectDialog", [](QWidget& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    QTest::mouseClick(button, Qt::LeftButton);
    // The switch to local media hid the page beforehand, so finding it still hidden shows that
    // Escape did not open it.
    EXPECT_FALSE(page->isVisible());

    WhenDialogOpens("CoverSelectDialog", [](QWidget& dialog) {
        // Three steps from the first frame, numbered 0, lead to frame 3, the number read back from
        // the upload at the end.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(&dialog, Qt::Key_Right);
        // Lets the dialog work through the keys and show the new frame before it is chosen.
        RunEventsFor(std::chrono::milliseconds(200));
        QTest::mouseClick(dialog.findChild<QPushButton*>("button_select"), Qt::LeftButton);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return page->isVisible(); }));
    EXPECT_TRUE(page->findChild<QWidget*>("widget_image_1")->isVisible());
    // Wrapped only now: building a VideoPage shows the page, which would have hidden whether the
    // button did so.
    VideoPage video(*editor.window.findChild<SplitManager*>());
    video.Submit();
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kAiGenerateSubmit).size() == 1; }));
    const QJsonObject params = SubmittedParams(service);
    EXPECT_EQ(params.value("frameMode"), "FirstLastFrame");
    const int startId = params.value("startImageResourceId").toVariant().toInt();
    // The frame was encoded again on its way, so the number drawn in the picture is compared, not
    // its bytes.
    EXPECT_EQ(NumberOf(QImage::fromData(service.Uploaded(startId))), 3);
}

TEST(AiVideo, AJobThatEndsInErrorEitherSpellingIsMarkedFailedAndPollsNoMore)
{
    CloudService service;
    // Zero keeps the jobs open however often they are polled, until EndJobs is called.
    service.SetPollsPerJob(0);
    Panel panel;
    panel.LogIn(service.SignIn());
    VideoPage video(panel.widget);
    for (const QString spelling : {"ERROR", "Error"}) {
        video.Submit();
        // In the second round this needs the newest tile to come first: the tile of the failed job
        // does not go back to Queued. It also makes sure that the service has a job to end.
        ASSERT_TRUE(WaitUntil([&] { return video.Result() && video.Result()->state() == ItemState::Queued; }));
        service.EndJobs(spelling);
        ASSERT_TRUE(WaitUntil([&] { return video.Result()->state() == ItemState::Failed; })) << qPrintable(spelling);
        EXPECT_FALSE(video.Result()->isEnabled());
    }
    EXPECT_TRUE(video.EveryJobEnded());
    const auto polls = service.Requests("/aiGenerate/getUserAiGenerateInfo").size();
    // Longer than the three seconds between polls, so one that was still scheduled would be
    // counted.
    RunEventsFor(std::chrono::milliseconds(3500));
    EXPECT_EQ(service.Requests("/aiGenerate/getUserAiGenerateInfo").size(), polls);
}

TEST(AiVideo, ARunningJobIsAskedAboutAtOnceAndThenEveryThreeSeconds)
{
    CloudService service;
    service.SetPollsPerJob(0);
    Panel panel;
    panel.LogIn(service.SignIn());
    VideoPage video(panel.widget);
    const QString polls = "/aiGenerate/getUserAiGenerateInfo";
    video.Submit();
    // Started after Submit, which itself spends 550 ms in the event loop and would distort the
    // first reading.
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(polls).size() == 1; }));
    // Half the polling interval: a first poll that waited its turn like the later ones would come
    // too late.
    EXPECT_LT(clock.elapsed(), 1500);
    std::vector<qint64> times;
    for (int poll = 2; poll <= 4; ++poll) {
        // Twice the interval, so that a slow poll is measured below instead of being cut off here.
        ASSERT_TRUE(WaitUntil([&] { return service.Requests(polls).size() == poll; }, std::chrono::seconds(6)));
        times.push_back(clock.elapsed());
    }
    // Only polls 2, 3 and 4 are in the list, giving two gaps. Polls at 3100, 6150 and 9200 ms
    // would give 3050 twice, within the 400 ms allowed for timers and the network.
    for (std::size_t gap = 1; gap < times.size(); ++gap)
        EXPECT_NEAR(times[gap] - times[gap - 1], 3000, 400);
}

TEST(TaskPopup, ShowsTheNewestOnTopAndFollowsEachJobsStatus)
{
    AppSession session;
    Jobs* jobs = Jobs::GetInstance();
    // Jobs are started straight in the registry, with no page or service, and the returned ids
    // address them later.
    const QString first = jobs->StartTask(Jobs::TextToVideo, "一");
    const QString second = jobs->StartTask(Jobs::ImageToVideo, "二");
    TaskPopup popup(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    EXPECT_EQ(popup.sizeHint(), QSize(450, 260));
    popup.show();
    // Searches again on each call, so it does not matter whether the popup updates its rows or
    // builds new ones.
    const auto texts = [&] {
        QStringList shown;
        for (const QLabel* label : popup.findChildren<QLabel*>("status_label"))
            shown << label->text();
        return shown;
    };
    // Both jobs are older than the popup, so it has to read the registry and cannot rely on news
    // of changes alone.
    EXPECT_EQ(texts(), (QStringList{"提交中", "提交中"}));
    const std::pair<Jobs::TaskStatus, const char*> steps[] = {{Jobs::Queued, "排队中"},
                                                              {Jobs::Generating, "生成中"},
                                                              {Jobs::Reviewing, "审核中"},
                                                              {Jobs::Succeeded, "生成成功"}};
    // The first job stays at 提交中 throughout, which is none of the texts looked for, so a match can
    // only come from the second.
    for (const auto& [status, text] : steps) {
        jobs->SetTaskStatus(Jobs::ImageToVideo, {}, status, second);
        EXPECT_TRUE(texts().contains(text)) << text;
    }
    jobs->SetTaskStatus(Jobs::TextToVideo, {}, Jobs::SubmitFailed, first);
    EXPECT_TRUE(texts().contains("失败"));
    // Started while the popup is open, so a row must be added without showing it again.
    jobs->StartTask(Jobs::TextToVideo, "三");
    EXPECT_EQ(texts().size(), 3);
}

TEST(TaskPopup, ShowsADetailOfSeveralLinesOnOneLine)
{
    AppSession session;
    Jobs::GetInstance()->StartTask(Jobs::ImageToVideo,
                                   "{\n    \"dupDocument\": {\n        \"newDocuments\": []\n    }\n}");
    TaskPopup popup(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    popup.show();
    const auto* details = popup.findChild<ElideLabel*>();
    ASSERT_TRUE(details);
    // Each line break goes together with the indent after it into a single space, while the spaces
    // inside a line stay as they were.
    EXPECT_EQ(details->text(), R"({ "dupDocument": { "newDocuments": [] } })");
}

TEST(AiVideo, TheModelLengthAndMentionsAreSentAsTheFormShowsThem)
{
    CloudService service;
    Panel panel;
    panel.LogIn(service.SignIn());
    VideoPage video(panel.widget);
    // These controls serve both modes, so they are found once and set anew for each case.
    auto* model = video.Find<QComboBox>("comboBox_mode");
    auto* size = video.Find<QComboBox>("comboBox_size");
    auto* slider = video.Find<QSlider>("slider_length");
    struct Case {
        bool frames;
        const char* model;
        const char* size;
        // Seconds for the slider; zero picks "10s" from the length list instead.
        int length;
        const char* then; ///< A model chosen afterwards, or null.
        const char* modelName;
        const char* time;
    };
    // In three rows the resolution is joined to the first model's name, while HQ and Fast are sent
    // bare. The second row sets 25 seconds and then changes to HQ, which must bring the length
    // down to 15.
    const Case cases[] = {
        {false, "Seedance 2.5", "720p", 25, nullptr, "doubao-seedance-2.5-720p", "25"},
        {false, "Seedance 2.5", "480p", 25, "HQ", "HQ", "15"},
        {true, "Seedance 2.5", "1080p", 30, nullptr, "doubao-seedance-2.5-1080p", "30"},
        {true, "Fast", "480p", 0, nullptr, "Fast", "10"},
    };
    for (const Case& each : cases) {
        // From the second case on, the results of the last submission may cover the form with its
        // mode buttons.
        if (!video.Find<QWidget>("stackedWidget")->isVisible())
            Press(video.page, "生成视频");
        QTest::mouseClick(video.Find<QPushButton>(each.frames ? "mFirstLastModeBtn" : "mRefModeBtn"), Qt::LeftButton);
        // The model comes before the length because changing it can cut a length already set.
        model->setCurrentText(each.model);
        size->setCurrentText(each.size);
        if (each.length)
            slider->setValue(each.length);
        else
            video.Find<QComboBox>("comboBox_length")->setCurrentText("10s");
        if (each.then)
            model->setCurrentText(each.then);
        // Submissions pile up over the cases, so each waits for one more than were there before
        // it.
        const qsizetype sent = service.Requests(kAiGenerateSubmit).size();
        // The mention is typed in its English spelling, with a space, and must reach the service
        // as "@图片1".
        video.Submit("@Image 1 走向远方");
        ASSERT_TRUE(WaitUntil([&] { return service.Requests(kAiGenerateSubmit).size() == sent + 1; }));
        ASSERT_TRUE(WaitUntil([&] { return video.EveryJobEnded(); }));
        const QJsonObject body = service.Requests(kAiGenerateSubmit).last().Json();
        EXPECT_EQ(body.value("userPrompt"), "@图片1 走向远方") << each.modelName;
        EXPECT_EQ(body.value("params")["modelName"], each.modelName);
        EXPECT_EQ(body.value("params")["time"], each.time) << each.modelName;
        EXPECT_EQ(body.value("params")["frameMode"], each.frames ? "FirstLastFrame" : "ReferenceFrame");
    }
}

TEST(AiVideo, TheModeButtonsShowTheirWholeCaptionsInEnglish)
{
    Panel panel(Language::English);
    VideoPage video(panel.widget);
    for (const char* name : {"mRefModeBtn", "mFirstLastModeBtn"}) {
        const auto* button = video.Find<QPushButton>(name);
        ASSERT_TRUE(button->isVisible()) << name;
        const QString text = button->text();
        // A lone ampersand marks a shortcut: the button would show an underline in its place.
        EXPECT_FALSE(QString(text).remove("&&").contains('&')) << text.toStdString();
        // A doubled ampersand is measured as two but drawn as one, so a caption that has it is
        // asked to leave slightly more room than it needs.
        EXPECT_LE(button->fontMetrics().horizontalAdvance(text), button->contentsRect().width()) << text.toStdString();
    }
}

TEST(AiVideo, AnAtSignOffersTheMaterialsByKindAndNumberAndInsertsTheChosenOne)
{
    Panel panel;
    VideoPage video(panel.widget);
    auto* prompt = video.Find<QTextEdit>("textEdit_single");
    auto* popup = video.Find<QListWidget>("refMentionPopup");
    const auto rows = [&] {
        QStringList texts;
        for (int row = 0; row < popup->count(); ++row)
            texts << popup->item(row)->text();
        return texts;
    };

    QTest::keyClicks(prompt, "@");
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(rows(), QStringList{"请先上传素材"});
    EXPECT_EQ(popup->height(), 54);
    // The hint is not a material, so Return is not taken as a choice: it goes on to the editor as
    // a line break and closes the list.
    QTest::keyClick(prompt, Qt::Key_Return);
    EXPECT_EQ(prompt->toPlainText(), "@\n");
    EXPECT_FALSE(popup->isVisible());
    prompt->clear();

    video.Find<RefMaterialPanel>("refMaterialPanel")
        ->addFiles(
            {MakePicture("a.png"), MakePicture("b.png"), MakeVideo("walk.mp4", {.frames = 10}), MakePicture("c.png")});
    ASSERT_TRUE(WaitUntil([&] { return !video.Find<RefMaterialPanel>("refMaterialPanel")->CheckingFiles(); }));
    QTest::keyClicks(prompt, "@");
    // Numbers run within a kind while the rows keep the order of adding, so c.png is 图片3 although
    // it was the fourth file.
    EXPECT_EQ(rows(), (QStringList{"图片1", "图片2", "视频1", "图片3"}));
    // Inserted directly, because keyClicks can only type Latin characters. The text after the at
    // sign narrows the list.
    prompt->insertPlainText("视");
    EXPECT_EQ(rows(), QStringList{"视频1"});
    QTest::keyClick(prompt, Qt::Key_Return);
    QTest::keyClicks(prompt, "@");
    // The first row is selected when the list opens, so three steps down reach the fourth, 图片3.
    // Tab then accepts it as Return did before.
    QTest::keyClick(prompt, Qt::Key_Down);
    QTest::keyClick(prompt, Qt::Key_Down);
    QTest::keyClick(prompt, Qt::Key_Down);
    QTest::keyClick(prompt, Qt::Key_Tab);
    EXPECT_EQ(prompt->toPlainText(), "@视频1 @图片3 ");
    // A space straight after the at sign ends the mention, so an ordinary "@" in a sentence does
    // not keep the list open.
    QTest::keyClicks(prompt, "@ ");
    EXPECT_FALSE(popup->isVisible());
}

TEST(AiCategory, OffersTheProductVideoAndTranslationOnlyInTheCommerceEdition)
{
    AppDraft session;
    // Both pages are registered with a plain label, so a null answer below comes from the edition
    // and not from a page nobody registered.
    for (const PageSubType type : {PageSubType::AI_I2V_2, PageSubType::AI_VideoTranslate})
        Features::Pages<PageSubType>::Register(type, [](QWidget* parent) { return new QLabel(parent); });
    // "ECX" begins like the commerce edition's code, so it shows that the whole code is compared
    // and not its start.
    for (const auto& [edition, offered] : {std::pair{"", false}, {"ECX", false}, {"EC", true}}) {
        sVeldraBranchCode = edition;
        // A new panel for each edition, built after the code is set, so nothing carries over from
        // the pass before.
        SplitManager panel;
        EXPECT_EQ(panel.changeToPage(PageType::AI, PageSubType::AI_I2V_2) != nullptr, offered) << edition;
        EXPECT_EQ(panel.changeToPage(PageType::AI, PageSubType::AI_VideoTranslate) != nullptr, offered) << edition;
        EXPECT_TRUE(qobject_cast<PageI2VWidget*>(panel.changeToPage(PageType::AI, PageSubType::AI_GenVideo)));
    }
    // The registry outlives the test. Only EXPECT checks stand above, so a failed one cannot
    // return early and skip this.
    for (const PageSubType type : {PageSubType::AI_I2V_2, PageSubType::AI_VideoTranslate})
        Features::Pages<PageSubType>::Unregister(type);
}

TEST(AiCategory, TheVideoPageIsOneWhicheverCategoryShowsIt)
{
    Panel panel;
    auto* fromAi = panel.widget.changeToPage(PageType::AI, PageSubType::AI_GenVideo);
    // The text marks this instance; a page built anew for the other category would come up empty.
    qobject_cast<PageI2VWidget*>(fromAi)->findChild<QTextEdit*>("textEdit_single")->setPlainText(kPrompt);
    auto* fromMedia = panel.widget.changeToPage(PageType::Media, PageSubType::AI_GenVideo);
    ASSERT_EQ(fromMedia, fromAi);
    EXPECT_TRUE(fromMedia->isVisible());
    EXPECT_EQ(panel.widget.changeToPage(PageType::AI, PageSubType::AI_GenVideo), fromAi);
    EXPECT_TRUE(fromAi->isVisible());
    EXPECT_EQ(fromAi->findChild<QTextEdit*>("textEdit_single")->toPlainText(), kPrompt);
}

class AiVideoCover : public testing::TestWithParam<CoverCase> {};

TEST_P(AiVideoCover, AFinishedVideoOffersItsDeletionOnlyOnceItsCoverHasCome)
{
    CloudService service;
    Panel panel;
    panel.LogIn(service.SignIn());
    constexpr char kCode[] = "GV4711";
    constexpr char kCover[] = "/covers/video.png";
    const QString cover = ServeCover(service, kCover, GetParam());
    const auto envelope = [](const QJsonObject& record) {
        return QJsonObject{
            {"code", 0}, {"msg", "success"}, {"data", QJsonObject{{"generateVideoList", QJsonArray{record}}}}};
    };
    // The list gives only the code, while status, prompt, cover and file come with the second
    // answer, so the page has to make both calls.
    service.Answer("/aiGenerate/getUserAiGenerateList", envelope({{"generateCode", kCode}}));
    service.Answer("/aiGenerate/getUserAiGenerateInfo",
                   envelope({{"generateCode", kCode},
                             {"generateStatus", "Complete"},
                             {"userPrompt", kPrompt},
                             {"outputCover", QJsonObject{{"previewUrl", cover}}},
                             {"outputFile", QJsonObject{{"previewUrl", service.SampleUrl("video.mp4")}}}}));
    VideoPage video(panel.widget);
    // Nothing is submitted here: the tile comes from the service's list of earlier jobs.
    Press(video.page, "生成结果");
    ASSERT_TRUE(WaitUntil([&] { return video.Result() && video.Result()->state() == ItemState::Ready; }));
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kCover).size() == 1; }));
    // A cover that fails leaves no change to wait for, so the reply is given a fixed time to be
    // dealt with.
    RunEventsFor(std::chrono::milliseconds(300));

    EXPECT_EQ(video.Result()->GetText(), kPrompt);
    EXPECT_EQ(!video.Result()->picture.isNull(), GetParam().shown);
    EXPECT_EQ(HasMenu(video.Result()), GetParam().shown);
    // Expected in every case, because a missing cover does not make the video itself unusable.
    EXPECT_TRUE(video.Result()->CanAddToTimeline());
}

INSTANTIATE_TEST_SUITE_P(Roads, AiVideoCover, testing::ValuesIn(kCoverCases),
                         [](const auto& info) { return std::string(info.param.name); });
