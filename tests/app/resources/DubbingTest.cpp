/*
 * Runs the dubbing page against a scriptable CloudService, from typed text or text files to speech
 * tiles, a clip on the timeline and an exported film. Each test logs in before it builds
 * DubbingPage, whose constructor opens the page and waits for a chosen voice. A submission goes to
 * kSubmit; once it is accepted the results show a tile per text, and kStatus is asked until the
 * tiles have ended. Requests() tells what the page sent, while Answer(), Script() and Release()
 * steer what it gets back, and prompts collects the boxes shown to the user.
 */
#include "Panel.h"

#include "api/Deployment.h"
#include "clipmodel/U7TrackClip.h"
#include "resources/ManagerAIVoiceItem.h"
#include "resources/ManagerAiItem.h"
#include "resources/ai/AiVoiceResultWidget.h"
#include "resources/ai/PageMusicAiVoiceWidget.h"
#include "shell/U7Controller.h"
#include "shell/U7VoiceActing.h"
#include "shell/controls/ClickableLabel.h"
#include "shell/controls/VoiceListWidget.h"

#include "support/AppCloudPages.h"
#include "support/AppEditor.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Servers.h"
#include "support/Wait.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>

using namespace test;

namespace {

constexpr char kSubmit[] = "/aiVoice/submitVoiceGenerate";
constexpr char kStatus[] = "/aiVoice/getVoiceGenerateInfo";

/// The dubbing page of a resource panel.
class DubbingPage {
public:
    explicit DubbingPage(SplitManager& panel)
        : page(ShowPage<PageMusicAiVoiceWidget>(panel, PageType::Audio, PageSubType::AIBubbling_Audio))
    {
        // This is an EXPECT because ASSERT returns from its function, which a constructor does not
        // allow.
        EXPECT_TRUE(WaitUntil([&] { return Find<VoiceListWidget>("mVoiceListWidget")->GetSelectedVoice() > 0; }));
    }

    template <class Widget>
    Widget* Find(const char* name) const
    {
        // The name has to be the widget's objectName and the type has to fit as well, otherwise
        // findChild gives null.
        return page->findChild<Widget*>(name);
    }
    QTextEdit* Text() const { return Find<QTextEdit>("textEdit"); }
    QString Prompt() const { return Find<QLineEdit>("promptLineEdit")->text(); }
    void Chip(const char* word) const { QTest::mouseClick(Find<ClickableLabel>(word), Qt::LeftButton); }
    QWidget* Results() const { return page->findChild<AiVoiceResultWidget*>(); }
    QList<ManagerAIVoiceItem*> Items() const
    {
        QList<ManagerAIVoiceItem*> items;
        // Tiles of other kinds are passed over. The order of Tiles() is kept, and the tests rely
        // on it when they take item 0 for the first text sent.
        for (ManagerItem* tile : Tiles(Results())) {
            if (auto* item = qobject_cast<ManagerAIVoiceItem*>(tile))
                items << item;
        }
        return items;
    }
    /// Back on the form, past the guard against a double click, and "开始生成".
    void Start() const
    {
        Press(page, "智能配音");
        RunEventsFor(std::chrono::milliseconds(550));
        Press(page, "开始生成");
    }

    PageMusicAiVoiceWidget* page;
};

QJsonObject StatusReply(const QJsonArray& records)
{
    return {{"code", 0}, {"data", QJsonObject{{"voiceGenerateList", records}}}};
}

} // namespace

