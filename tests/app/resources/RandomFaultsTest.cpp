// The main cloud jobs against a service that is slow, cuts its replies off, answers 500 or 40301, or never answers, at
// random: whatever it does, each job ends, well or with a failure, within a bound, the task popup counts it ended, and
// no download or work file is left half written or behind.
#include "Panel.h"

#include "ai/fission/BackgroundFissionGenerateTask.h"
#include "foundation/BackgroundTaskManager.h"
#include "foundation/U7TempFileManager.h"
#include "kit/GenerationTaskManager.h"
#include "resources/ManagerAiItem.h"
#include "resources/ai/PageAISubtitle2.h"
#include "resources/ai/PageAdvancedT2IWidget.h"
#include "resources/ai/PageI2VWidget.h"
#include "resources/ai/PageT2MWidget.h"
#include "resources/ai/translation/PageVideoTranslateWidget.h"
#include "shell/controls/ClickableWidget.h"
#include "shell/controls/ProcessButtonWidget.h"
#include "shell/controls/ProgressDialog.h"

#include "support/AppCloudPages.h"
#include "support/CloudService.h"
#include "support/Media.h"

#include <QDirIterator>
#include <QLabel>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <optional>

using namespace test;

namespace {

using Jobs = GenerationTaskManager;
using namespace std::chrono_literals;

/// Longer than any reply that never comes keeps a request waiting, and than a few polls after it.
constexpr auto kEveryJobEnds = 3min;

/// Ends a run that waits in the page's progress box for longer than every job may take, with `end` on that box.
struct RunBound {
    RunBound(QWidget* page, const std::function<void(ProgressDialog&)>& end)
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, page, [this, page, end] {
            waitedTooLong = true;
            if (auto* box = page->findChild<ProgressDialog*>())
                end(*box);
        });
        timer.start(kEveryJobEnds);
    }

    bool waitedTooLong = false;
    QTimer timer;
};
constexpr double kFaultChance = 0.3;

bool Running(const ManagerItem* tile)
{
    const auto* item = qobject_cast<const ManagerAiItem*>(tile);
    return item && (item->state() == ItemState::Queued || item->state() == ItemState::Generating);
}

/// Whether the page says in itself why it started no job.
using SaidInPage = bool (*)(QWidget* page);

