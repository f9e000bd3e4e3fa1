#include "Panel.h"

#include "resources/ai/AiTextToAudioResultWidget.h"
#include "resources/ai/AiTextToVideoResultWidget.h"
#include "resources/ai/AiVoiceResultWidget.h"
#include "resources/ai/DigitalHumanResultWidget.h"
#include "resources/ai/FaceTransplantResultWidget.h"
#include "resources/ai/T2IResultWidget.h"
#include "resources/ai/VideoEraseResultWidget.h"
#include "resources/ai/translation/VideoTransResultWidget.h"
#include "shell/U7VideoApp.h"

#include "support/AppCloudPages.h"
#include "support/CloudService.h"
#include "support/Wait.h"

#include <QLabel>

#include <functional>
#include <memory>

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
    bool waitsOffThread = true;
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
     {},
     false},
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
    if (!history.waitsOffThread)
        GTEST_SKIP() << "its page is still read on the GUI thread, before a submission of the product page";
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

INSTANTIATE_TEST_SUITE_P(, HistoryPaging, testing::ValuesIn(kHistories),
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
