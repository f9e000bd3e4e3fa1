/*
 * Tests reading a text clip aloud, from the list of voices to the speech among the dubbing
 * results, against a scripted cloud service. Reading signs in, adds and selects a text clip and
 * opens a reading page; a test then waits for the voices, scripts how the submission is to be
 * answered, and presses the start button. Voices and submissions go over two separate endpoints,
 * so one can fail or stall while the other works. Because answers arrive through the event loop,
 * tests wait for a condition, or let events run for a while to show that nothing more happens.
 */
#include "editor/MainWindow.h"
#include "properties/text/ReadAloudPages.h"
#include "resources/ManagerAIVoiceItem.h"
#include "resources/ai/AiVoiceResultWidget.h"
#include "resources/ai/PageMusicAiVoiceWidget.h"
#include "shell/PageSubType.h"
#include "shell/PageType.h"
#include "shell/U7VideoApp.h"
#include "shell/U7VoiceActing.h"
#include "shell/controls/AudioCloneDialogs.h"
#include "shell/controls/U7ProcessPushButton.h"
#include "shell/controls/VoiceListWidget.h"

#include "support/AppEditor.h"
#include "support/CloudService.h"
#include "support/Wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <memory>

using namespace test;
using enum PropertyPageId;

namespace {

// Endpoints by which the tests script, hold, release and count requests.
constexpr char kVoices[] = "/aiVoice/getVoiceTemplateList";
constexpr char kSubmit[] = "/aiVoice/submitVoiceGenerate";

// Builds one entry of the voice list as the service sends it. The role separates the user's own
// voices from those of the service, and the status says whether a voice can be used yet.
QJsonObject Voice(int id, const QString& name, const QString& role, const QString& status = "Ready")
{
    return {{"id", id}, {"templateName", name}, {"templateRole", role}, {"readyStatus", status}};
}

/// An editor with a text clip whose reading page is on show.
class Reading {
public:
    // The service is kept by reference, so it must be declared before the Reading and outlive it.
    // Signing in comes before the page is opened. A constructor cannot use ASSERT_TRUE, so a page
    // of the wrong type is reported here and leaves shown null.
    Reading(CloudService& service, const QString& words, PropertyPageId page) : service(service)
    {
        editor.LogIn(service.SignIn());
        U7TrackClip* text = editor.AddText(words, Frame(0));
        editor->SelectTrackClip({text});
        shown = qobject_cast<VoiceReadingPage*>(editor.window.switchPropertyUI(page, text));
        EXPECT_TRUE(shown);
    }

    QStringList Names() const
    {
        QStringList names;
        for (const VoiceUIItem* tile : shown->findChildren<VoiceUIItem*>())
            names << tile->name;
        return names;
    }
    // Gives -1 while no tile is selected, which includes the time before the list has arrived.
    // Waiting for a real id therefore also waits for the voices.
    int Chosen() const
    {
        for (const VoiceUIItem* tile : shown->findChildren<VoiceUIItem*>()) {
            if (tile->selected)
                return tile->voiceId;
        }
        return -1;
    }
    // Searches anew on each call, so the result stays right after the page has rebuilt its button.
    // isVisibleTo() leaves out buttons hidden within the page without asking whether the window
    // itself is on screen.
    U7ProcessPushButton* StartButton() const
    {
        for (U7ProcessPushButton* button : shown->findChildren<U7ProcessPushButton*>()) {
            if (button->isVisibleTo(shown))
                return button;
        }
        return nullptr;
    }
    void Start() const { QTest::mouseClick(StartButton(), Qt::LeftButton); }
    // Null until the window has made its dubbing page, so callers check it before they look
    // inside.
    PageMusicAiVoiceWidget* Dubbing() const { return editor.window.findChild<PageMusicAiVoiceWidget*>(); }

    CloudService& service;
    AppEditor editor;
    VoiceReadingPage* shown = nullptr;
};

} // namespace

