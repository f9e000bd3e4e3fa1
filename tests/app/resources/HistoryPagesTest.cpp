#include "Panel.h"

#include "kit/CloudJob.h"
#include "resources/ManagerAiItem.h"
#include "resources/ai/AiTextToAudioResultWidget.h"
#include "resources/ai/AiTextToVideoResultWidget.h"
#include "resources/ai/AiVoiceResultWidget.h"
#include "resources/ai/DigitalHumanResultWidget.h"
#include "resources/ai/FaceTransplantResultWidget.h"
#include "resources/ai/PageAIMusicGen.h"
#include "resources/ai/PageAiHighDefinitionFix.h"
#include "resources/ai/PageT2MWidget.h"
#include "resources/ai/T2IResultWidget.h"
#include "resources/ai/VideoEraseResultWidget.h"
#include "resources/ai/translation/VideoTransResultWidget.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ItemButton.h"

#include "support/AppCloudPages.h"
#include "support/CloudService.h"
#include "support/Wait.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QScopeGuard>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <optional>

using namespace test;

namespace {

constexpr char kMore[] = "查看更多";

/// A result list with a history, and where the service keeps it.
struct HistoryCase {
    const char* name;
    std::function<GenerationResultWidget*()> make;
    const char* path;
    const char* family;
    QJsonObject params;
    /// The size of "more", when it is not that of the result tiles.
    QSize moreSize;
};

template <class List>
GenerationResultWidget* Make()
{
    return new List;
}

const HistoryCase kHistories[] = {
    {"Video",
     Make<AII2VResultWidget>,
     "/aiGenerate/getUserAiGenerateList",
     "generation",
     {{"generateType", "TextToVideo"}},
     {}},
    {"Picture",
     Make<AiDrawingResultWidget>,
     "/aiGenerate/getUserAiGenerateList",
     "generation",
     {{"generateType", "TextToImage"}},
     {}},
    {"Music",
     Make<AiTextToAudioResultWidget>,
     "/aiGenerate/getUserAiGenerateList",
     "generation",
     {{"generateType", "TextToMusic"}},
     {156, 60}},
    {"Dubbing",
     Make<AiVoiceResultWidget>,
     "/aiVoice/getUserVoiceGenerateList",
     "speech",
     {{"content", "你好"}, {"userPrompt", "温柔"}},
     {156, 60}},
    {"DigitalHuman", Make<DigitalHumanResultWidget>, "/digitalHuman/getUserGenerateList", "digital human", {}, {}},
    {"VideoErase",
     Make<VideoEraseResultWidget>,
     "/mediaProcess/getUserMediaProcessList",
     "media process",
     {{"processType", "VideoErase"}},
     {}},
    {"FaceSwap",
     Make<FaceTransplantResultWidget>,
     "/mediaProcess/getUserMediaProcessList",
     "media process",
     {{"processType", "FaceTransplant"}},
     {}},
    {"Translation",
     Make<VideoTransResultWidget>,
     "/mediaProcess/getUserVideoTranslateList",
     "video translation",
     {},
     {}},
};

bool ShowsMore(QWidget* list)
{
    return Button(list, kMore) != nullptr;
}

/// What the list says of its history under its tiles; empty when it says nothing.
QString Note(QWidget* list)
{
    const auto* note = list->findChild<QLabel*>("historyNote");
    return note && note->isVisibleTo(list) ? note->text() : QString();
}

QList<int> PagesAsked(const CloudService& service, const char* path)
{
    QList<int> pages;
    for (const LoggedRequest& request : service.Requests(path))
        pages << request.Json()["pageNumber"].toInt();
    return pages;
}

class HistoryPaging : public testing::TestWithParam<HistoryCase> {
protected:
    HistoryPaging() { session.LogIn(service.SignIn()); }

    std::unique_ptr<GenerationResultWidget> Show() const
    {
        std::unique_ptr<GenerationResultWidget> list(GetParam().make());
        list->resize(600, 900);
        list->show();
        return list;
    }

    CloudService service;
    AppSession session;
};

} // namespace