TEST(Dubbing, ATextWithStyleWordsBecomesSpeechThatGoesOnTheTimelineAndIntoAnExport)
{
    CloudService service;
    AppEditor editor;
    editor.LogIn(service.SignIn());
    DubbingPage dubbing(*editor.window.findChild<SplitManager*>());

    // Of 2000 characters the field keeps the first 1500, and the label counts what was kept, not
    // what was put in.
    dubbing.Text()->setPlainText(QString(2000, u'字'));
    EXPECT_EQ(dubbing.Text()->toPlainText(), QString(1500, u'字'));
    EXPECT_EQ(dubbing.Find<QLabel>("editLabel")->text(), "输入文本(1500/1500)");
    dubbing.Text()->setPlainText("大家好，欢迎收听");

    // One word of a group at most, in the order chosen.
    dubbing.Chip("粤语");
    RunEventsFor(std::chrono::milliseconds(350));
    dubbing.Chip("上海话");
    RunEventsFor(std::chrono::milliseconds(350));
    dubbing.Chip("快速");
    EXPECT_EQ(dubbing.Prompt(), "上海话,快速");
    RunEventsFor(std::chrono::milliseconds(350));
    // A second click on a chosen word takes it out again, and the word from the other group stays.
    dubbing.Chip("快速");
    EXPECT_EQ(dubbing.Prompt(), "上海话");

    // The same pause as in Start(), so that the first click below counts and only the second one
    // falls to the guard.
    RunEventsFor(std::chrono::milliseconds(550));
    QPushButton* start = Button(dubbing.page, "开始生成");
    ASSERT_TRUE(start);
    start->click();
    // A second press so soon is taken for the same one.
    start->click();
    ASSERT_TRUE(WaitUntil([&] { return dubbing.Items().size() == 1; }));
    EXPECT_TRUE(dubbing.Results()->isVisible());
    const auto submits = service.Requests(kSubmit);
    ASSERT_EQ(submits.size(), 1);
    EXPECT_EQ(submits[0].Json(),
              (QJsonObject{
                  {"voiceTemplateId", 9001}, {"prompt", "上海话"}, {"contentList", QJsonArray{"大家好，欢迎收听"}}}));

    ManagerAIVoiceItem* item = dubbing.Items().first();
    // The tile is there as soon as the submission is accepted, but it finishes only through later
    // status replies, hence the longer limit.
    ASSERT_TRUE(WaitUntil([&] { return item->state() == ItemState::Finished; }, std::chrono::seconds(20)));
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->GetMaterial()->GetType(), ResourceType::Audio);
    EXPECT_FALSE(item->GetMaterial()->GetOriginalFilePath().isEmpty());
    // A finished tile puts nothing on the timeline by itself; the clip comes from the click on its
    // add icon.
    EXPECT_TRUE(editor->GetClips().empty());
    ClickAddIcon(item);
    ASSERT_TRUE(WaitUntil([&] { return editor->GetClips().size() == 1; }));
    EXPECT_EQ(editor->GetClips().front()->GetMaterial().GetType(), ResourceType::Audio);
    const QString film = ScratchPath("film.mp4");
    editor.Export(film);
    EXPECT_GT(ProbedSeconds(film), 0.5);
}

TEST(Dubbing, EachFileBecomesAGenerationMatchedToItsTileByIdWhateverTheReplysOrder)
{
    PrivateSound sound;
    CloudService service;
    service.SetPollsPerJob(0);
    AppEditor editor;
    editor.LogIn(service.SignIn());
    DubbingPage dubbing(*editor.window.findChild<SplitManager*>());
    QTest::mouseClick(dubbing.Find<QPushButton>("mBatchModeBtn"), Qt::LeftButton);
    const QString first = WriteFile(ScratchPath("first.txt"), "第一段");
    // The limit counts characters, not bytes: 1500 of these take 4500 bytes in UTF-8 and are
    // accepted, while one character more is refused.
    const QString limit = WriteFile(ScratchPath("limit.txt"), QString(1500, u'长').toUtf8());
    const QString tooLong = WriteFile(ScratchPath("too-long.txt"), QString(1501, u'长').toUtf8());
    const QString third = WriteFile(ScratchPath("third.txt"), "第三段");
    // The choice of files has to be in place before the press, which asks for it.
    editor.prompts.files << QStringList{first, limit, tooLong, third};
    Press(dubbing.page, "添加文件");
    EXPECT_EQ(editor.prompts.texts, QStringList{"不能上传超过1500字的文件: " + tooLong});
    QList<QWidget*> rows = dubbing.page->findChildren<QWidget*>("fileRow");
    ASSERT_EQ(rows.size(), 3);
    // The refused file got no row, so the rows are first, limit and third, and row 1 is limit.txt.
    // Deleting it leaves the two texts expected in the submission.
    QTest::mouseClick(rows[1]->findChild<QPushButton*>("fileDeleteButton"), Qt::LeftButton);

    dubbing.Start();
    ASSERT_TRUE(WaitUntil([&] { return dubbing.Items().size() == 2; }));
    EXPECT_EQ(service.Requests(kSubmit).last().Json()["contentList"].toArray(), (QJsonArray{"第一段", "第三段"}));
    // A tile's text is "Vo_" and the generation's id, so mid(3) turns "Vo_12" into "12".
    const QString firstId = dubbing.Items()[0]->GetText().mid(3);
    const QString thirdId = dubbing.Items()[1]->GetText().mid(3);

    // The service answers in its own order, one generation has failed, and one is not reported at all yet.
    const QString firstSound = service.SampleUrl("sound.mp3") + "?take=first";
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests(kStatus).isEmpty(); }));
    // Counted before the reply is swapped. The wait below ends once a further status request has
    // come in, and only then is the second reply set.
    const auto polled = service.Requests(kStatus).size();
    // The third text's generation stands first in this reply and 999 belongs to no tile, so
    // matching by position would mark the wrong tile. The first is left out and has to go on
    // waiting.
    service.Answer(kStatus, StatusReply({QJsonObject{{"id", thirdId.toInt()}, {"generateStatus", "Error"}},
                                         QJsonObject{{"id", 999}, {"generateStatus", "Complete"}}}));
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kStatus).size() > polled; }, std::chrono::seconds(10)));
    // Now the failed generation is the one left out, and its tile has to stay Failed.
    service.Answer(kStatus, StatusReply({QJsonObject{{"id", firstId.toInt()},
                                                     {"generateStatus", "Complete"},
                                                     {"resultVoice", QJsonObject{{"previewUrl", firstSound}}}}}));
    ASSERT_TRUE(
        WaitUntil([&] { return dubbing.Items()[0]->state() == ItemState::Finished; }, std::chrono::seconds(10)));
    ManagerAIVoiceItem* done = dubbing.Items()[0];
    ManagerAIVoiceItem* failed = dubbing.Items()[1];
    EXPECT_EQ(done->GetText(), "Vo_" + firstId);
    EXPECT_EQ(done->GetMaterial()->GetOriginalFilePath(), firstSound);
    EXPECT_EQ(failed->state(), ItemState::Failed);
    EXPECT_FALSE(failed->CanAddToTimeline());
    // The unknown id 999 has not added a tile.
    EXPECT_EQ(dubbing.Items().size(), 2);
    // A click plays its own sound in the monitor.
    U7MaterialPreview& monitor = U7Controller::GetU7Controller()->GetPreviewScene();
    QTest::mouseClick(done, Qt::LeftButton, {}, done->rect().topLeft() + QPoint(20, 20));
    ASSERT_TRUE(WaitUntil([&] { return monitor.IsPlaying(); }));
    ASSERT_FALSE(monitor.GetClips().empty());
    EXPECT_EQ(monitor.GetClips().front()->GetMaterial().GetOriginalFilePath(), firstSound);
    // The same click on a playing tile stops it.
    QTest::mouseClick(done, Qt::LeftButton, {}, done->rect().topLeft() + QPoint(20, 20));
    EXPECT_TRUE(WaitUntil([&] { return !monitor.IsPlaying(); }));
    // Nothing is left to ask about.
    const auto asked = service.Requests(kStatus).size();
    RunEventsFor(std::chrono::milliseconds(3500));
    EXPECT_EQ(service.Requests(kStatus).size(), asked);

    ChooseFromMenu(done, "删除此项");
    EXPECT_TRUE(WaitUntil([&] { return dubbing.Items().size() == 1; }));
    // Deleting the tile also deletes the generation on the service, by the same id.
    EXPECT_EQ(service.Requests("/aiVoice/deleteVoiceGenerate").last().Json()["id"].toInt(), firstId.toInt());
}