/// Whether the page's jobs have ended: each that the registry knows, and no tile of the page still waits for one. A job
/// refused before the registry knew it has said why in a message, or in the page.
bool EveryJobEnded(QWidget* page, const ScriptedPrompts& prompts, SaidInPage saidInPage)
{
    const bool refused = !prompts.texts.isEmpty() || (saidInPage && saidInPage(page));
    if ((!Jobs::GetInstance()->HasTask() && !refused) || !EveryGenerationEnded())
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

/// Every file under `folder`.
QStringList Files(const QString& folder)
{
    QStringList found;
    for (QDirIterator each(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); each.hasNext();)
        found << each.next();
    return found;
}

struct Job {
    const char* name;
    /// Starts the job through its page, and returns the page.
    QWidget* (*start)(Panel& panel);
    /// Whether the job is one of the generations that the task popup counts.
    bool counted = true;
    /// Whether its page is offered in the e-commerce edition only.
    bool commerce = false;
    SaidInPage saidInPage = nullptr;
    /// Goes on from the job's end, through the page, with what the user does next; may be null.
    void (*afterwards)(Panel& panel, QWidget* page) = nullptr;
    double chance = kFaultChance;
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

/// Of the clip's speech, in that language of the page's list, or as spoken for none. Returns once the page's run has
/// ended, which it waits for in a loop of its own: were that end never to come, the box is cancelled after the bound,
/// and the test fails.
template <int kLanguage>
QWidget* StartSubtitles(Panel& panel)
{
    U7TrackClip* clip = panel.Add(SpokenVideo());
    EXPECT_TRUE(clip && panel->SelectTrackClip({clip}));
    auto* page = new PageAISubtitle2(&panel.widget);
    page->resize(360, 600);
    page->show();
    page->findChild<QComboBox*>("comboBox_transLang")->setCurrentIndex(kLanguage);
    RunBound bound(page, [](ProgressDialog& box) { box.reject(); });
    QTest::mouseClick(page->findChild<ProcessButtonWidget*>()->MainButton(), Qt::LeftButton);
    EXPECT_FALSE(bound.waitedTooLong) << "the run did not end";
    return page;
}

QLabel* TranslationPrompt(QWidget* page)
{
    return page->findChild<QLabel*>("promptLabel");
}

bool RecognitionFailed(QWidget* page)
{
    // With its reason, or without one.
    const QString said = TranslationPrompt(page)->text();
    return said.startsWith("文案识别失败") || said == "字幕识别失败";
}

/// The video's speech recognised and translated on the wizard's second step, then the job submitted: a recognition
/// that failed says so on that step and submits nothing.
QWidget* StartVideoTranslation(Panel& panel)
{
    auto* page = ShowPage<PageVideoTranslateWidget>(panel.widget, PageType::AI, PageSubType::AI_VideoTranslate);
    auto* area = page->findChild<ClickableWidget*>("uploadArea");
    EXPECT_TRUE(WaitUntil([&] { return area->isVisible(); }));
    panel.prompts.files = {{SpokenVideo()}};
    // The area takes no second click within 300 ms, nor the process button within 500 ms.
    RunEventsFor(350ms);
    QTest::mouseClick(area, Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return panel.prompts.files.isEmpty(); }));
    RunEventsFor(550ms);
    Press(page, "下一步");
    const auto* proofread = page->findChild<QPushButton*>("calibSubtitleBtn");
    EXPECT_TRUE(WaitUntil([&] { return proofread->isEnabled() || RecognitionFailed(page); }, kEveryJobEnds))
        << "the recognition did not end: " << qPrintable(TranslationPrompt(page)->text());
    RunEventsFor(550ms);
    Press(page, "开始生成");
    return page;
}

/// A recognition that failed is left for the first step, which ends its task; a translation that came makes a draft,
/// whose box says how that went within the bound.
void TranslationToDraft(Panel& panel, QWidget* page)
{
    if (RecognitionFailed(page)) {
        WhenShown<QDialog>([](QDialog* dialog) { Press(dialog, "确定返回"); });
        RunEventsFor(550ms);
        Press(page, "上一步");
        const auto* steps = page->findChild<PageVideoTransSubWidget*>()->findChild<QStackedWidget*>();
        EXPECT_TRUE(WaitUntil([&] { return steps->currentIndex() == 0; }));
        return;
    }
    ManagerAiItem* tile = ResultTile(page);
    if (!tile || tile->state() != ItemState::Finished)
        return;
    // The menu comes with the cover, which a fault may keep away: then the job offers no draft.
    if (!WaitUntil([&] { return !tile->picture.isNull(); }, 1min)) {
        EXPECT_FALSE(HasMenu(tile));
        return;
    }
    QString said;
    WhenShown<ProgressDialog>([&said](ProgressDialog* box) {
        auto* poll = new QTimer(box);
        QObject::connect(poll, &QTimer::timeout, box, [box, &said] {
            if (const QString text = box->findChild<QLabel*>()->text(); text.startsWith("草稿创建")) {
                said = text;
                QTest::keyClick(box, Qt::Key_Escape);
            }
        });
        poll->start(20);
    });
    RunBound bound(page, [](ProgressDialog& box) { box.close(); });
    ChooseFromMenu(tile, "新建草稿");
    // The box's wait runs inside this one, and the bound closes the box.
    EXPECT_TRUE(WaitUntil([&] { return !said.isEmpty() || bound.waitedTooLong; }, kEveryJobEnds + 1min));
    EXPECT_FALSE(bound.waitedTooLong) << "the draft was not made";
    EXPECT_TRUE(said == "草稿创建成功" || said.startsWith("草稿创建失败: ")) << qPrintable(said);
    // The question is answered yes by default; the job's tracks join the open draft, as there is no editor window.
    EXPECT_TRUE(panel.prompts.texts.contains("将关闭当前草稿并新建草稿，是否继续？"));
    if (said == "草稿创建成功")
        EXPECT_GT(panel->GetTrackCount(), 1);
}

