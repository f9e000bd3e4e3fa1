// An editor that is killed while a cloud job runs: the next start brings the draft back from its autosave, and the
// job's page finds the job in the history and follows it to its end.
#include "Panel.h"

#include "resources/ManagerAIVoiceItem.h"
#include "resources/ai/AiTextToAudioResultWidget.h"
#include "resources/ai/PageT2MWidget.h"

#include "support/AppCloudPages.h"
#include "support/ChildTest.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/ThreadChecker.h"

#include <QTextEdit>

using namespace test;

namespace {

constexpr char kKilledDuringAJob[] = "VELDRA_KILLED_DURING_A_JOB";

PageT2MWidget* MusicPage(Panel& panel)
{
    return ShowPage<PageT2MWidget>(panel.widget, PageType::AI, PageSubType::AIMusicGen_Audio);
}

QList<ManagerAiItem*> Pieces(PageT2MWidget* page)
{
    QList<ManagerAiItem*> pieces;
    for (ManagerItem* tile : Tiles(page->findChild<AiTextToAudioResultWidget*>()))
        pieces << qobject_cast<ManagerAiItem*>(tile);
    return pieces;
}

/// The child's part, given the test's home, a login and a video: a draft that holds the video only in its autosave,
/// and a piece of music that the service is still making, when it says so and waits to be killed.
bool PlayedTheKilledEditor()
{
    const std::optional<QString> given = ChildTest::PlaysChild(kKilledDuringAJob);
    if (!given)
        return false;
    const QStringList values = given->split('\n');
    qputenv("HOME", QFile::encodeName(values[0]));
    Panel panel;
    panel.LogIn(values[1]);
    EXPECT_TRUE(panel.Add(values[2]));
    EXPECT_TRUE(U7ProjectManager::Instance().AutoSave());

    PageT2MWidget* page = MusicPage(panel);
    Press(page, "AI音乐");
    Press(page, "纯音乐");
    page->findChild<PageAIMusicGenBGM*>()->findChild<QTextEdit*>("textEdit_prompt")->setPlainText("鼓点");
    Press(page, "开始生成");
    if (WaitUntil([&] { return !Pieces(page).isEmpty() && Pieces(page)[0]->state() == ItemState::Generating; }))
        ChildTest::Say("generating " + U7ProjectManager::Instance().GetProjectPath().toUtf8());
    ChildTest::GoOnWhenTold();
    return true;
}

} // namespace

TEST(KilledEditor, TheNextStartBringsTheDraftBackAndFollowsTheJobToItsEnd)
{
    if (PlayedTheKilledEditor())
        return;
    VELDRA_SKIP_UNDER_THREAD_CHECKER_FOR_QPROCESS();
    CloudService service;
    service.SetPollsPerJob(0);
    const QString token = service.SignIn();
    const QString video = MakeVideo("film.mp4", {.frames = 45});

    std::optional<QByteArray> folder;
    {
        ChildTest killed(kKilledDuringAJob, qEnvironmentVariable("HOME") + '\n' + token + '\n' + video);
        folder = killed.LineAfter("generating ");
        ASSERT_TRUE(folder);
        killed.Kill();
    }

    Panel panel;
    panel.LogIn(token);
    U7ProjectManager& projects = U7ProjectManager::Instance();
    projects.CloseProject();
    int asked = 0;
    projects.SetAutoSavePrompt([&](const U7ProjectManager::AutoSaveQuestion&) { return ++asked > 0; });
    ASSERT_EQ(projects.OpenProject(QString::fromUtf8(*folder), {}), U7Scene::LoadError::None);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(panel->GetTimeLength(), Frame(45));

    PageT2MWidget* page = MusicPage(panel);
    Press(page, "生成结果");
    // Two pieces for each request, as the service makes them.
    ASSERT_TRUE(WaitUntil([&] { return Pieces(page).size() == 2; }));
    EXPECT_EQ(Pieces(page)[0]->GetText(), "鼓点");
    EXPECT_FALSE(Pieces(page)[0]->CanAddToTimeline());
    service.EndJobs();
    EXPECT_TRUE(WaitUntil(
        [&] {
            return std::ranges::all_of(Pieces(page), [](const ManagerAiItem* piece) {
                return piece->state() == ItemState::Finished && piece->CanAddToTimeline();
            });
        },
        std::chrono::seconds(20)));
}