TEST(ReadAloud, TheTextIsReadWithAVoiceOfTheServiceAndTheSpeechArrivesAmongTheDubbingResults)
{
    CloudService service;
    Reading reading(service, "  ", Text_Read_Basic);
    // The user's own voice belongs to the clone page.
    U7VideoApp::GetU7VideoApp()->createVoiceTemplate();
    ASSERT_TRUE(WaitUntil([&] { return reading.Names() == QStringList{"晓晓", "Emma"}; }));
    // Asks for the list again now that the user's voice exists, then lets events run so that a
    // wrongly added tile would have time to appear.
    U7VoiceActing::GetU7VoiceActing()->GetVoiceList(true);
    RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(reading.Names(), (QStringList{"晓晓", "Emma"}));
    EXPECT_EQ(reading.Chosen(), 9001);

    // Only an empty text is refused: spaces are read.
    reading.Start();
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kSubmit).size() == 1; }));
    // The two spaces must arrive untrimmed, as the single entry of the content list.
    EXPECT_EQ(service.Requests(kSubmit).last().Json(),
              (QJsonObject{{"voiceTemplateId", 9001}, {"prompt", ""}, {"contentList", QJsonArray{"  "}}}));
    ASSERT_TRUE(reading.Dubbing());
    auto* results = reading.Dubbing()->findChild<AiVoiceResultWidget*>();
    EXPECT_TRUE(WaitUntil([&] { return results->isVisible(); }));
    EXPECT_TRUE(WaitUntil([&] { return results->findChildren<ManagerAIVoiceItem*>().size() == 1; }));
    // No message may have been shown on the way; if one was, its text is printed with the failure.
    EXPECT_TRUE(reading.editor.prompts.texts.isEmpty()) << qPrintable(reading.editor.prompts.texts.join('\n'));
}

TEST(ReadAloud, VoicesThatDidNotComeAreToldInTheEmptyListAndAskedForAgainWhenThePageIsNextShown)
{
    CloudService service;
    // The fault holds for each request until it is released, so a retry by the page cannot slip
    // past it.
    service.Script(kVoices, {.status = 503, .times = Fault::kAlways});
    Reading reading(service, "你好", Text_Read_Basic);
    const auto* failure = reading.shown->findChild<QLabel*>("voiceListFailure");
    ASSERT_TRUE(failure);
    ASSERT_TRUE(WaitUntil([&] { return failure->isVisible(); }));
    EXPECT_EQ(failure->text(), "没有获取到音色，请检查网络后重试");
    EXPECT_TRUE(reading.Names().isEmpty());

    service.Release(kVoices);
    // Hiding and showing the page is the only trigger here: the test does not ask for the list
    // itself, so the page must do so when it is shown.
    reading.shown->hide();
    reading.shown->show();
    ASSERT_TRUE(WaitUntil([&] { return reading.Names() == QStringList{"晓晓", "Emma"}; }));
    EXPECT_FALSE(failure->isVisible());
    EXPECT_EQ(reading.Chosen(), 9001);
}

namespace {

// A fault for the submission and a piece of the message that the user should then see.
struct Refusal {
    const char* name;
    Fault fault;
    QString says;
};

class ReadAloudRefusal : public testing::TestWithParam<Refusal> {};

} // namespace

TEST_P(ReadAloudRefusal, IsToldOnceAndOpensNoResults)
{
    CloudService service;
    Reading reading(service, "你好", Text_Read_Basic);
    ASSERT_TRUE(WaitUntil([&] { return reading.Chosen() == 9001; }));
    // The fault is set once a voice is chosen, so the submission fails for the scripted reason and
    // not for want of a voice.
    service.Script(kSubmit, GetParam().fault);
    reading.Start();
    ASSERT_TRUE(WaitUntil([&] { return !reading.editor.prompts.texts.isEmpty(); }, std::chrono::seconds(15)));
    // The extra wait gives a second message time to appear before the messages are counted.
    RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(reading.editor.prompts.texts.size(), 1) << qPrintable(reading.editor.prompts.texts.join('\n'));
    EXPECT_TRUE(reading.editor.prompts.texts.first().contains(GetParam().says));
    // The dubbing page may not have been made at all, or may be open with its results hidden; both
    // count as no results.
    auto* results = reading.Dubbing() ? reading.Dubbing()->findChild<AiVoiceResultWidget*>() : nullptr;
    EXPECT_TRUE(!results || !results->isVisible());
}