constexpr Job kJobs[] = {
    {"Video", StartVideo},
    {"Picture", StartPicture},
    {"Music", StartMusic},
    {"Subtitles", StartSubtitles<0>, false},
    {"SubtitlesInEnglish", StartSubtitles<2>, false},
};

/// Its road makes some forty requests, and at the others' chance hardly a run would get past the uploads. Of these
/// seeds, one fails the recognition, one the submission, and one goes on to a draft.
constexpr Job kTranslation{"VideoTranslation", StartVideoTranslation, true, true,
                           RecognitionFailed,  TranslationToDraft,    0.1};
constexpr int kTranslationSeeds[] = {1, 4, 5};
constexpr int kSeeds[] = {1, 2, 3};

class RandomFaults : public testing::TestWithParam<std::tuple<Job, int>> {};

TEST_P(RandomFaults, EveryJobEndsAndThePopupCountsItAndNoFileIsLeftHalfWritten)
{
    const auto& [job, seed] = GetParam();
    CloudService service;
    std::optional<CommerceEdition> edition;
    if (job.commerce)
        edition.emplace();
    Panel panel;
    const DeclinedLogins declined;
    panel.LogIn(service.SignIn());
    ASSERT_TRUE(WaitUntil(AppSession::ProfileArrived));
    service.RandomFaults(seed, job.chance);
    SCOPED_TRACE(testing::Message() << "seed " << seed);

    QWidget* page = job.start(panel);
    const bool ended =
        !job.counted || WaitUntil([&] { return EveryJobEnded(page, panel.prompts, job.saidInPage); }, kEveryJobEnds);
    QString played = service.RandomFaultsPlayed().join('\n');
    ASSERT_TRUE(ended) << "faults played:\n" << qPrintable(played);
    EXPECT_EQ(Jobs::GetInstance()->GetStatusSummary(), "暂无生成中的任务") << qPrintable(played);
    EXPECT_FALSE(QApplication::activeModalWidget()) << qPrintable(played);
    if (job.afterwards) {
        job.afterwards(panel, page);
        played = service.RandomFaultsPlayed().join('\n');
        EXPECT_FALSE(QApplication::activeModalWidget()) << qPrintable(played);
    }
    // The faults end, so that what is still on its way comes in or fails, and no download is left to finish.
    service.RandomFaults(seed, 0);
    const QString drafts = U7ProjectManager::DefaultProjectRoot();
    EXPECT_TRUE(WaitUntil([&] { return Unfinished(drafts).isEmpty(); }, 1min))
        << qPrintable(Unfinished(drafts).join(' ')) << "\nfaults played:\n"
        << qPrintable(played);
    // A job that has ended keeps no work file.
    const QString work = U7TempFileManager::GetInstance().GetTempDir({});
    EXPECT_TRUE(WaitUntil([&] { return Files(work).isEmpty(); }, 1min))
        << qPrintable(Files(work).join(' ')) << "\nfaults played:\n"
        << qPrintable(played);
}

INSTANTIATE_TEST_SUITE_P(Pages, RandomFaults, testing::Combine(testing::ValuesIn(kJobs), testing::ValuesIn(kSeeds)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "Seed" +
                                    std::to_string(std::get<1>(info.param));
                         });

INSTANTIATE_TEST_SUITE_P(Translation, RandomFaults,
                         testing::Combine(testing::Values(kTranslation), testing::ValuesIn(kTranslationSeeds)),
                         [](const auto& info) { return "Seed" + std::to_string(std::get<1>(info.param)); });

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