TEST_P(HistoryPaging, MoreAppendsTheNextPageAndAFailedOrEmptyPageIsAskedForAgain)
{
    const HistoryCase& history = GetParam();
    service.AddJobs(history.family, 12, history.params);
    const auto list = Show();
    ASSERT_TRUE(WaitUntil([&] { return Tiles(list.get()).size() == 10 && ShowsMore(list.get()); }));
    EXPECT_EQ(Note(list.get()), "");
    // "More" is a tile of the list, as large as the results beside it unless the list gives it a size of its own.
    EXPECT_EQ(Button(list.get(), kMore)->parentWidget()->size(),
              history.moreSize.isValid() ? history.moreSize : Tiles(list.get()).constFirst()->size());

    // The second page fails: what is shown stays, the list says so, and "more" asks for the page again.
    service.Script(history.path, {.status = 500});
    Press(list.get(), kMore);
    ASSERT_TRUE(WaitUntil([&] { return !Note(list.get()).isEmpty(); }));
    EXPECT_EQ(Note(list.get()), "生成记录没有加载成功，请点“查看更多”重试");
    EXPECT_EQ(Tiles(list.get()).size(), 10);
    ASSERT_TRUE(ShowsMore(list.get()));

    Press(list.get(), kMore);
    ASSERT_TRUE(WaitUntil([&] { return Tiles(list.get()).size() == 12; }));
    EXPECT_EQ(Note(list.get()), "");

    // The third page holds nothing: the list stays as it is, and "more" asks for that page again.
    ASSERT_TRUE(ShowsMore(list.get()));
    Press(list.get(), kMore);
    ASSERT_TRUE(WaitUntil([&] { return PagesAsked(service, history.path).size() == 4; }));
    RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(Tiles(list.get()).size(), 12);
    EXPECT_EQ(Note(list.get()), "");
    ASSERT_TRUE(ShowsMore(list.get()));
    Press(list.get(), kMore);
    ASSERT_TRUE(WaitUntil([&] { return PagesAsked(service, history.path).size() == 5; }));
    EXPECT_EQ(PagesAsked(service, history.path), (QList{1, 2, 2, 3, 3}));
}

TEST_P(HistoryPaging, APageThatNeverComesLeavesTheWindowAnsweringUntilItsLimitAndIsThenAskedForAgain)
{
    const HistoryCase& history = GetParam();
    service.AddJobs(history.family, 3, history.params);
    service.Script(history.path, {.hang = true});
    const Heartbeat heartbeat;
    const auto list = Show();
    // The page waits out the client's limit, while the window goes on at its own pace.
    ASSERT_TRUE(WaitUntil([&] { return !Note(list.get()).isEmpty(); }, std::chrono::seconds(40)));
    EXPECT_EQ(heartbeat.NestedBeats(), 0);
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(500));
    EXPECT_TRUE(Tiles(list.get()).isEmpty());

    Press(list.get(), kMore);
    ASSERT_TRUE(WaitUntil([&] { return Tiles(list.get()).size() == 3; }));
    EXPECT_EQ(PagesAsked(service, history.path), (QList{1, 1}));
}

// A job made since the first page moves the history on by one, so the next page begins with a job that the list
// shows already, finished. The list places it once and, with every job it shows ended, stops asking about them.
TEST_P(HistoryPaging, AJobListedAgainOnTheNextPageIsNotPolledForOnceEveryJobHasEnded)
{
    const HistoryCase& history = GetParam();
    CloudJobTimes::Set(CloudJobTimes::ResultListPoll, std::chrono::milliseconds(100));
    const auto resetTimes = qScopeGuard([] { CloudJobTimes::Reset(); });
    service.AddJobs(history.family, 12, history.params);
    const auto list = Show();
    ASSERT_TRUE(WaitUntil([&] { return Tiles(list.get()).size() == 10 && ShowsMore(list.get()); }));

    service.AddJobs(history.family, 1, history.params);
    Press(list.get(), kMore);
    ASSERT_TRUE(WaitUntil([&] { return Tiles(list.get()).size() == 12; }));
    // The questions about jobs; the usage counts that the list sends besides are none.
    const auto questions = [&] {
        return std::ranges::count_if(service.Requests(),
                                     [](const LoggedRequest& request) { return !request.path.startsWith("/point/"); });
    };
    RunEventsFor(std::chrono::milliseconds(500));
    const auto asked = questions();
    RunEventsFor(std::chrono::milliseconds(1000));
    EXPECT_EQ(questions(), asked) << "the list goes on polling a job that has ended";
    EXPECT_EQ(Tiles(list.get()).size(), 12);
}