// A refusal's own text is passed on to the user, while the code 40301 is told in the program's
// words: the service says "token失效" and the user reads "登录信息已经超时".
INSTANTIATE_TEST_SUITE_P(, ReadAloudRefusal,
                         testing::Values(Refusal{"Refused", {.code = 500, .msg = "文本含有敏感词"}, "文本含有敏感词"},
                                         Refusal{
                                             "ExpiredLogin", {.code = 40301, .msg = "token失效"}, "登录信息已经超时"},
                                         Refusal{"ServerError", {.status = 500}, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadAloud, APressWhileTheServiceIsStillAnsweringReadsNothingMore)
{
    CloudService service;
    Reading reading(service, "你好", Text_Read_Basic);
    ASSERT_TRUE(WaitUntil([&] { return reading.Chosen() > 0; }));
    service.Script(kSubmit, {.hold = true});
    // The button is pressed again at the first moment the window answers, and once more when the submission is out
    // (the two may be one moment, when the submission goes out before the first press).
    QList<bool> enabledMeanwhile;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const bool sent = reading.service.Requests(kSubmit).size() == 1;
        // The first tick always presses. Later ticks wait until the submission has reached the
        // service, and then press once more.
        if (!enabledMeanwhile.isEmpty() && !sent)
            return;
        enabledMeanwhile << reading.StartButton()->isEnabled();
        reading.Start();
        if (!sent)
            return;
        // The timer is stopped before events run again, otherwise it would fire inside that wait
        // and press further times. The 200 ms leave room for a second submission to show up while
        // the first is still held.
        watch.stop();
        RunEventsFor(std::chrono::milliseconds(200));
        reading.service.Release(kSubmit);
    });
    // Started before the first press, so that a tick can fall into any event handling that the
    // press itself does.
    watch.start(5);
    reading.Start();
    ASSERT_TRUE(WaitUntil(
        [&] { return reading.Dubbing() && reading.Dubbing()->findChildren<ManagerAIVoiceItem*>().size() == 1; }));
    EXPECT_EQ(service.Requests(kSubmit).size(), 1);
    EXPECT_FALSE(enabledMeanwhile.isEmpty());
    // The button must have been disabled at each recorded press, and the single request shows that
    // those presses ordered nothing.
    EXPECT_FALSE(enabledMeanwhile.contains(true)) << enabledMeanwhile.size() << " presses";
    EXPECT_TRUE(reading.StartButton()->isEnabled());
    EXPECT_TRUE(reading.editor.prompts.texts.isEmpty()) << qPrintable(reading.editor.prompts.texts.join('\n'));
}

TEST(ReadAloud, ASilentServiceKeepsTheWindowAnsweringAndTheFailureIsToldOnce)
{
    CloudService service;
    Reading reading(service, "你好", Text_Read_Basic);
    ASSERT_TRUE(WaitUntil([&] { return reading.Chosen() == 9001; }));
    // The service takes the submission and never answers, so the failure told below has to come
    // from the program giving up by itself, within the 15 seconds allowed.
    service.Script(kSubmit, {.hang = true});
    // The dubbing page, which the reading opens, is made first: what it asks of the service when it is made is its own.
    reading.editor.window.switchPage(PageType::Audio, PageSubType::AIBubbling_Audio);
    ASSERT_TRUE(reading.Dubbing());
    // Begun after the dubbing page is made, so the time spent building that page does not count as
    // a gap.
    const Heartbeat heartbeat;
    reading.Start();
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kSubmit).size() == 1; }));
    // The user waits for the service's answer, and cannot order the same reading again meanwhile.
    EXPECT_FALSE(reading.StartButton()->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return !reading.editor.prompts.texts.isEmpty(); }, std::chrono::seconds(15)));
    // Waiting must neither run a nested event loop nor hold up the window for half a second.
    EXPECT_EQ(heartbeat.NestedBeats(), 0);
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(500));
    RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(reading.editor.prompts.texts.size(), 1) << qPrintable(reading.editor.prompts.texts.join('\n'));
    EXPECT_TRUE(reading.StartButton()->isEnabled());
    // Giving up must not have sent the order a second time.
    EXPECT_EQ(service.Requests(kSubmit).size(), 1);
}

TEST(ReadAloud, APageClosedWhileItsOrderIsOutGoesAtOnceAndItsLateAnswerChangesNothing)
{
    CloudService service;
    Reading reading(service, "你好", Text_Read_Basic);
    QTextEdit words("你好");
    // A page without a parent, owned by the test, so that it can be destroyed at a chosen moment.
    // The text box is declared before it and therefore outlives it. Reading supplies the signed-in
    // editor around it.
    auto own = std::make_unique<BaseVoiceEffectPropertySub>(nullptr);
    own->setTextWidget(&words);
    own->show();
    ASSERT_TRUE(WaitUntil([&] { return !own->findChildren<VoiceUIItem*>().isEmpty(); }));
    service.Script(kSubmit, {.hold = true});
    // Watches the signal that would announce a started reading; once the page is gone, the late
    // answer must not raise it.
    QSignalSpy taken(U7VoiceActing::GetU7VoiceActing(), &U7VoiceActing::startGenerateVoiceAssets);
    for (U7ProcessPushButton* button : own->findChildren<U7ProcessPushButton*>())
        QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kSubmit).size() == 1; }));

    QElapsedTimer closing;
    closing.start();
    // The answer is still held here, so destroying the page within 500 ms shows that it does not
    // wait for its request.
    own.reset();
    EXPECT_LT(closing.elapsed(), 500);
    service.Release(kSubmit);
    // Gives the released answer a full second to arrive with no page left to receive it.
    RunEventsFor(std::chrono::milliseconds(1000));
    EXPECT_TRUE(taken.isEmpty());
    EXPECT_TRUE(reading.editor.prompts.texts.isEmpty()) << qPrintable(reading.editor.prompts.texts.join('\n'));
}

