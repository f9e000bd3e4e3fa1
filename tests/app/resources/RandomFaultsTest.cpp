// The main cloud jobs against a service that is slow, cuts its replies off, answers 500 or 40301, or never answers, at
// random: whatever it does, each job ends, well or with a failure, within a bound, the task popup counts it ended, and
// no download is left half written.
#include "Panel.h"

#include "ai/fission/BackgroundFissionGenerateTask.h"
#include "foundation/BackgroundTaskManager.h"
#include "foundation/GenerationTaskManager.h"
#include "resources/ManagerAiItem.h"
#include "resources/ai/PageAISubtitle2.h"
#include "resources/ai/PageAdvancedT2IWidget.h"
#include "resources/ai/PageI2VWidget.h"
#include "resources/ai/PageT2MWidget.h"
#include "shell/controls/ProcessButtonWidget.h"
#include "shell/controls/ProgressDialog.h"

#include "support/AppCloudPages.h"
#include "support/CloudService.h"
#include "support/Media.h"

#include <QDirIterator>
#include <QTextEdit>

using namespace test;

namespace {

using Jobs = GenerationTaskManager;
using namespace std::chrono_literals;

/// Longer than any reply that never comes keeps a request waiting, and than a few polls after it.
constexpr auto kEveryJobEnds = 3min;
constexpr double kFaultChance = 0.3;

bool Running(const ManagerItem* tile)
{
    const auto* item = qobject_cast<const ManagerAiItem*>(tile);
    return item && (item->state() == ItemState::Queued || item->state() == ItemState::Generating);
}

/// Whether the page's jobs have ended: each that the registry knows, and no tile of the page still waits for one. A job
/// refused before the registry knew it has said why in a message.
bool EveryJobEnded(QWidget* page, const ScriptedPrompts& prompts)
{
    if ((!Jobs::GetInstance()->HasTask() && prompts.texts.isEmpty()) || !EveryGenerationEnded())
        return false;
    const auto* grid = page->findChild<ItemGrid*>();
    return !grid || std::ranges::none_of(grid->Items(), Running);
}

/// Files that a download or a writer has not finished, anywhere under `folder`.
QStringList Unfinished(const QString& folder)
{
    QStringList found;
    for (QDirIterator each(folder, {".partial-*", "*.part"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         each.hasNext();)
        found << each.next();
    return found;
}

struct Job {
    const char* name;
    /// Starts the job through its page, and returns the page.
    QWidget* (*start)(Panel& panel);
    /// Whether the job is one of the generations that the task popup counts.
    bool counted = true;
};

QWidget* StartVideo(Panel& panel)
{
    auto* page = ShowPage<PageI2VWidget>(panel.widget, PageType::AI, PageSubType::AI_GenVideo);
    // A first frame, which is uploaded before the submission.
    page->setImage(MakePicture("first.png", {160, 90}, 1));
    const bool refMode = page->findChild<QWidget*>("page_single")->isVisible();
    page->findChild<QTextEdit*>(refMode ? "textEdit_single" : "textEdit_two")->setPlainText("海边的日落");
    // Past the guard against a double click.
    RunEventsFor(550ms);
    Press(page, "开始生成");
    return page;
}

QWidget* StartPicture(Panel& panel)
{
    auto* page = ShowPage<PageAdvancedT2IWidget>(panel.widget, PageType::AI, PageSubType::AI_Draw);
    Press(page, "生成图片");
    page->content()->findChild<QTextEdit*>("mTextEdit")->setPlainText("猫");
    RunEventsFor(550ms);
    Press(page->content(), "开始生成");
    return page;
}

QWidget* StartMusic(Panel& panel)
{
    auto* page = ShowPage<PageT2MWidget>(panel.widget, PageType::AI, PageSubType::AIMusicGen_Audio);
    Press(page, "AI音乐");
    Press(page, "纯音乐");
    page->findChild<PageAIMusicGenBGM*>()->findChild<QTextEdit*>("textEdit_prompt")->setPlainText("鼓点");
    Press(page, "开始生成");
    return page;
}

/// Returns once the page's run has ended, which it waits for in a loop of its own: were that end never to come, the
/// box is cancelled after the bound, and the test fails.
QWidget* StartSubtitles(Panel& panel)
{
    U7TrackClip* clip = panel.Add(SpokenVideo());
    EXPECT_TRUE(clip && panel->SelectTrackClip({clip}));
    auto* page = new PageAISubtitle2(&panel.widget);
    page->resize(360, 600);
    page->show();
    bool waitedTooLong = false;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, page, [&] {
        waitedTooLong = true;
        if (auto* box = page->findChild<ProgressDialog*>())
            box->reject();
    });
    bound.start(kEveryJobEnds);
    QTest::mouseClick(page->findChild<ProcessButtonWidget*>()->MainButton(), Qt::LeftButton);
    EXPECT_FALSE(waitedTooLong) << "the run did not end";
    return page;
}

constexpr Job kJobs[] = {
    {"Video", StartVideo},
    {"Picture", StartPicture},
    {"Music", StartMusic},
    {"Subtitles", StartSubtitles, false},
};
constexpr int kSeeds[] = {1, 2, 3};

class RandomFaults : public testing::TestWithParam<std::tuple<Job, int>> {};

TEST_P(RandomFaults, EveryJobEndsAndThePopupCountsItAndNoFileIsLeftHalfWritten)
{
    const auto& [job, seed] = GetParam();
    CloudService service;
    Panel panel;
    const DeclinedLogins declined;
    panel.LogIn(service.SignIn());
    ASSERT_TRUE(WaitUntil(AppSession::ProfileArrived));
    service.RandomFaults(seed, kFaultChance);
    SCOPED_TRACE(testing::Message() << "seed " << seed);

    QWidget* page = job.start(panel);
    const bool ended = !job.counted || WaitUntil([&] { return EveryJobEnded(page, panel.prompts); }, kEveryJobEnds);
    const QString played = service.RandomFaultsPlayed().join('\n');
    ASSERT_TRUE(ended) << "faults played:\n" << qPrintable(played);
    EXPECT_EQ(Jobs::GetInstance()->GetStatusSummary(), "暂无生成中的任务") << qPrintable(played);
    EXPECT_FALSE(QApplication::activeModalWidget()) << qPrintable(played);
    // The faults end, so that what is still on its way comes in or fails, and no download is left to finish.
    service.RandomFaults(seed, 0);
    const QString drafts = U7ProjectManager::DefaultProjectRoot();
    EXPECT_TRUE(WaitUntil([&] { return Unfinished(drafts).isEmpty(); }, 1min))
        << qPrintable(Unfinished(drafts).join(' ')) << "\nfaults played:\n"
        << qPrintable(played);
}

INSTANTIATE_TEST_SUITE_P(Pages, RandomFaults, testing::Combine(testing::ValuesIn(kJobs), testing::ValuesIn(kSeeds)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "Seed" +
                                    std::to_string(std::get<1>(info.param));
                         });

class FissionRandomFaults : public testing::TestWithParam<int> {};

TEST_P(FissionRandomFaults, TheUploadsAndTheSubmissionEndWithOneReport)
{
    const int seed = GetParam();
    CloudService service;
    AppSession session;
    const DeclinedLogins declined;
    session.LogIn(service.SignIn());
    ASSERT_TRUE(WaitUntil(AppSession::ProfileArrived));
    service.RandomFaults(seed, kFaultChance);

    VideoFissionGenerationData data;
    data.goodsInfo.goodsName = "保温杯";
    data.goodsInfo.imagePaths = {MakePicture("product.png", {120, 160}, 1)};
    for (int scene = 1; scene <= 2; ++scene) {
        data.fissionDocument.newDocuments.push_back({QString("分镜%1").arg(scene), "画面", "动作", "台词"});
        data.keyframeInfos.push_back(
            {scene * 2.0, MakePicture(QString("keyframe%1.png").arg(scene), {160, 90}, scene), 0.5, scene, HardCut});
    }
    auto* task = new BackgroundFissionGenerateTask("fission-1");
    task->setRatio("9:16");
    task->setQuality("720p");
    task->setData(data);
    QList<std::pair<int, QString>> reports;
    QObject receiver;
    QObject::connect(task, &BackgroundTask::taskFinished, &receiver,
                     [&reports](int code, const QString& message, const QVariant&) {
                         reports.append({code, message});
                     });
    BackgroundTaskManager::GetInstance()->RegisterTask(task);

    const bool reported = WaitUntil([&] { return !reports.isEmpty(); }, kEveryJobEnds);
    const QString played = service.RandomFaultsPlayed().join('\n');
    ASSERT_TRUE(reported) << "faults played:\n" << qPrintable(played);
    RunEventsFor(500ms);
    ASSERT_EQ(reports.size(), 1) << qPrintable(played);
    EXPECT_TRUE(reports[0].first == 0 || !reports[0].second.isEmpty()) << qPrintable(played);
}

INSTANTIATE_TEST_SUITE_P(Seeds, FissionRandomFaults, testing::ValuesIn(kSeeds));

} // namespace