INSTANTIATE_TEST_SUITE_P(, HistoryPaging, testing::ValuesIn(kHistories),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

constexpr char kGenerationList[] = "/aiGenerate/getUserAiGenerateList";

/// The generations whose tiles the list shows, in its order.
std::string Codes(QWidget* list)
{
    QStringList codes;
    for (ManagerItem* tile : Tiles(list)) {
        if (const auto* generation = qobject_cast<ManagerAiItem*>(tile))
            codes << generation->getGenerateCode();
    }
    return codes.join(' ').toStdString();
}

/// The lists of the AI generations, which each ask the service how their own jobs stand.
std::vector<HistoryCase> GenerationLists()
{
    std::vector<HistoryCase> lists;
    std::ranges::copy_if(kHistories, std::back_inserter(lists),
                         [](const HistoryCase& each) { return std::string_view(each.path) == kGenerationList; });
    return lists;
}

} // namespace

class OwnPolls : public HistoryPaging {};

TEST_P(OwnPolls, TwoListsOfAKindPollingAtOnceEachShowOnlyTheJobsThatTheyAskedAbout)
{
    const HistoryCase& history = GetParam();
    service.SetPollsPerJob(0);
    const auto polls = [&](int codes) {
        return std::ranges::count_if(service.Requests("/aiGenerate/getUserAiGenerateInfo"), [&](const auto& request) {
            return request.Json()["generateCodes"].toArray().size() == codes;
        });
    };
    service.AddJobs(history.family, 2, history.params, "Pending");
    const auto first = Show();
    ASSERT_TRUE(WaitUntil([&] { return Tiles(first.get()).size() == 2; }));
    const std::string firstJobs = Codes(first.get());

    // The second list's history holds two more jobs, which it polls beside the first list's polls of its own two.
    service.AddJobs(history.family, 2, history.params, "Pending");
    const auto firstPolls = polls(2);
    const auto second = Show();
    ASSERT_TRUE(WaitUntil([&] { return Tiles(second.get()).size() == 4; }));
    ASSERT_TRUE(WaitUntil([&] { return polls(4) >= 2; }, std::chrono::seconds(8)));
    RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(Codes(first.get()), firstJobs);
    EXPECT_EQ(Tiles(second.get()).size(), 4);
    // And the first list goes on asking about its own.
    EXPECT_TRUE(WaitUntil([&] { return polls(2) > firstPolls; }, std::chrono::seconds(4)));
}

