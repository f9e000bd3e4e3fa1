/*
 * Drives the generation result list against a scriptable cloud service, from the picture uploads
 * through the submission and the progress polls to a cover or a failure text in the row. A test
 * scripts the service, starts a job and waits for the newest row's status, then compares the
 * requests the service recorded with the statuses logged by the registry. The parameterized suite
 * covers the ways a job can fail before polling begins. One test leaves the fixture and runs in a
 * whole editor, where the finished video is saved, imported, put on the timeline and exported.
 */
#include "ai/fission/VideoResultItem.h"
#include "ai/fission/VideoResultWidget.h"
#include "kit/GenerationTaskManager.h"
#include "resources/ItemGrid.h"
#include "resources/ManagerItem.h"
#include "resources/SplitManager.h"
#include "shell/PageSubType.h"
#include "shell/PageType.h"

#include "support/AppCloudPages.h"
#include "support/AppEditor.h"
#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace test;
using namespace std::chrono_literals;

namespace {

using Jobs = GenerationTaskManager;

// Requests recorded for this path show whether polling runs, waits for an answer or has ended.
constexpr char kPoll[] = "/aiGenerate/getUserAiGenerateInfo";

/// A job of two product pictures and three scenes, each with its keyframe.
VideoFissionGenerationData Job(const QString& name = "保温杯")
{
    VideoFissionGenerationData data;
    data.goodsInfo.goodsName = name;
    // These two pictures and one keyframe for each of the three scenes make the five uploads that
    // the tests count.
    data.goodsInfo.imagePaths = {MakePicture("cup.png", {64, 48}, 1), MakePicture("lid.jpg", {48, 64}, 2)};
    data.duration = 9;
    for (int n = 1; n <= 3; ++n) {
        data.fissionDocument.newDocuments.push_back({QString("分镜%1").arg(n), "画面", "动作", "台词"});
        data.keyframeInfos.push_back(
            {n * 3.0, MakePicture(QString("key%1.jpg").arg(n), {80, 60}, 10 + n), 0.5, n, HardCut});
    }
    return data;
}

// Folds the two things a row can show into one string: while there is no local cover file its text
// counts, afterwards the fixed word "cover". A test can thus wait for any stage with a plain
// comparison.
QString Status(const VideoResultItem* item)
{
    const FissionResultVideo* video = item->video();
    return video->localPath().isEmpty() ? video->statusText() : "cover";
}

// The member order matters: the list is declared last, so it is destroyed first, while the
// service, the session and the registry log still exist.
class FissionResults : public testing::Test {
protected:
    void SetUp() override
    {
        list.resize(900, 700);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }
    void TearDown() override { service.Release(); }

    // Index 0 is the newest generation. QList::value gives a null pointer for an index out of
    // range, so the result is null until the first row exists.
    VideoResultItem* Row(int index = 0) const { return list.items().value(index); }
    /// Waits for the newest row's status to read `text`.
    [[nodiscard]] bool Reads(const QString& text, std::chrono::milliseconds wait = 15s) const
    {
        return WaitUntil([&] { return Row() && Status(Row()) == text; }, wait);
    }

