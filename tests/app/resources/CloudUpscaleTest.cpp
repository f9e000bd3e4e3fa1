/*
 * Drives the video enhancement page of a whole editor window against a scripted cloud service and
 * checks what the page shows, what it requests and what reaches the disk. A test signs in, opens
 * the page through UpscalePage, then either presses the history tile or adds videos and presses
 * the start button. Jobs move from the page's job list to its finished list as the service's polls
 * are answered, one job being polled at a time. The picked file, its image and the save folder are
 * held in SharedAiData, outside the page, so a test sets or reads them there.
 */
#include "Panel.h"

#include "resources/ManagerAiItem.h"
#include "resources/ai/PageAiHighDefinitionFix.h"
#include "resources/ai/SharedAiData.h"

#include "DownloadBounds.h"
#include "clipmodel/DraftFolder.h"
#include "shell/controls/ItemButton.h"
#include "support/AppEditor.h"
#include "support/CloudService.h"
#include "support/Media.h"

#include <QDir>
#include <QJsonArray>
#include <QStandardPaths>

using namespace test;

namespace {

constexpr char kInfoPath[] = "/mediaProcess/getMediaProcessInfo";

// The cast gives null when the page shown is of another type, so callers assert the pointer before
// they use it.
PageAiHighDefinitionFix* UpscalePage(MainWindow& window)
{
    return qobject_cast<PageAiHighDefinitionFix*>(window.switchPage(PageType::Toolbox, PageSubType::AI_HighResolution));
}

/// Presses the property panel's start button, past its guard against double presses.
void StartRepair(MainWindow& window)
{
    // The wait is part of every call, so a test can start a second repair right after the first
    // and have the press accepted.
    RunEventsFor(std::chrono::milliseconds(550));
    QPushButton* button = nullptr;
    // Name, visibility and text must all match, as several buttons may share the name. A failed
    // assertion here leaves only this helper; the calling test goes on to its own waits.
    ASSERT_TRUE(WaitUntil([&] {
        for (QPushButton* each : window.findChildren<QPushButton*>("pushButton_process")) {
            if (each->isVisible() && each->text() == "开始修复")
                button = each;
        }
        return button != nullptr;
    }));
    QTest::mouseClick(button, Qt::LeftButton);
}

void PressHistory(PageAiHighDefinitionFix& page)
{
    // The first tile with the text is clicked and ends the function, so the failure below is
    // reached only when no tile carries it.
    for (auto* tile : page.findChildren<ItemButton*>()) {
        if (tile->label()->text() == "加载高清历史视频")
            return QTest::mouseClick(tile->button(), Qt::LeftButton);
    }
    ADD_FAILURE() << "no history tile";
}

/// The requests for the enhanced films of the service's jobs.
qsizetype FilmRequests(const CloudService& service)
{
    // Kept in a local so that begin and end belong to the same list.
    const auto requests = service.Requests();
    return std::count_if(requests.begin(), requests.end(),
                         [](const auto& request) { return request.path.endsWith("video.mp4"); });
}

QStringList FilmsIn(const QString& folder)
{
    // A folder that does not exist lists as empty, so a missing folder and one without films give
    // the same result.
    return QDir(folder).entryList({"*.mp4"}, QDir::Files);
}

} // namespace

TEST(CloudUpscale, AFinishedJobOfTheHistoryIsSavedAtItsFirstPollOutsideTheDraftsWhenNoFolderWasChosen)
{
    CloudService service;
    AppEditor editor;
    editor.LogIn(service.SignIn());
    service.AddJobs("media process", 1, {{"processType", "SuperResolution"}});
    PageAiHighDefinitionFix* page = UpscalePage(editor.window);
    ASSERT_TRUE(page);
    // The save folder is shared state, so it is emptied here rather than assumed to be unset; the
    // empty path stands for no choice made.
    SharedAiData::instance().setSavePath({});

    PressHistory(*page);
    ASSERT_TRUE(WaitUntil([&] { return page->jobItems().size() == 1; }));
    // Read straight after the tile appears, with no more events run, so a film fetched on the
    // strength of the history alone would be counted here.
    EXPECT_EQ(FilmRequests(service), 0) << "before the answer of its first poll";
    ASSERT_TRUE(WaitUntil([&] { return page->finishedItems().size() == 1; }, std::chrono::seconds(20)));
    EXPECT_FALSE(service.Requests(kInfoPath).isEmpty());
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The tile can reach the finished list before its film is on the disk, hence a second wait.
    // Exactly one film is expected, so the folder must hold none beforehand.
    ASSERT_TRUE(WaitUntil([&] { return FilmsIn(downloads).size() == 1; }));
    EXPECT_EQ(FilmsIn(DraftFolder::Root()), QStringList());
    EXPECT_EQ(FilmRequests(service), 1);
}