TEST_P(OwnPolls, APollAnsweredAfterTheUserLoggedOutLeavesTheEmptiedListEmpty)
{
    const HistoryCase& history = GetParam();
    constexpr char kPoll[] = "/aiGenerate/getUserAiGenerateInfo";
    service.SetPollsPerJob(0);
    service.AddJobs(history.family, 2, history.params, "Pending");
    const auto list = Show();
    ASSERT_TRUE(WaitUntil([&] { return Tiles(list.get()).size() == 2; }));
    service.Script(kPoll, {.hold = true});
    const auto polls = service.Requests(kPoll).size();
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kPoll).size() > polls; }, std::chrono::seconds(5)));

    U7VideoApp::GetU7VideoApp()->Logout();
    ASSERT_TRUE(WaitUntil([&] { return Tiles(list.get()).isEmpty(); }));
    service.Release(kPoll);
    RunEventsFor(std::chrono::milliseconds(1000));
    EXPECT_TRUE(Tiles(list.get()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(, OwnPolls, testing::ValuesIn(GenerationLists()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HistoryPages, LoggedOutMoreAsksForNothingAndAfterALoginReadsTheFirstPage)
{
    CloudService service;
    AppSession session;
    const QString token = service.SignIn();
    service.AddJobs("generation", 3, {{"generateType", "TextToMusic"}});
    AiTextToAudioResultWidget list;
    list.show();
    {
        DeclinedLogins logins;
        Press(&list, kMore);
        RunEventsFor(std::chrono::milliseconds(300));
        EXPECT_EQ(logins.count, 0);
    }
    EXPECT_TRUE(service.Requests("/aiGenerate/getUserAiGenerateList").isEmpty());

    session.LogIn(token);
    Press(&list, kMore);
    ASSERT_TRUE(WaitUntil([&] { return Tiles(&list).size() == 3; }));
    EXPECT_TRUE(ShowsMore(&list));

    // Logging out empties the list, which keeps its "more".
    U7VideoApp::GetU7VideoApp()->Logout();
    ASSERT_TRUE(WaitUntil([&] { return Tiles(&list).isEmpty(); }));
    EXPECT_TRUE(ShowsMore(&list));
}

namespace {

/// A call of a result list or page that the service does not answer: how the list or page is made and sets it off
/// (the service holding what it needs, and `path` scripted to fail), starting the heartbeat just before, so that
/// making and painting the page is not counted; and how the user sees that it has ended once the client has waited
/// out its limit.
struct SilentCall {
    const char* name;
    const char* path;
    std::function<std::unique_ptr<QWidget>(CloudService& service, const Fault& silence,
                                           std::optional<Heartbeat>& heartbeat)>
        start;
    std::function<bool(QWidget* page, const ScriptedPrompts& prompts)> ended;
};

template <class List>
std::unique_ptr<QWidget> Shown()
{
    auto page = std::make_unique<List>();
    page->resize(600, 900);
    page->show();
    return page;
}

/// A list that polls its one pending job, of which the state questions meet the silence.
template <class List>
SilentCall PollOf(const char* name, const char* family, const char* type, const char* typeKey, const char* history,
                  const char* path)
{
    return {name, path,
            [=](CloudService& service, const Fault& silence, std::optional<Heartbeat>& heartbeat) {
                // Shown with an empty history, whose first page is then asked for again.
                auto page = Shown<List>();
                EXPECT_TRUE(WaitUntil([&] { return service.Requests(history).size() == 1; }));
                service.AddJobs(family, 1, {{typeKey, type}}, "Pending");
                service.Script(path, silence);
                heartbeat.emplace();
                // "More" is ignored while a page is out, as the first one may still be on a busy machine: pressed
                // again until it has asked for the page that holds the job.
                QElapsedTimer sincePress;
                EXPECT_TRUE(WaitUntil([&] {
                    if (service.Requests(history).size() > 1)
                        return true;
                    QPushButton* more = Button(page.get(), kMore);
                    if (more && (!sincePress.isValid() || sincePress.hasExpired(500))) {
                        QTest::mouseClick(more, Qt::LeftButton);
                        sincePress.start();
                    }
                    return false;
                }));
                return page;
            },
            // The first poll waits out the limit; the next one is answered and brings the tile.
            [](QWidget* page, const ScriptedPrompts&) { return Tiles(page).size() == 1; }};
}

ItemButton* HistoryTile(QWidget* page)
{
    for (auto* tile : page->findChildren<ItemButton*>()) {
        if (tile->label()->text() == "加载高清历史视频")
            return tile;
    }
    return nullptr;
}

const SilentCall kSilentCalls[] = {
    PollOf<AII2VResultWidget>("VideoPoll", "generation", "TextToVideo", "generateType",
                              "/aiGenerate/getUserAiGenerateList", "/aiGenerate/getUserAiGenerateInfo"),
    PollOf<FaceTransplantResultWidget>("FaceSwapPoll", "media process", "FaceTransplant", "processType",
                                       "/mediaProcess/getUserMediaProcessList", "/mediaProcess/getMediaProcessInfo"),
    {"PictureDeletion", "/aiGenerate/deleteAiGenerate",
     [](CloudService& service, const Fault& silence, std::optional<Heartbeat>& heartbeat) {
         service.AddJobs("generation", 1, {{"generateType", "TextToImage"}});
         auto page = Shown<AiDrawingResultWidget>();
         // The deletion is offered once the cover has come.
         EXPECT_TRUE(WaitUntil([&] {
             const QList<ManagerItem*> tiles = Tiles(page.get());
             return tiles.size() == 1 && !tiles[0]->picture.isNull();
         }));
         service.Script("/aiGenerate/deleteAiGenerate", silence);
         heartbeat.emplace();
         if (const QList<ManagerItem*> tiles = Tiles(page.get()); !tiles.isEmpty())
             Q_EMIT tiles[0]->actionTriggered(ManagerItem::Delete, tiles[0]);
         return page;
     },
     [](QWidget* page, const ScriptedPrompts& prompts) {
         return prompts.texts.contains("删除失败：服务没有及时响应，请稍后重试") && Tiles(page).size() == 1;
     }},
    {"UpscaleState", "/mediaProcess/getMediaProcessInfo",
     [](CloudService& service, const Fault& silence, std::optional<Heartbeat>& heartbeat) {
         service.AddJobs("media process", 1, {{"processType", "SuperResolution"}}, "Pending");
         service.Script("/mediaProcess/getMediaProcessInfo", silence);
         auto page = Shown<PageAiHighDefinitionFix>();
         RunEventsFor(std::chrono::milliseconds(200));
         heartbeat.emplace();
         if (ItemButton* history = HistoryTile(page.get()))
             QTest::mouseClick(history->button(), Qt::LeftButton);
         return page;
     },
     [](QWidget* page, const ScriptedPrompts&) {
         const QList<ManagerAiItem*> jobs = static_cast<PageAiHighDefinitionFix*>(page)->jobItems();
         return jobs.size() == 1 && jobs[0]->GetText().startsWith("高清进度: ");
     }},
    {"MusicSubmission", "/aiGenerate/submitAiGenerate",
     [](CloudService& service, const Fault& silence, std::optional<Heartbeat>& heartbeat) {
         service.Script("/aiGenerate/submitAiGenerate", silence);
         auto page = Shown<PageT2MWidget>();
         Press(page.get(), "纯音乐");
         page->findChild<PageAIMusicGenBGM*>()->findChild<QTextEdit*>("textEdit_prompt")->setPlainText("鼓点");
         // Past the guard against a double click.
         RunEventsFor(std::chrono::milliseconds(550));
         heartbeat.emplace();
         Press(page.get(), "开始生成");
         return page;
     },
     [](QWidget*, const ScriptedPrompts& prompts) {
         return prompts.texts.contains("任务提交失败，原因：服务没有及时响应，请稍后重试");
     }},
};

class SilentService : public testing::TestWithParam<SilentCall> {
protected:
    SilentService() { session.LogIn(service.SignIn()); }

    CloudService service;
    AppSession session;
};

} // namespace

TEST_P(SilentService, TheWindowAnswersWhileTheCallWaitsOutItsLimitAndTheListThenGoesOn)
{
    const SilentCall& call = GetParam();
    std::optional<Heartbeat> heartbeat;
    const std::unique_ptr<QWidget> page = call.start(service, {.hang = true}, heartbeat);
    ASSERT_TRUE(heartbeat);
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests(call.path).isEmpty(); }));
    ASSERT_TRUE(WaitUntil([&] { return call.ended(page.get(), session.prompts); }, std::chrono::seconds(40)))
        << session.prompts.texts.join(" | ").toStdString();
    EXPECT_EQ(heartbeat->NestedBeats(), 0);
    EXPECT_LT(heartbeat->LongestGap(), std::chrono::milliseconds(500));
}

TEST_P(SilentService, APageClosedWhileItsCallIsOutClosesAtOnceAndHearsNoLateAnswer)
{
    const SilentCall& call = GetParam();
    std::optional<Heartbeat> started;
    std::unique_ptr<QWidget> page = call.start(service, {.hold = true}, started);
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests(call.path).isEmpty(); }));
    const qsizetype told = session.prompts.texts.size();
    {
        const Heartbeat heartbeat;
        page.reset();
        RunEventsFor(std::chrono::milliseconds(100));
        EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(500));
    }
    service.Release(call.path);
    RunEventsFor(std::chrono::milliseconds(500));
    EXPECT_EQ(session.prompts.texts.size(), told) << session.prompts.texts.join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(, SilentService, testing::ValuesIn(kSilentCalls),
                         [](const auto& info) { return std::string(info.param.name); });