namespace {

// One way for a submission to fail. The name becomes the end of the test's name, and "ServiceDown"
// also picks the branch that changes the service's address instead of scripting a fault.
struct Road {
    const char* name;
    Fault fault;
    /// The one box the user sees.
    QString says;
};

class DubbingFailure : public testing::TestWithParam<Road> {};

} // namespace

TEST_P(DubbingFailure, IsReportedOnceAndLeavesNoTileAndNoClip)
{
    CloudService service;
    AppEditor editor;
    editor.LogIn(service.SignIn());
    DubbingPage dubbing(*editor.window.findChild<SplitManager*>());
    // The address is changed only now, because the login and the page's voices still need the
    // running service.
    if (QString(GetParam().name) == "ServiceDown")
        qputenv(deployment::Name(deployment::Setting::ApiBase), CloudService::ClosedUrl().toUtf8());
    else
        service.Script(kSubmit, GetParam().fault);
    dubbing.Text()->setPlainText("你好");
    // The window goes on while the submission waits, up to the client's limit for a service that never answers.
    const Heartbeat heartbeat;
    dubbing.Start();
    // The limit has to be longer than the client's own, or the NoReply case would end here before
    // its box shows.
    ASSERT_TRUE(WaitUntil([&] { return !editor.prompts.texts.isEmpty(); }, std::chrono::seconds(30)));
    EXPECT_EQ(heartbeat.NestedBeats(), 0);
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(500));
    // Gives a second box time to appear; without the pause the count of one could be checked too
    // early.
    RunEventsFor(std::chrono::milliseconds(300));
    ASSERT_EQ(editor.prompts.texts.size(), 1) << qPrintable(editor.prompts.texts.join('\n'));
    EXPECT_TRUE(editor.prompts.texts[0].contains(GetParam().says)) << qPrintable(editor.prompts.texts[0]);
    EXPECT_TRUE(dubbing.Items().isEmpty());
    EXPECT_TRUE(editor->GetClips().empty());
    EXPECT_TRUE(service.Requests(kStatus).isEmpty());
}