TEST(CloudUpscale, AFilmThatCannotBeSavedIsToldToTheUser)
{
    CloudService service;
    AppEditor editor;
    editor.LogIn(service.SignIn());
    service.AddJobs("media process", 1, {{"processType", "SuperResolution"}});
    PageAiHighDefinitionFix* page = UpscalePage(editor.window);
    ASSERT_TRUE(page);
    const QString folder = ScratchPath("enhanced");
    SharedAiData::instance().setSavePath(folder);
    // As on a disk that is all but full.
    FreeSpace::SetMeter([](const QString&) { return FreeSpace::Reserve() / 2; });

    PressHistory(*page);
    const auto told = [&] {
        const QStringList& texts = editor.prompts.texts;
        return std::any_of(texts.begin(), texts.end(),
                           [](const QString& text) { return text.contains("磁盘空间不足"); });
    };
    // An expectation and not an assertion, so that a failed wait still reaches the call that takes
    // the test's meter off.
    EXPECT_TRUE(WaitUntil(told, std::chrono::seconds(20))) << qPrintable(editor.prompts.texts.join('\n'));
    FreeSpace::SetMeter({});
    // Hidden files are listed too, so a partly written film left under a hidden name would also be
    // found.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    // Failing to save does not fail the job: its tile is finished and can still be used.
    ASSERT_EQ(page->finishedItems().size(), 1);
    EXPECT_TRUE(page->finishedItems()[0]->isEnabled());
}

TEST(CloudUpscale, APickedVideoIsRepairedDownloadedAndGoesOnTheTimelineAndIntoAnExport)
{
    CloudService service;
    AppEditor editor;
    editor.LogIn(service.SignIn());
    PageAiHighDefinitionFix* page = UpscalePage(editor.window);
    ASSERT_TRUE(page);
    // The backslashes matter for the tile's text checked below, which must be source.mp4 alone and
    // not the whole path.
    const QString video = MakeVideo("D:\\clips\\source.mp4", {.frames = 20});
    page->AddVideoFile(video);
    // Adding the same file again gives a second tile, and the selection moves from the first tile
    // to the new one.
    page->AddVideoFile(video);
    ASSERT_EQ(page->sourceItems().size(), 2);
    EXPECT_EQ(page->sourceItems()[1]->GetText(), "source.mp4");
    EXPECT_TRUE(page->sourceItems()[1]->getSelectedStatus());
    EXPECT_FALSE(page->sourceItems()[0]->getSelectedStatus());
    EXPECT_EQ(SharedAiData::instance().getFilePath(), video);
    EXPECT_FALSE(SharedAiData::instance().getFileImage().isNull());

    StartRepair(editor.window);
    ASSERT_TRUE(WaitUntil([&] { return page->finishedItems().size() == 1; }, std::chrono::seconds(30)));
    ManagerAiItem* result = page->finishedItems()[0];
    EXPECT_TRUE(result->isEnabled());
    // A current job of 0 means that none is being polled any more.
    EXPECT_EQ(page->currentJob(), 0);
    // Only one job exists, so the last poll's question carries its id; a job with id 7 would show
    // as id:7.
    const int id = service.Requests(kInfoPath).last().Json()["id"].toInt();
    EXPECT_EQ(result->GetText(), "id:" + QString::number(id));
    const QString folder = SharedAiData::instance().getSavePath();
    ASSERT_TRUE(WaitUntil([&] { return !QDir(folder).entryList({"*.mp4"}, QDir::Files).isEmpty(); }));

    ClickAddIcon(result);
    ASSERT_TRUE(WaitUntil([&] { return editor->GetClips().size() == 1; }, std::chrono::seconds(30)));
    const QString film = ScratchPath("repaired.mp4");
    editor.Export(film);
    // Twenty frames make a very short film, so the bound is only a fraction of a second, enough to
    // tell it from an empty export.
    EXPECT_GT(ProbedSeconds(film), 0.3);

    // The reset forgets the pick, so that the start button cannot upload a video the page no longer shows.
    page->clearPage();
    EXPECT_TRUE(page->sourceItems().isEmpty());
    EXPECT_TRUE(SharedAiData::instance().getFilePath().isEmpty());
    EXPECT_TRUE(SharedAiData::instance().getFileImage().isNull());
}