    CloudService service;
    AppSession session;
    GenerationLog registry;
    VideoResultWidget list;
};

TEST_F(FissionResults, PicturesAndKeyframesGoUpThenTheJobIsQueuedMadeAndItsCoverShownAsTheRegistryFollows)
{
    session.LogIn(service.SignIn());
    // With 0 the job stays at "生成中 50%" until EndJobs is called, which leaves time to check each
    // stage. The wizard's test passes 3 instead and its job completes without that call.
    service.SetPollsPerJob(0);
    const VideoFissionGenerationData data = Job();
    list.startGenerateTask(data, Seedance2, "2K", "16:9");

    ASSERT_TRUE(Reads("排队中"));
    EXPECT_EQ(Row()->prompt(), "保温杯");
    EXPECT_TRUE(Row()->timeText().startsWith("今天 "));
    const QList<LoggedRequest> uploads = service.Requests(kUploadAnnounce);
    ASSERT_EQ(uploads.size(), 5);
    // Uploads go out in a fixed order, product pictures first: i = 0 and 1 match imagePaths, while
    // i = 2 to 4 match keyframeInfos[0] to [2].
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(uploads[i].Json()["fileName"].toString(),
                  QFileInfo(i < 2 ? data.goodsInfo.imagePaths[i] : data.keyframeInfos[i - 2].keyframePath).fileName());
    ASSERT_EQ(service.Requests(kAiGenerateSubmit).size(), 1);
    const QJsonObject params = service.Requests(kAiGenerateSubmit)[0].Json()["params"].toObject();
    EXPECT_EQ(params["ratio"].toString(), "16:9");
    EXPECT_EQ(params["quality"].toString(), "2K");
    EXPECT_EQ(params["modelName"].toString(), "Seedance2");
    EXPECT_EQ(params["imageResources"].toArray().size(), 5);

    ASSERT_TRUE(Reads("生成中 50%"));
    service.EndJobs("Complete");
    ASSERT_TRUE(Reads("cover"));
    EXPECT_FALSE(Row()->video()->isBlinking());
    EXPECT_TRUE(QFileInfo(Row()->video()->localPath()).absolutePath().endsWith("/VideoAgent"));
    EXPECT_TRUE(Row()->video()->videoUrl().endsWith("video.mp4"));
    // The whole list is compared, so a status logged twice, for instance by repeated polls with
    // the same answer, would fail here just as a missing one would.
    EXPECT_EQ(registry.statuses, (QList<int>{Jobs::Submitting, Jobs::Queued, Jobs::Generating, Jobs::Succeeded}));
    // Counted once the cover is shown: a single further poll within the next 3.5 seconds would
    // make the two counts differ.
    const qsizetype polls = service.Requests(kPoll).size();
    RunEventsFor(3500ms);
    EXPECT_EQ(service.Requests(kPoll).size(), polls);
}

TEST_F(FissionResults, AnEmptyListShowsTheHistorySeparatorFromItsFirstShowing)
{
    // Nobody is logged in and no job was started here. isVisible() also needs all parents to be
    // shown, which SetUp has waited for.
    const QWidget* separator = list.findChild<QWidget*>("historySeparator");
    ASSERT_TRUE(separator);
    EXPECT_TRUE(separator->isVisible());
    const QList<QLabel*> labels = separator->findChildren<QLabel*>();
    EXPECT_TRUE(std::ranges::any_of(labels, [](const QLabel* label) { return label->text() == "以下为历史生成记录"; }));
}

TEST_F(FissionResults, NewerGenerationsSitOnTopAboveTheSeparatorAndAnErrorFailsOnlyItsOwnRow)
{
    session.LogIn(service.SignIn());
    service.SetPollsPerJob(0);
    list.startGenerateTask(Job("第一"), NewKling, "720p", "9:16");
    ASSERT_TRUE(Reads("排队中"));
    service.EndJobs("Error");
    ASSERT_TRUE(Reads("生成错误"));
    EXPECT_TRUE(Row()->video()->isFailed());

    list.startGenerateTask(Job("第二"), NewKling, "720p", "9:16");
    // The prompt is checked along with the status because row 0 is still the older job until the
    // new row has been put above it.
    ASSERT_TRUE(WaitUntil([&] { return Row()->prompt() == "第二" && Status(Row()) == "排队中"; }));
    EXPECT_EQ(Row(1)->prompt(), "第一");
    EXPECT_EQ(Status(Row(1)), "生成错误");
    QWidget* separator = list.findChild<QWidget*>("historySeparator");
    ASSERT_TRUE(separator);
    const auto* column = separator->parentWidget()->layout();
    // A lower layout index lies higher in the column, so the expected order is the new row, the
    // old row, then the separator.
    EXPECT_LT(column->indexOf(Row()), column->indexOf(Row(1)));
    EXPECT_LT(column->indexOf(Row(1)), column->indexOf(separator));
    // Only the first three entries belong to the failed job; the second job adds its own behind
    // them.
    EXPECT_EQ(registry.statuses.mid(0, 3), (QList<int>{Jobs::Submitting, Jobs::Queued, Jobs::Failed}));
}

TEST_F(FissionResults, ACoverThatCannotBeFetchedSaysSoAndThePollingEnds)
{
    session.LogIn(service.SignIn());
    service.SetPollsPerJob(0);
    list.startGenerateTask(Job(), NewKling, "720p", "9:16");
    ASSERT_TRUE(Reads("生成中 50%"));
    // section('-', 1) keeps everything behind the first dash, so a code "a-12" would give "12".
    // That part names the job's picture in the media path.
    const QString job = service.Requests(kPoll).last().Json()["generateCodes"][0].toString().section('-', 1);
    // Must be scripted before EndJobs, or the cover could be fetched before the fault is in place.
    // kAlways makes repeated fetches fail too.
    service.Script(QString("/media/%1-picture.png").arg(job), {.status = 404, .times = Fault::kAlways});
    service.EndJobs("Complete");

    // Both texts belong to stages on the way, so the wait ends at whatever comes after them. The
    // wording of the final message is left open.
    ASSERT_TRUE(WaitUntil([&] { return Status(Row()) != "生成中 50%" && Status(Row()) != "生成成功，等待预览"; }));
    EXPECT_NE(Status(Row()), "cover");
    EXPECT_FALSE(Status(Row()).isEmpty());
    // The generation itself succeeded and only its preview is missing, so the row isn't marked as
    // failed and the registry ends on Succeeded.
    EXPECT_FALSE(Row()->video()->isFailed());
    EXPECT_EQ(registry.statuses.last(), Jobs::Succeeded);
    const qsizetype polls = service.Requests(kPoll).size();
    RunEventsFor(3500ms);
    EXPECT_EQ(service.Requests(kPoll).size(), polls);
}

TEST_F(FissionResults, AProgressPollNeverAnsweredLeavesTheWindowAnsweringAndTheNextOneGoesOn)
{
    session.LogIn(service.SignIn());
    service.SetPollsPerJob(0);
    service.Script(kPoll, {.hang = true});
    list.startGenerateTask(Job(), NewKling, "720p", "9:16");
    ASSERT_TRUE(Reads("排队中"));
    const Heartbeat heartbeat;
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kPoll).size() == 1; }));
    // Within the client's limit, the polls that fall due are not sent behind the one that is out.
    RunEventsFor(7s);
    EXPECT_EQ(service.Requests(kPoll).size(), 1);
    // Polling has to recover by itself: the unanswered request is given up and a later one brings
    // the progress. The wait is long enough to outlast the client's limit.
    ASSERT_TRUE(Reads("生成中 50%", 20s));
    EXPECT_EQ(heartbeat.NestedBeats(), 0);
    EXPECT_LT(heartbeat.LongestGap(), 500ms);
    service.EndJobs("Complete");
    ASSERT_TRUE(Reads("cover"));
}