TEST(ReadAloud, AnEmptyTextIsNotSent)
{
    CloudService service;
    Reading reading(service, "", Text_Read_Basic);
    ASSERT_TRUE(WaitUntil([&] { return reading.Chosen() == 9001; }));
    reading.Start();
    // Checked straight after the press without waiting, so the refusal has to come from the page
    // itself before anything is sent.
    EXPECT_EQ(reading.editor.prompts.texts, QStringList{"没有输入文本"});
    EXPECT_TRUE(service.Requests(kSubmit).isEmpty());
}

TEST(VoiceClonePage, ListsOnlyTheUsersVoicesAndReadsWithOneOnlyOnceItIsReady)
{
    CloudService service;
    Reading reading(service, "讲个故事", Text_Read_Clone);
    // Lets the requests made on opening finish first, so that an earlier list does not arrive
    // after the one scripted next.
    RunEventsFor(std::chrono::milliseconds(300));
    service.Answer(kVoices,
                   {{"code", 0},
                    {"data", QJsonObject{{"voiceTemplateList", QJsonArray{Voice(9001, "晓晓", "System"),
                                                                          Voice(501, "外婆", "User", "Training"),
                                                                          Voice(502, "外婆", "User")}}}}});
    U7VoiceActing::GetU7VoiceActing()->GetVoiceList(true);
    ASSERT_TRUE(WaitUntil([&] { return reading.Names().size() == 2; }));
    // The service's voice 9001 is left out. Voice 501 is in training and shows a placeholder for
    // its name, and 502 is listed under its own. Both user voices are called the same, so only the
    // id tells them apart.
    EXPECT_EQ(reading.Names(), (QStringList{"生成中...", "外婆"}));
    // The first is still being made.
    reading.Start();
    EXPECT_EQ(reading.editor.prompts.texts, QStringList{"请选择一个音色"});
    EXPECT_TRUE(service.Requests(kSubmit).isEmpty());

    service.Answer(kVoices,
                   {{"code", 0}, {"data", QJsonObject{{"voiceTemplateList", QJsonArray{Voice(501, "外婆", "User")}}}}});
    U7VoiceActing::GetU7VoiceActing()->GetVoiceList(true);
    // The new answer names only 501, now ready, and two tiles are still expected: 501 changes from
    // the placeholder to its name and 502 stays.
    ASSERT_TRUE(WaitUntil([&] { return reading.Names() == QStringList{"外婆", "外婆"}; }));
    reading.Start();
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kSubmit).size() == 1; }));
    // No tile was clicked in between, so the reading goes to the first voice, which was refused a
    // moment ago.
    EXPECT_EQ(service.Requests(kSubmit).last().Json()["voiceTemplateId"].toInt(), 501);
    // The dubbing page opens on its form.
    ASSERT_TRUE(reading.Dubbing());
    EXPECT_FALSE(reading.Dubbing()->findChild<AiVoiceResultWidget*>()->isVisible());

    // Only a press is sent, without a release, so the tile must act on the press. The dialog is
    // looked for among the top-level windows because it is not searched for inside the page.
    QTest::mousePress(reading.shown->findChild<QWidget*>("recordTile"), Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([] {
        return std::ranges::any_of(QApplication::topLevelWidgets(),
                                   [](QWidget* window) { return qobject_cast<AudioCloneDialog*>(window); });
    }));
}

TEST(ReadAloud, AfterAChangeOfLanguageTheNewButtonStillReads)
{
    CloudService service;
    Reading reading(service, "你好", Text_Read_Basic);
    ASSERT_TRUE(WaitUntil([&] { return reading.Chosen() == 9001; }));
    // The event goes straight to the page without changing the language, so the caption is still
    // expected in Chinese. What is tested is that the button found afterwards is connected and
    // sends its order.
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(reading.shown, &change);
    RunEventsFor(std::chrono::milliseconds(100));
    ASSERT_TRUE(reading.StartButton());
    EXPECT_EQ(reading.StartButton()->text(), "开始朗读");
    reading.Start();
    EXPECT_TRUE(WaitUntil([&] { return service.Requests(kSubmit).size() == 1; }));
}