TEST(CloudUpscale, AFailedJobEndsAndTheOtherIsStillFollowedToItsEnd)
{
    CloudService service;
    // With 0 polls per job the service does not complete jobs by itself; they stay open until the
    // test answers a poll or calls EndJobs.
    service.SetPollsPerJob(0);
    AppEditor editor;
    editor.LogIn(service.SignIn());
    PageAiHighDefinitionFix* page = UpscalePage(editor.window);
    ASSERT_TRUE(page);
    page->AddVideoFile(MakeVideo("first.mp4", {.frames = 10}));
    StartRepair(editor.window);
    ASSERT_TRUE(WaitUntil([&] { return page->jobItems().size() == 1; }, std::chrono::seconds(30)));
    const int older = page->currentJob();
    page->AddVideoFile(MakeVideo("second.mp4", {.frames = 10}));
    StartRepair(editor.window);
    ASSERT_TRUE(WaitUntil([&] { return page->jobItems().size() == 2; }, std::chrono::seconds(30)));
    // Its state shows at the answer of its first poll.
    EXPECT_TRUE(WaitUntil([&] { return page->jobItems()[0]->GetText().startsWith("高清进度: "); }))
        << qPrintable(page->jobItems()[0]->GetText());

    // The newest job is the one polled; its failure hands the polling on to the other.
    const int newest = page->currentJob();
    // Were the two ids equal, the wait for the older job below would succeed at once and show
    // nothing.
    ASSERT_NE(newest, older);
    service.Answer(kInfoPath,
                   {{"code", 0}, {"msg", "ok"}, {"data", QJsonObject{{"id", newest}, {"processStatus", "Error"}}}});
    ASSERT_TRUE(WaitUntil([&] { return page->currentJob() == older; }, std::chrono::seconds(10)));
    // Items are listed newest first, so index 0 is the job that failed.
    EXPECT_EQ(page->jobItems()[0]->state(), ItemState::Failed);
    service.EndJobs("Complete");
    // The failed job counts among the finished items as well, so two are expected though only one
    // succeeded.
    ASSERT_TRUE(WaitUntil([&] { return page->finishedItems().size() == 2; }, std::chrono::seconds(10)));
    EXPECT_TRUE(page->finishedItems()[1]->isEnabled());
    EXPECT_EQ(page->currentJob(), 0);
}

TEST(CloudUpscale, AJobAcceptedWhileAPollIsOutIsFetchedAndListed)
{
    CloudService service;
    service.SetPollsPerJob(0);
    AppEditor editor;
    editor.LogIn(service.SignIn());
    PageAiHighDefinitionFix* page = UpscalePage(editor.window);
    ASSERT_TRUE(page);
    page->AddVideoFile(MakeVideo("first.mp4", {.frames = 10}));
    StartRepair(editor.window);
    ASSERT_TRUE(WaitUntil([&] { return page->jobItems().size() == 1; }, std::chrono::seconds(30)));
    const int first = page->currentJob();

    // The poll's question for the first job stays out while the second job is accepted.
    const auto asked = service.Requests(kInfoPath).size();
    service.Script(kInfoPath, {.hold = true});
    // The count has to grow before the second video is added; only then is a poll known to be held
    // at the service.
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kInfoPath).size() > asked; }, std::chrono::seconds(10)));
    // This count includes the held poll. It serves twice: as the number that must not grow while
    // the poll is out, and as the index of the first request made after it.
    const auto held = service.Requests(kInfoPath).size();
    page->AddVideoFile(MakeVideo("second.mp4", {.frames = 10}));
    StartRepair(editor.window);
    ASSERT_TRUE(WaitUntil([&] { return service.Requests("/mediaProcess/submitMediaProcess").size() == 2; },
                          std::chrono::seconds(30)));
    // Behind the question that is out, and no poll piles up beside it.
    RunEventsFor(std::chrono::milliseconds(1500));
    EXPECT_EQ(service.Requests(kInfoPath).size(), held);

    service.Release(kInfoPath);
    ASSERT_TRUE(WaitUntil([&] { return page->jobItems().size() == 2; }, std::chrono::seconds(12)))
        << page->jobItems().size();
    const int second = page->currentJob();
    EXPECT_NE(second, first);
    // Requests up to and including the held one are skipped, so only a question asked after the
    // release can show that the second job is polled.
    const auto requests = service.Requests(kInfoPath);
    EXPECT_TRUE(std::any_of(requests.begin() + held, requests.end(),
                            [&](const auto& request) { return request.Json()["id"].toInt() == second; }));
}