// Uses AppEditor in place of the fixture's AppSession, since the saved video has to pass through
// the real media page and timeline.
TEST(FissionResultVideo, IsSavedFromItsCoverAndGoesThroughTheMediaListOntoTheTimelineAndIntoAnExport)
{
    CloudService service;
    AppEditor editor;
    editor.LogIn(service.SignIn());
    VideoResultWidget list;
    list.resize(900, 700);
    list.show();
    list.startGenerateTask(Job(), NewKling, "720p", "9:16");
    ASSERT_TRUE(WaitUntil([&] { return !list.items().isEmpty() && Status(list.items()[0]) == "cover"; }, 20s));

    const QString saved = ScratchPath("fission-result.mp4");
    // The path is queued before the click because the save prompt takes its answer from this list.
    editor.prompts.files << QStringList{saved};
    QTest::mouseClick(list.items()[0]->video()->findChild<QWidget*>("m_downloadLabel"), Qt::LeftButton);
    // A new QFileInfo on each pass avoids a cached size, and a missing file counts as 0.
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo(saved).size() > 0; }));
    // The duration arrives as a string. A missing key ends up as 0.0, so an unreadable file fails
    // the check as well.
    EXPECT_GT(Probe(saved).value("format").toObject().value("duration").toString().toDouble(), 0.5);

    auto* panel = editor.window.findChild<SplitManager*>();
    QWidget* media = panel->changeToPage(PageType::Media, PageSubType::Local_Media);
    editor.prompts.files << QStringList{saved};
    for (QPushButton* button : media->findChildren<QPushButton*>()) {
        if (button->text() == "导入" && button->isVisibleTo(media))
            QTest::mouseClick(button, Qt::LeftButton);
    }
    const auto tiles = [&] { return media->findChild<ItemGrid*>()->Items(); };
    ASSERT_TRUE(WaitUntil([&] { return tiles().size() == 1; }, 2min));
    // The click has to land on the tile's add icon, so its position is taken from the tile itself.
    QTest::mouseClick(tiles()[0], Qt::LeftButton, {}, tiles()[0]->AddIconRect().center());
    ASSERT_TRUE(WaitUntil([&] { return editor->GetClips().size() == 1; }));
    const QString film = ScratchPath("fission-film.mp4");
    // The list is a window of its own and may hold the focus: the shortcut goes to the editor's window.
    Export(editor.window, film);
    EXPECT_GT(Probe(film).value("format").toObject().value("duration").toString().toDouble(), 0.5);
}