// Fault members that are not named keep their defaults. With an empty message the box has to show
// the code itself, and both login codes lead to the same words. The last argument names the cases,
// so each name must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(, DubbingFailure,
                         testing::Values(Road{"Refused", {.code = 500, .msg = "余额不足"}, "配音提交失败：余额不足"},
                                         Road{"RefusedWithoutWords", {.code = 50010, .msg = ""}, "50010"},
                                         Road{"ExpiredLogin", {.code = 40301, .msg = "token失效"}, "登录信息已经超时"},
                                         Road{"UnknownLogin", {.code = 40302, .msg = "token无效"}, "登录信息已经超时"},
                                         Road{"ServerError", {.status = 500}, "配音提交失败：服务出错，请稍后重试"},
                                         Road{"NoReply", {.hang = true}, "配音提交失败：服务没有及时响应，请稍后重试"},
                                         Road{"ServiceDown", {}, "配音提交失败：无法连接服务，请检查网络后重试"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Dubbing, APressWhileTheServiceIsStillAnsweringSubmitsNothingMore)
{
    CloudService service;
    AppEditor editor;
    editor.LogIn(service.SignIn());
    DubbingPage dubbing(*editor.window.findChild<SplitManager*>());
    // The reply is held back until Release(), which keeps the page in the middle of its
    // submission.
    service.Script(kSubmit, {.hold = true});
    dubbing.Text()->setPlainText("你好");
    QPushButton* start = Button(dubbing.page, "开始生成");
    // The submission shows the results, which read their history, and waits for the service, while the window goes
    // on and the user can go back and press again: at the first moment that can be, and once the submission is out
    // (which may be the same moment).
    QList<bool> enabledMeanwhile;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const bool sent = service.Requests(kSubmit).size() == 1;
        // The first tick always takes a sample and presses. Later ticks do nothing until the
        // submission has reached the service, then one more samples, presses and ends the watch.
        // If the first tick already finds it sent, that single pass does both.
        if (!enabledMeanwhile.isEmpty() && !sent)
            return;
        enabledMeanwhile << start->isEnabled();
        dubbing.Start();
        if (!sent)
            return;
        // The watch stops first so that no tick falls into the pause. The pause lets a second
        // submission arrive while the first is still unanswered; after the release it could no
        // longer be told from a later press.
        watch.stop();
        RunEventsFor(std::chrono::milliseconds(200));
        service.Release(kSubmit);
    });
    watch.start(5);
    // The timer already runs at this point, so its first tick can come as soon as the submission
    // lets events through.
    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return dubbing.Items().size() == 1; }));
    EXPECT_EQ(service.Requests(kSubmit).size(), 1);
    ASSERT_FALSE(enabledMeanwhile.isEmpty());
    // The button was disabled at every sample, and below it has to be enabled again once the reply
    // is in.
    EXPECT_FALSE(enabledMeanwhile.contains(true));
    EXPECT_TRUE(start->isEnabled());
    EXPECT_TRUE(editor.prompts.texts.isEmpty()) << qPrintable(editor.prompts.texts.join('\n'));
}

TEST(Dubbing, NothingIsSentWithoutAVoiceATextOrAFile)
{
    CloudService service;
    Panel panel;
    panel.LogIn(service.SignIn());
    DubbingPage dubbing(panel.widget);
    // With the text form showing, the missing text is reported; in batch mode the same button
    // reports the missing file.
    dubbing.Start();
    QTest::mouseClick(dubbing.Find<QPushButton>("mBatchModeBtn"), Qt::LeftButton);
    dubbing.Start();
    EXPECT_EQ(panel.prompts.texts, (QStringList{"请输入文本", "请上传文本文件"}));
    EXPECT_TRUE(service.Requests(kSubmit).isEmpty());
}

TEST(Dubbing, EarlierSpeechComesFromTheHistoryReadyToUse)
{
    CloudService service;
    Panel panel;
    const QString token = service.SignIn();
    panel.LogIn(token);
    // Made here, so that it lives on this thread and not on the worker's.
    U7VoiceActing* voices = U7VoiceActing::GetU7VoiceActing();
    // An empty string is the sign of success; the request is made without the page.
    ASSERT_EQ(OnWorker([&] { return voices->RequestMediaFromText(token, {"旧的"}, 9002, {}); }), "");
    service.EndJobs();
    // Built after the generation was made, so the page has submitted nothing and its tile can only
    // come from the history.
    DubbingPage dubbing(panel.widget);
    dubbing.page->onSwitchToResult();
    ASSERT_TRUE(WaitUntil([&] { return dubbing.Items().size() == 1; }));
    // Speech from the history ends at Ready, whereas a tile submitted from this page ends at
    // Finished.
    ASSERT_TRUE(WaitUntil([&] { return dubbing.Items()[0]->state() == ItemState::Ready; }, std::chrono::seconds(10)));
    EXPECT_TRUE(dubbing.Items()[0]->CanAddToTimeline());
}