// One way for a job to fail before it is polled. `arrange` runs after the job's data is built and
// before the task starts, so it can script the service or spoil the data.
struct Road {
    const char* name;
    std::function<void(CloudService&, VideoFissionGenerationData&)> arrange;
    QString text;
    bool registered; ///< Whether the submission was posted, so that the registry has the job.
};

// The first three fail before anything is submitted, the others through the answer to the
// submission or the lack of one. Names become test name suffixes, so they must be unique and hold
// only letters and digits.
const Road kRoads[] = {
    {"NoLogin", [](CloudService&, auto&) {}, "提交任务失败：请先登录", false},
    {"MissingPicture",
     [](CloudService&, VideoFissionGenerationData& data) { data.goodsInfo.imagePaths[1] = ScratchPath("gone.jpg"); },
     "提交任务失败：文件上传失败", false},
    {"UploadRefused",
     [](CloudService& s, auto&) { s.Script(kUploadAnnounce, {.status = 500, .times = Fault::kAlways}); },
     "提交任务失败：文件上传失败", false},
    {"Http500", [](CloudService& s, auto&) { s.Script(kAiGenerateSubmit, {.status = 500}); },
     "提交任务失败：服务出错，请稍后重试", true},
    {"LoginExpired", [](CloudService& s, auto&) { s.Script(kAiGenerateSubmit, {.code = 40301}); },
     "提交任务失败：登录已失效，请重新登录", true},
    {"UnknownToken", [](CloudService& s, auto&) { s.Script(kAiGenerateSubmit, {.code = 40302}); },
     "提交任务失败：登录已失效，请重新登录", true},
    {"NoReply", [](CloudService& s, auto&) { s.Script(kAiGenerateSubmit, {.hang = true}); },
     "提交任务失败：服务没有及时响应，请稍后重试", true},
};

class FissionResultsFailure : public FissionResults, public testing::WithParamInterface<Road> {};

TEST_P(FissionResultsFailure, EndsTheRowInRedOnceAndTheTaskPopupCountsItFinished)
{
    const Road& road = GetParam();
    const DeclinedLogins declined;
    // `name` is a plain C string, and comparing it directly with a literal would compare pointers.
    if (std::string_view(road.name) != "NoLogin")
        session.LogIn(service.SignIn());
    VideoFissionGenerationData data = Job();
    road.arrange(service, data);
    list.startGenerateTask(data, NewKling, "720p", "9:16");

    ASSERT_TRUE(WaitUntil([&] { return Row() && Row()->video()->isFailed(); }, 30s));
    EXPECT_EQ(Status(Row()), road.text);
    EXPECT_FALSE(Row()->video()->isBlinking());
    // Gives a late second outcome time to arrive; it would replace the text checked again below.
    RunEventsFor(300ms);
    EXPECT_EQ(Status(Row()), road.text);
    EXPECT_TRUE(service.Requests(kPoll).isEmpty());
    EXPECT_EQ(service.Requests(kAiGenerateSubmit).size(), road.registered ? 1 : 0);
    EXPECT_TRUE(EveryGenerationEnded());
    // Guarded because last() needs a non-empty list, and a job that was never posted isn't
    // expected in the registry.
    if (road.registered)
        EXPECT_EQ(registry.statuses.last(), Jobs::SubmitFailed);
}

INSTANTIATE_TEST_SUITE_P(Fission, FissionResultsFailure, testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
