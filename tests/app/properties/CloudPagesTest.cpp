// The property pages that work through the cloud service: the super-resolution settings, the title idea and the AI
// effect, each against the loopback service.
#include "clipmodel/U7DraftResourceMgr.h"
#include "clips/U7VideoClip.h"
#include "kit/CloudJob.h"
#include "properties/PropertyWidget.h"
#include "properties/pages/AiHighDefinitionFixPropertyWidget.h"
#include "properties/text/AiTitleRecommendationWidget.h"
#include "properties/video/VideoAIEffectPropertySub.h"
#include "resources/ai/SharedAiData.h"
#include "shell/Features.h"
#include "shell/PageSubType.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/DarkComboBox.h"

#include "support/AppCloudPages.h"
#include "support/AppEditor.h"
#include "support/AppInput.h"
#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/LogCapture.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

using namespace test;
using namespace std::chrono_literals;

namespace {

// One announcement goes out for each file that is uploaded, so the requests to this path count the
// uploads.
constexpr char kAnnounce[] = "/file/requestUploadDemoPost";
constexpr char kCheck[] = "/file/checkFromResourceIdDemo";
constexpr char kProcess[] = "/mediaProcess/submitMediaProcess";
constexpr char kRestyle[] = "/v1/submit_task/style_transfer";
// The task's code is appended to this path and to the next one, hence the closing slash. Polls are
// recognised by this beginning.
constexpr char kStatus[] = "/v1/get_task_status/";
constexpr char kResult[] = "/v1/get_result/";

/// A login dialog that the user closes at once; counts how often it was offered.
void DeclineLogins(int& offered)
{
    // Replaces the login hook that the pages share. The counter is captured by reference, so the
    // caller's variable has to live for as long as a login may still be offered.
    Features::Account().login = [&offered](QWidget* parent, const QString&) {
        ++offered;
        auto* dialog = new QDialog(parent);
        // The timer fires on the next turn of the event loop, after this function has handed the
        // dialog back; a reject made here would come before the caller could show it. With the
        // dialog as context, the timer lapses if the dialog goes first.
        QTimer::singleShot(0, dialog, &QDialog::reject);
        return dialog;
    };
}

// Made at the first call and kept, so each call gives the same path and the tests can compare a
// clip's file with Video(). The 150 frames last 5 s.
QString Video()
{
    static const QString file = MakeVideo("source.mp4", {.frames = 150});
    return file;
}

// --- The super-resolution settings -------------------------------------------------------------------------------

class HighDefinitionFix : public testing::Test {
protected:
    void SetUp() override
    {
        panel.resize(420, 700);
        ASSERT_TRUE(ShowActive(panel));
        panel.OnPageChanged(PageSubType::AI_HighResolution);
        page = qobject_cast<AiHighDefinitionFixWidget*>(panel.CurrentPage());
        ASSERT_TRUE(page);
        // The page reads the file and the picture when the button is pressed, which is why tests
        // can still change them after SetUp. They lie in a singleton, so they are set anew for
        // each test.
        SharedAiData::instance().setFilePath(Video());
        SharedAiData::instance().setFileImage(NumberedPicture({160, 90}, 1));
    }
    QPushButton* Button() const { return page->findChild<QPushButton*>("pushButton_process"); }
    /// Past the guard against double presses.
    void Press()
    {
        // The guard lasts half a second, so this is a small margin over it. Without the wait, a
        // second Press() in the same test, such as the one after ResetUI, could be dropped.
        QTest::qWait(510);
        QTest::mouseClick(Button(), Qt::LeftButton);
    }
    QComboBox* Combo(const char* name) const { return page->findChild<QComboBox*>(name); }

    // Members are destroyed from the last to the first: the panel with its page goes before the
    // draft, and the draft before the service.
    CloudService service;
    AppDraft draft;
    PropertyWidget panel;
    AiHighDefinitionFixWidget* page = nullptr;
};

TEST_F(HighDefinitionFix, ItsChoicesLookLikeThoseOfEveryOtherPage)
{
    DarkComboBox usual;
    usual.addItem("4倍高清");
    for (const char* name : {"comboBox_clarity", "comboBox_saveLocation"}) {
        QComboBox* choice = Combo(name);
        ASSERT_TRUE(choice) << name;
        // Brought to the same size, so that one point lies on the same part of both boxes.
        usual.resize(choice->size());
        // Above the text, where only the box's own ground shows.
        const QPoint ground(choice->width() / 2, 4);
        EXPECT_EQ(choice->grab().toImage().pixel(ground), usual.grab().toImage().pixel(ground)) << name;
    }
}

TEST_F(HighDefinitionFix, UploadsTheVideoAndItsPictureChecksTheUploadAndSubmitsTheChosenScale)
{
    // Comes before the press, since a press without a login ends in a message box and sends
    // nothing.
    draft.LogIn(service.SignIn());
    EXPECT_EQ(Combo("comboBox_clarity")->currentText(), "4倍高清");
    EXPECT_EQ(Combo("comboBox_saveLocation")->currentText(), AiHighDefinitionFixWidget::DefaultSaveFolder());
    Press();
    // The submission is the last step of the job, so the uploads and the check are in the
    // service's log once it is there.
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests(kProcess).isEmpty(); }));
    EXPECT_EQ(Button()->text(), "开始修复");
    EXPECT_TRUE(Button()->isEnabled());

    const QList<LoggedRequest> uploads = service.Requests(kAnnounce);
    ASSERT_EQ(uploads.size(), 2);
    // The order counts: the video is announced first and its picture second.
    EXPECT_EQ(uploads[0].Json()["fileName"].toString(), "source.mp4");
    EXPECT_EQ(uploads[1].Json()["fileName"].toString(), "image_preview.png");
    const QJsonObject body = service.Requests(kProcess)[0].Json();
    EXPECT_EQ(body["processType"].toString(), "SuperResolution");
    // The figure of the chosen entry, "4倍高清", sent as text and not as a number.
    EXPECT_EQ(body["targetScale"].toString(), "4");
    QFile source(Video());
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // Follows the id in the submission to the bytes that arrived under it, so that ids of video
    // and picture put the wrong way round would show.
    EXPECT_EQ(service.Uploaded(body["inputResourceId"].toInt()), source.readAll());
    // The picture came from memory and has no file to compare bytes with, so it is decoded and its
    // size looked at.
    EXPECT_EQ(QImage::fromData(service.Uploaded(body["inputCoverResourceId"].toInt())).size(), QSize(160, 90));
    EXPECT_TRUE(draft.prompts.texts.isEmpty()) << draft.prompts.texts.join('|').toStdString();

    // A reset goes back to 2×.
    page->ResetUI();
    Press();
    // Waits for a second submission, as the first one is still in the log and would satisfy a test
    // for any.
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kProcess).size() == 2; }));
    EXPECT_EQ(service.Requests(kProcess)[1].Json()["targetScale"].toString(), "2");
}

TEST_F(HighDefinitionFix, TheFolderBoxOpensTheFolderChoiceAndACancelKeepsTheFolder)
{
    const QString chosen = QDir::temp().filePath("results");
    // The answers to the next two folder choices: first a folder, then an empty list, which is a
    // cancel.
    draft.prompts.files = {{chosen}, {}};
    QTest::mouseClick(Combo("comboBox_saveLocation"), Qt::LeftButton);
    EXPECT_EQ(Combo("comboBox_saveLocation")->currentText(), chosen);
    // The choice takes the place of the entry shown before; the box does not gather a list of
    // folders.
    EXPECT_EQ(Combo("comboBox_saveLocation")->count(), 1);
    EXPECT_EQ(SharedAiData::instance().getSavePath(), chosen);
    QTest::mouseClick(Combo("comboBox_saveLocation"), Qt::LeftButton);
    // Both answers are used up, so the second click did ask. Without this, an unchanged folder
    // could also mean that no choice was opened.
    EXPECT_TRUE(draft.prompts.files.isEmpty());
    EXPECT_EQ(Combo("comboBox_saveLocation")->currentText(), chosen);
    EXPECT_EQ(SharedAiData::instance().getSavePath(), chosen);
    // A reset shows the default again, and leaves the other pages' folder alone.
    page->ResetUI();
    EXPECT_EQ(Combo("comboBox_saveLocation")->currentText(), AiHighDefinitionFixWidget::DefaultSaveFolder());
    EXPECT_EQ(SharedAiData::instance().getSavePath(), chosen);
}

TEST(HighDefinitionFixInEnglish, TheCaptionsShowTheirWholeWords)
{
    CloudService service;
    AppDraft draft{Language::English};
    PropertyWidget panel;
    panel.resize(420, 700);
    ASSERT_TRUE(ShowActive(panel));
    panel.OnPageChanged(PageSubType::AI_HighResolution);
    for (const char* name : {"labelLength", "labelSize"}) {
        const auto* caption = panel.CurrentPage()->findChild<QLabel*>(name);
        ASSERT_TRUE(caption) << name;
        // A label narrower than the advance of its text in its own font would cut the caption off.
        EXPECT_GE(caption->width(), caption->fontMetrics().horizontalAdvance(caption->text())) << name;
    }
}

// The tests tell the ways to fail apart by these three texts, so a new wording in the application
// has to be brought here as well. In the rows below, the first belongs to an answer without its
// outer keys or to none at all, the second to data without the facts, the third to facts that do
// not fit the file.
constexpr char kNoEnvelopeLine[] = "JSON object is missing expected keys.";
constexpr char kNoFactsLine[] = "Data object is missing expected keys.";
constexpr char kNotStoredLine[] = "Exist is false or contentLength does not match the file size.";

/// The uploads, the check and the submission, in the order in which they went out.
QStringList Steps(const CloudService& service)
{
    QStringList steps;
    for (const LoggedRequest& request : service.Requests()) {
        // Other requests, such as those that carry the files to the storage, are left out, so an
        // expected list holds just the steps of the job.
        if (request.path == kAnnounce || request.path == kCheck || request.path == kProcess)
            steps.append(request.path);
    }
    return steps;
}

// One way for a job to end before it is submitted. An empty message sends the test down the branch
// that waits for the log, so such a row has to set logged; a row with a message leaves it null.
struct FixFailure {
    const char* name;
    std::function<void(CloudService&)> prepare;
    QString message;        ///< The box that tells of it; empty where only the log does.
    const char* logged;     ///< The log's line where no box tells of it.
    QStringList steps;      ///< The uploads and the check that went out.
    bool videoLost = false; ///< The video did not get there, and the check asks about resource 0.
};

// Ends at the check: as the test compares the whole list, a submission after it would fail the
// row. It stands above the table because the rows copy it when they are built, and objects of one
// file are initialised from top to bottom.
const QStringList kBothUploadsAndCheck{kAnnounce, kAnnounce, kCheck};

// The functions run inside the test, after SetUp, and not when the table is built; so they can
// take away what SetUp has put into SharedAiData.
const FixFailure kFixFailures[] = {
    {"NoVideo", [](CloudService&) { SharedAiData::instance().setFilePath({}); }, "请选择要转为高清的视频", nullptr, {}},
    {"VideoGone",
     [](CloudService&) { SharedAiData::instance().setFilePath(QDir::temp().filePath("gone.mp4")); },
     "视频文件不存在。",
     nullptr,
     {}},
    {"NoSaveFolder",
     [](CloudService&) { SharedAiData::instance().setSavePath({}); },
     "请选择高清视频的保存目录",
     nullptr,
     {}},
    // A video that did not go up is checked as resource 0, which the service does not know.
    {"RefusedUpload",
     [](CloudService& service) { service.Script(kAnnounce, {.code = 500}); },
     {},
     kNoFactsLine,
     kBothUploadsAndCheck,
     true},
    {"StorageRefusal",
     [](CloudService& service) { service.Script("/storage", {.status = 403}); },
     {},
     kNoFactsLine,
     kBothUploadsAndCheck,
     true},
    {"CheckWithoutData",
     [](CloudService& service) {
         // A code of success with no data object: the code alone does not let the job go on.
         service.Answer(kCheck, {{"code", 0}, {"msg", "ok"}});
     },
     {},
     kNoEnvelopeLine,
     kBothUploadsAndCheck},
    {"CheckWithoutFacts",
     [](CloudService& service) {
         // The length is missing here, which ends in the same log line as a video that did not
         // arrive.
         service.Answer(kCheck, {{"code", 0}, {"msg", "ok"}, {"data", QJsonObject{{"exist", true}}}});
     },
     {},
     kNoFactsLine,
     kBothUploadsAndCheck},
    {"CheckOfAnotherSize",
     [](CloudService& service) {
         // The service says that it has the file, but with 1 byte where the video has more.
         // Existence alone is not enough.
         const QJsonObject data{{"exist", true}, {"note", ""}, {"contentLength", 1}};
         service.Answer(kCheck, {{"code", 0}, {"msg", "ok"}, {"data", data}});
     },
     {},
     kNotStoredLine,
     kBothUploadsAndCheck},
    {"CheckNotStored",
     [](CloudService& service) {
         // The opposite of the row above in its first fact, with the same line in the log.
         const QJsonObject data{{"exist", false}, {"note", ""}, {"contentLength", 0}};
         service.Answer(kCheck, {{"code", 0}, {"msg", "ok"}, {"data", data}});
     },
     {},
     kNotStoredLine,
     kBothUploadsAndCheck},
    {"CheckUnanswered",
     [](CloudService& service) { service.Script(kCheck, {.cut = true}); },
     {},
     kNoEnvelopeLine,
     kBothUploadsAndCheck},
};

class HighDefinitionFixFailure : public HighDefinitionFix, public testing::WithParamInterface<FixFailure> {};

TEST_P(HighDefinitionFixFailure, SubmitsNothingAndSaysWhyInABoxOrInTheLogAlone)
{
    const FixFailure& failure = GetParam();
    draft.LogIn(service.SignIn());
    // Comes after SetUp has filled in the video and the picture, so that a row can spoil what is
    // there.
    failure.prepare(service);
    // Starts after the preparation and before the press, so that the lines it holds belong to the
    // press.
    const LogCapture log;
    Press();
    if (failure.message.isEmpty()) {
        ASSERT_TRUE(WaitUntil([&] { return log.Lines().join('\n').contains(failure.logged); }, 1min));
        // A box could still follow the line in the log; this gives it the time to appear before
        // its absence is checked.
        RunEventsFor(300ms);
        EXPECT_TRUE(draft.prompts.texts.isEmpty()) << draft.prompts.texts.join('|').toStdString();
    } else {
        ASSERT_TRUE(WaitUntil([&] { return !draft.prompts.texts.isEmpty(); }, 1min));
        EXPECT_EQ(draft.prompts.texts, QStringList{failure.message});
    }
    // Leaves time for a submission that ought not to come, so that the list below would contain
    // it.
    RunEventsFor(200ms);
    EXPECT_EQ(Steps(service), failure.steps);
    // value(0) gives an empty request where the check is missing, which fails the comparison
    // instead of reading past the end of the list.
    if (failure.videoLost)
        EXPECT_EQ(service.Requests(kCheck).value(0).query, "resourceId=0");
    EXPECT_TRUE(Button()->isEnabled());
}

// The name becomes part of the test's name, so a new row needs one that is unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Roads, HighDefinitionFixFailure, testing::ValuesIn(kFixFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// The picture is only the job's cover: a video that went up is checked and submitted without one.
TEST_F(HighDefinitionFix, APictureThatDoesNotGoUpLeavesTheJobWithoutACover)
{
    draft.LogIn(service.SignIn());
    // An empty picture is not announced at all, hence the single announcement in the steps below.
    SharedAiData::instance().setFileImage({});
    Press();
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests(kProcess).isEmpty(); }));
    // The extra parentheses keep the macro from reading the commas in the braces as further
    // arguments.
    EXPECT_EQ(Steps(service), (QStringList{kAnnounce, kCheck, kProcess}));
    const QJsonObject body = service.Requests(kProcess)[0].Json();
    EXPECT_GT(body["inputResourceId"].toInt(), 0);
    // The fallback of -1 tells a field that is missing from a 0 that was sent: without a cover the
    // id is there and is 0.
    EXPECT_EQ(body["inputCoverResourceId"].toInt(-1), 0);
    EXPECT_TRUE(draft.prompts.texts.isEmpty()) << draft.prompts.texts.join('|').toStdString();
}

// A service that never answers an upload or the check: the page waits out the client's limit and ends as for any
// failure, in the log, while the window goes on at its own pace, never inside a wait of the page's.
struct FixSilence {
    const char* path;
    const char* logged;
};

const FixSilence kFixSilences[] = {{kAnnounce, kNoFactsLine}, {kCheck, kNoEnvelopeLine}};

class HighDefinitionFixSilence : public HighDefinitionFix, public testing::WithParamInterface<FixSilence> {};

TEST_P(HighDefinitionFixSilence, KeepsTheWindowAnsweringAndEndsInTheLog)
{
    const FixSilence& silence = GetParam();
    draft.LogIn(service.SignIn());
    // The request arrives and is logged, but gets no answer, so it is the client's own limit that
    // ends the wait.
    service.Script(silence.path, {.hang = true});
    const LogCapture log;
    // Runs from before the press to the end of the test, so its figures cover the upload, the
    // check and the waiting.
    const Heartbeat heartbeat;
    Press();
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests(silence.path).isEmpty(); }));
    // The button is held while the files go up, and shows so.
    if (silence.path == std::string_view(kAnnounce)) {
        EXPECT_EQ(Button()->text(), "正在上传...");
        EXPECT_FALSE(Button()->isEnabled());
    }
    ASSERT_TRUE(WaitUntil([&] { return log.Lines().join('\n').contains(silence.logged); }, 1min));
    // The two figures catch different faults: a beat inside a nested loop means that the page
    // waits by running events itself, and a long gap means that it blocks the thread.
    EXPECT_EQ(heartbeat.NestedBeats(), 0);
    EXPECT_LT(heartbeat.LongestGap(), 500ms);
    // Time for a box or a submission that would come after the line in the log.
    RunEventsFor(200ms);
    EXPECT_TRUE(draft.prompts.texts.isEmpty()) << draft.prompts.texts.join('|').toStdString();
    EXPECT_TRUE(service.Requests(kProcess).isEmpty());
    EXPECT_EQ(Button()->text(), "开始修复");
    EXPECT_TRUE(Button()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Roads, HighDefinitionFixSilence, testing::ValuesIn(kFixSilences), [](const auto& info) {
    // Takes what follows the last slash, as slashes are not allowed in a test's name:
    // "/file/requestUploadDemoPost" gives "requestUploadDemoPost".
    const std::string path = info.param.path;
    return path.substr(path.rfind('/') + 1);
});

TEST_F(HighDefinitionFix, APageClosedWhileItsCheckIsOutGoesAtOnceAndItsLateAnswerChangesNothing)
{
    draft.LogIn(service.SignIn());
    // Held and not left hanging, because this answer is to arrive later, when Release lets it go.
    service.Script(kCheck, {.hold = true});
    // A page of the test's own beside the panel's, so that the test can destroy it at a moment it
    // chooses.
    auto own = std::make_unique<AiHighDefinitionFixWidget>(nullptr);
    own->show();
    auto* button = own->findChild<QPushButton*>("pushButton_process");
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests(kCheck).isEmpty(); }));

    QElapsedTimer closing;
    closing.start();
    own.reset();
    // A destructor that waited for the request that is out would go past this, since the answer is
    // released only afterwards.
    EXPECT_LT(closing.elapsed(), 500);
    // The good answer comes in with the page gone. A handler that outlived the page would now
    // submit the job or touch freed memory, and the second of events gives it the chance to do so.
    service.Release(kCheck);
    RunEventsFor(1s);
    EXPECT_TRUE(service.Requests(kProcess).isEmpty());
    EXPECT_TRUE(draft.prompts.texts.isEmpty()) << draft.prompts.texts.join('|').toStdString();
}

TEST_F(HighDefinitionFix, LoggedOutItSaysSoAndSendsNothing)
{
    int offered = 0;
    DeclineLogins(offered);
    Press();
    EXPECT_EQ(draft.prompts.texts, QStringList{"请先登录以使用该功能"});
    // A press within half a second of the last one taken counts as the same; one after that counts again.
    QTest::qWait(300);
    // About 300 ms after the press that was taken, so still within the half second: no second box.
    QTest::mouseClick(Button(), Qt::LeftButton);
    EXPECT_EQ(draft.prompts.texts.size(), 1);
    QTest::qWait(300);
    // About 600 ms after the press that was taken. The one dropped in between did not start the
    // half second anew; if it had, this press would lie only 300 ms behind it and be dropped too.
    QTest::mouseClick(Button(), Qt::LeftButton);
    EXPECT_EQ(draft.prompts.texts.size(), 2);
    EXPECT_TRUE(service.Requests(kAnnounce).isEmpty());
}

// --- The title idea ------------------------------------------------------------------------------------------------

TEST(TitleIdea, KeepsTheTextOffersTheLoginAndAnnouncesEveryPress)
{
    CloudService service;
    AppSession session;
    int offered = 0;
    DeclineLogins(offered);
    AiTitleRecommendationWidget widget;
    ASSERT_TRUE(ShowActive(widget));
    // Listens from before the first press, so the counts below are totals over the whole test.
    QSignalSpy pressed(&widget, &AiTitleRecommendationWidget::onGenerateTitleFinished);
    auto* button = widget.findChild<QPushButton*>("generateButton");
    EXPECT_EQ(button->text(), "开始生成");

    // Logged out, with nothing typed: the login is offered over the panel, and the press still counts.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(offered, 1);
    // The signal tells of the press and not of a title: it is sent although the login was declined
    // and no text was typed.
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_TRUE(widget.Inspiration().isEmpty());

    session.LogIn(service.SignIn());
    QTest::keyClicks(widget.findChild<QTextEdit*>("textEdit"), "sunset over the sea");
    QTest::mouseClick(button, Qt::LeftButton);
    // Still 1: once logged in, a press offers no login, while the count of presses goes on.
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(pressed.count(), 2);
    EXPECT_EQ(widget.Inspiration(), "sunset over the sea");
    // It asks the service for nothing itself.
    EXPECT_TRUE(service.Requests("/v1/title_generation").isEmpty());
}

// --- The AI effect -------------------------------------------------------------------------------------------------

class AiEffect : public testing::Test {
protected:
    void SetUp() override
    {
        draft.LogIn(service.SignIn());
        panel.resize(420, 900);
        ASSERT_TRUE(ShowActive(panel));
        clip = Trimmed(draft.Add(Video()));
        ASSERT_TRUE(clip);
        page = qobject_cast<VideoAIEffectPropertySub*>(panel.changeToPage(PropertyPageId::Video_AIEffect, clip));
        ASSERT_TRUE(page);
        // The tiles come with the service's answer and not with the page, so a test can click one
        // only after this wait.
        ASSERT_TRUE(WaitUntil([&] { return Tiles().size() == 3; }));
    }
    /// Played from 1 s for 1.5 s.
    static U7VideoClip* Trimmed(U7TrackClip* added)
    {
        // The figures are milliseconds, so the range ends at 1000 + 1500 = 2500 in the source.
        // Null comes back for a clip that is no video or whose source is refused, and SetUp and
        // the tests assert on it.
        auto* video = dynamic_cast<U7VideoClip*>(added);
        if (video && !video->ReplaceSource(Video(), 1000, 1500))
            return nullptr;
        return video;
    }
    // Told by the beginning of the object name, since the page has other push buttons as well,
    // such as the reset.
    QList<QPushButton*> Tiles() const
    {
        QList<QPushButton*> tiles;
        for (QPushButton* button : page->findChildren<QPushButton*>())
            if (button->objectName().startsWith("style_"))
                tiles.append(button);
        return tiles;
    }
    QPushButton* Apply() const { return page->findChild<QPushButton*>("pushButton_process"); }
    QString Status() const { return page->findChild<QLabel*>("label_status")->text(); }
    // Turns the effect on before a style is clicked. On a box that is already checked, setChecked
    // changes nothing, so this may follow a test's own switching.
    void Choose(const QString& label)
    {
        page->findChild<QCheckBox*>("checkBox")->setChecked(true);
        QTest::mouseClick(page->findChild<QPushButton*>("style_" + label), Qt::LeftButton);
    }
    // A job in a queue shows another caption on a disabled button, so both are looked at before
    // the page counts as being at rest.
    bool Ended() const { return Apply()->isEnabled() && Apply()->text() == "应用效果"; }
    // Counts the state requests of any task since the service started, so tests compare two
    // readings or wait for a number.
    qsizetype Polls() const
    {
        const QList<LoggedRequest> all = service.Requests();
        return std::count_if(all.begin(), all.end(), [](const LoggedRequest& r) { return r.path.startsWith(kStatus); });
    }
    // Has to come before TaskCode(), which reads the code out of a poll. A failed wait returns
    // from this helper alone, and the test goes on.
    void WaitForFirstPoll()
    {
        ASSERT_TRUE(WaitUntil([&] { return Polls() > 0; }));
    }
    /// The code of the task being polled.
    QString TaskCode() const
    {
        // The code is what follows the prefix: a poll of "/v1/get_task_status/abc" gives "abc".
        // The first poll in the log decides, so with several tasks this is the code of the
        // earliest; before any poll the result is empty.
        for (const LoggedRequest& request : service.Requests())
            if (request.path.startsWith(kStatus))
                return request.path.mid(QString(kStatus).size());
        return {};
    }

    CloudService service;
    AppDraft draft;
    PropertyWidget panel;
    // Belongs to the draft. The test that removes the clip sets this to null.
    U7VideoClip* clip = nullptr;
    VideoAIEffectPropertySub* page = nullptr;
};

TEST_F(AiEffect, RestylesTheClipsRangeIntoANewSourceAndResetGivesBackSourceAndTrim)
{
    // The style the application does not know is left out.
    QStringList labels;
    for (QPushButton* tile : Tiles())
        labels.append(tile->objectName());
    EXPECT_EQ(labels, (QStringList{"style_动漫风格", "style_插画风格", "style_写实风格"}));
    EXPECT_FALSE(Apply()->isEnabled());
    page->findChild<QCheckBox*>("checkBox")->setChecked(true);
    // No style chosen yet: nothing happens.
    QTest::mouseClick(Apply(), Qt::LeftButton);
    // Time for a request that ought not to go out, so that the empty list below means something.
    RunEventsFor(100ms);
    EXPECT_TRUE(service.Requests(kAnnounce).isEmpty());

    Choose("插画风格");
    QTest::mouseClick(Apply(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return Status() == "生成完成"; }, 1min)) << Status().toStdString();
    EXPECT_TRUE(Ended());

    const QList<LoggedRequest> submits = service.Requests(kRestyle);
    ASSERT_EQ(submits.size(), 1);
    const QJsonObject body = submits[0].Json();
    // For a file on this computer the field holds the id of the upload as text; for an address it
    // holds the address itself, as the next test shows.
    const int resourceId = body["input_video_url"].toString().toInt();
    QFile source(Video());
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // The whole file goes up, not the cut range. The range travels beside it as start and end.
    EXPECT_EQ(service.Uploaded(resourceId), source.readAll());
    EXPECT_EQ(body["start_time"].toInteger(), 1000);
    // A position in the source and not a length: 1000 + 1500.
    EXPECT_EQ(body["end_time"].toInteger(), 2500);
    EXPECT_EQ(body["style"].toString(), "Illustration");
    EXPECT_FALSE(body["is_preview"].toBool());

    // The restyled range, fetched into the draft and played whole.
    EXPECT_TRUE(clip->GetFilepath().startsWith(U7DraftResourceMgr::GetInstance().GetDraftResourceDir() + '/'))
        << clip->GetFilepath().toStdString();
    EXPECT_NE(clip->GetFilepath(), Video());
    EXPECT_FALSE(clip->GetFirstFrame().IsEmpty());
    // The new file holds the restyled range alone, so it is played from its beginning; the old
    // start of 1000 would skip the first half of it.
    EXPECT_EQ(clip->GetMaterialStartPos(), 0);
    // The length follows the file that came back, about 2 s, and not the 1500 ms of the old trim.
    EXPECT_NEAR(clip->GetRawDuration(), 2000, 40);
    // Equal lengths mean that nothing of the new file is trimmed away.
    EXPECT_EQ(clip->GetRawDuration(), clip->GetMaxDuration());

    QPushButton* reset = page->findChild<QPushButton*>("pushButton_reset");
    ASSERT_TRUE(reset->isEnabled());
    // The state stands whole and clear of the reset icon beside it.
    const QLabel* status = page->findChild<QLabel*>("label_status");
    EXPECT_GE(status->width(), status->fontMetrics().horizontalAdvance(status->text()));
    // The distance from the label's right edge to the icon's left edge, in pixels.
    EXPECT_GE(reset->x() - (status->x() + status->width()), 6);
    QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_EQ(clip->GetFilepath(), Video());
    // The trim returns together with the source; the file alone, played from 0, would show another
    // part of the video.
    EXPECT_EQ(clip->GetMaterialStartPos(), 1000);
    EXPECT_EQ(clip->GetRawDuration(), 1500);
    EXPECT_FALSE(reset->isEnabled());
}

TEST_F(AiEffect, AnAddressIsSentAsItIsWithoutAnUpload)
{
    const QString address = service.SampleUrl("video.mp4");
    ASSERT_TRUE(clip->ReplaceSource(address, 500, 1000));
    Choose("动漫风格");
    QTest::mouseClick(Apply(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return Status() == "生成完成"; }, 1min)) << Status().toStdString();
    EXPECT_TRUE(service.Requests(kAnnounce).isEmpty());
    // value(0) again stands in for a missing request with an empty one, so that the lines below
    // fail instead of crashing.
    const QJsonObject body = service.Requests(kRestyle).value(0).Json();
    EXPECT_EQ(body["input_video_url"].toString(), address);
    EXPECT_EQ(body["start_time"].toInteger(), 500);
    EXPECT_EQ(body["style"].toString(), "Anime");
}

TEST_F(AiEffect, TheResultGoesToItsOwnClipWhicheverIsBoundAndANewlyBoundClipHasNothingToReset)
{
    U7VideoClip* other = Trimmed(draft.Add(Video(), Frame(200)));
    ASSERT_TRUE(other);
    // With 0 the job stays open until EndJobs, which gives the test time to bind the other clip
    // while the job runs.
    service.SetPollsPerJob(0);
    Choose("写实风格");
    QTest::mouseClick(Apply(), Qt::LeftButton);
    WaitForFirstPoll();
    draft->SelectTrackClip({other});
    // The panel hands back the same page, now bound to the other clip. So the page has to keep the
    // clip of its job apart from the clip it shows.
    ASSERT_EQ(panel.changeToPage(PropertyPageId::Video_AIEffect, other), page);
    service.EndJobs();
    ASSERT_TRUE(WaitUntil([&] { return Status() == "生成完成"; }, 1min));
    // The clip that was bound at the press got the result, although it was not bound when the job
    // ended.
    EXPECT_NE(clip->GetFilepath(), Video());
    EXPECT_EQ(other->GetFilepath(), Video());
    // Reset is for the bound clip, which got nothing.
    EXPECT_FALSE(page->findChild<QPushButton*>("pushButton_reset")->isEnabled());
    draft->SelectTrackClip({clip});
    ASSERT_EQ(panel.changeToPage(PropertyPageId::Video_AIEffect, clip), page);
    // What the reset goes back to has outlasted the change to the other clip and back.
    QTest::mouseClick(page->findChild<QPushButton*>("pushButton_reset"), Qt::LeftButton);
    EXPECT_EQ(clip->GetFilepath(), Video());
}

TEST_F(AiEffect, AClipDeletedMeanwhileGetsNothingAndThePageSaysSo)
{
    service.SetPollsPerJob(0);
    Choose("写实风格");
    QTest::mouseClick(Apply(), Qt::LeftButton);
    WaitForFirstPoll();
    draft->RemoveClip({clip}, {});
    // The draft no longer holds the clip, so nothing after this line is to use the pointer.
    clip = nullptr;
    // The job itself ends well, so the deletion alone keeps the result from being applied.
    service.EndJobs();
    ASSERT_TRUE(WaitUntil([&] { return Status() == "片段已删除，未应用效果"; }, 1min)) << Status().toStdString();
    EXPECT_TRUE(Ended());
    EXPECT_TRUE(draft->GetClips().empty());
}

// One way for a job to fail. Either function may be empty, and the tests look before they call it.
// Setting whilePolled also keeps the job open until the function or a limit ends it.
struct EffectFailure {
    const char* name;
    /// Before the press.
    std::function<void(CloudService&)> before;
    /// Once the task is polled; given its code.
    std::function<void(CloudService&, const QString&)> whilePolled;
    QString status;
    /// The job's limits are short enough for a test.
    bool shortLimits = false;
    /// The service refused the submission: the button waits for the effect to be turned off and on again.
    bool refused = false;
};

// NeverEnds has a function that does nothing, and that is its point: having one keeps the job
// running, so that the shortened limits are what gives it up. An empty entry there would let the
// job end by itself.
const EffectFailure kEffectFailures[] = {
    {"RefusedUpload", [](CloudService& s) { s.Script(kAnnounce, {.code = 500}); }, {}, "上传文件失败"},
    {"RefusedCheck", [](CloudService& s) { s.Script(kCheck, {.code = 20004}); }, {}, "上传文件失败"},
    {"SubmitHttp500", [](CloudService& s) { s.Script(kRestyle, {.status = 500}); }, {}, "服务升级中...", false, true},
    {"SubmitCut", [](CloudService& s) { s.Script(kRestyle, {.cut = true}); }, {}, "服务升级中...", false, true},
    // The login alone answers it.
    {"SubmitLoginExpired", [](CloudService& s) { s.Script(kRestyle, {.code = 40301}); }, {}, "服务升级中..."},
    {"NeverEnds", {}, [](CloudService&, const QString&) {}, "生成失败", true},
    {"SubmitQueued",
     [](CloudService& s) {
         // Code 2 in answer to a submission: the 3 is put into the text and the button stays off.
         // The same code in answer to a poll leaves the job going, as the test of the queue shows.
         s.Answer(kRestyle, {{"code", 2}, {"result", "3"}});
     },
     {},
     "排队中，前方还有3个任务。",
     false,
     true},
    {"StatusNotJson",
     {},
     [](CloudService& s, const QString& code) { s.Script(kStatus + code, {.body = "<html>busy</html>"}); },
     "生成失败"},
    {"StatusError", {}, [](CloudService& s, const QString&) { s.EndJobs("Error"); }, "生成失败"},
    {"ResultNotAnAddress",
     {},
     [](CloudService& s, const QString& code) {
         // The result is set before the job ends, here and in the rows below, because the page
         // asks for it as soon as a poll says that the job is done.
         s.Answer(kResult + code, {{"result", "Failed"}});
         s.EndJobs();
     },
     "生成失败"},
    {"ResultNotJson",
     {},
     [](CloudService& s, const QString& code) {
         s.Script(kResult + code, {.body = "not json"});
         s.EndJobs();
     },
     "生成失败"},
    {"ResultDoesNotOpen",
     {},
     [](CloudService& s, const QString& code) {
         // Well formed as an address, but with no video behind it, so the failure comes one step
         // later than in the rows above.
         s.Answer(kResult + code, {{"result", s.Url("/media/0-nothing.mp4")}});
         s.EndJobs();
     },
     "生成失败"},
    {"ResultNotAVideo",
     {},
     [](CloudService& s, const QString& code) {
         // This file can be fetched, but it holds subtitles, so it fails when it is to be used as
         // a video.
         s.Answer(kResult + code, {{"result", s.SampleUrl("subtitle.srt")}});
         s.EndJobs();
     },
     "生成失败"},
};

class AiEffectFailure : public AiEffect, public testing::WithParamInterface<EffectFailure> {};

TEST_P(AiEffectFailure, LeavesTheClipAsItWasSaysWhyAndOffersTheButtonAgain)
{
    const EffectFailure& failure = GetParam();
    const DeclinedLogins logins;
    // An optional of the whole test and not an object inside the if, where the short limits would
    // end with the block, before the job has begun.
    std::optional<ShortCloudWaits> waits;
    if (failure.shortLimits)
        waits.emplace();
    if (failure.before)
        failure.before(service);
    // Has to come before the press, or the job could be done before the row has spoilt its
    // answers.
    if (failure.whilePolled)
        service.SetPollsPerJob(0);
    Choose("动漫风格");
    QTest::mouseClick(Apply(), Qt::LeftButton);
    if (failure.whilePolled) {
        WaitForFirstPoll();
        // These answers hang on the task's code, which is known only once the page has polled.
        failure.whilePolled(service, TaskCode());
    }
    ASSERT_TRUE(WaitUntil([&] { return Status() == failure.status; }, 1min)) << Status().toStdString();
    if (failure.refused) {
        // Lets some time go by, so that the disabled button below is one that stays off and not
        // one about to come back.
        RunEventsFor(300ms);
        EXPECT_FALSE(Apply()->isEnabled());
        auto* effect = page->findChild<QCheckBox*>("checkBox");
        effect->setChecked(false);
        effect->setChecked(true);
    }
    // Waits instead of looking once, as the button may come back a little after the text.
    EXPECT_TRUE(WaitUntil([&] { return Apply()->isEnabled(); }));
    EXPECT_EQ(clip->GetFilepath(), Video());
    EXPECT_EQ(clip->GetMaterialStartPos(), 1000);
    EXPECT_EQ(clip->GetRawDuration(), 1500);
    EXPECT_FALSE(page->findChild<QPushButton*>("pushButton_reset")->isEnabled());
    // Nothing polls any more.
    const qsizetype polls = Polls();
    RunEventsFor(1500ms);
    EXPECT_EQ(Polls(), polls);
}

INSTANTIATE_TEST_SUITE_P(Roads, AiEffectFailure, testing::ValuesIn(kEffectFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// A service that never answers one of the page's requests: the page waits out the client's limit and says so as for
// any failure, while the window goes on at its own pace, never inside a wait of the page's. The result's limit is
// longer than a test, and the job's own limit, shortened, gives it up first.
const EffectFailure kEffectSilences[] = {
    {"Upload", [](CloudService& s) { s.Script(kAnnounce, {.hang = true}); }, {}, "上传文件失败"},
    {"Check", [](CloudService& s) { s.Script(kCheck, {.hang = true}); }, {}, "上传文件失败"},
    {"State", {}, [](CloudService& s, const QString& code) { s.Script(kStatus + code, {.hang = true}); }, "生成失败"},
    {"Result",
     {},
     [](CloudService& s, const QString& code) {
         // Silences the result alone. The polls are still answered, so the page learns of the end
         // of the job and then waits for its result.
         s.Script(kResult + code, {.hang = true});
         s.EndJobs();
     },
     "生成失败",
     true},
};

class AiEffectSilence : public AiEffect, public testing::WithParamInterface<EffectFailure> {};

TEST_P(AiEffectSilence, KeepsTheWindowAnsweringAndEndsAsAFailure)
{
    const EffectFailure& silence = GetParam();
    std::optional<ShortCloudWaits> waits;
    if (silence.shortLimits)
        waits.emplace();
    if (silence.before)
        silence.before(service);
    if (silence.whilePolled)
        service.SetPollsPerJob(0);
    // Made before the press, so that the upload is measured as well as the polls.
    const Heartbeat heartbeat;
    Choose("动漫风格");
    QTest::mouseClick(Apply(), Qt::LeftButton);
    if (silence.whilePolled) {
        WaitForFirstPoll();
        silence.whilePolled(service, TaskCode());
    }
    // While the request is out, the press is not taken twice.
    RunEventsFor(300ms);
    EXPECT_FALSE(Apply()->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return Status() == silence.status; }, 1min)) << Status().toStdString();
    EXPECT_EQ(heartbeat.NestedBeats(), 0);
    EXPECT_LT(heartbeat.LongestGap(), 500ms);
    EXPECT_TRUE(WaitUntil([&] { return Apply()->isEnabled(); }));
    EXPECT_EQ(clip->GetFilepath(), Video());
}

INSTANTIATE_TEST_SUITE_P(Roads, AiEffectSilence, testing::ValuesIn(kEffectSilences),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AiEffect, APageClosedWhileItsRequestIsOutGoesAtOnceAndItsLateAnswerChangesNothing)
{
    service.SetPollsPerJob(0);
    auto own = std::make_unique<VideoAIEffectPropertySub>(nullptr);
    // There is no panel to bind the clip here, so the test does it.
    own->BindTrackClip(clip);
    own->show();
    // The tiles of this page are fetched anew; those of the panel's page, which SetUp waited for,
    // say nothing about them.
    ASSERT_TRUE(WaitUntil([&] { return own->findChild<QPushButton*>("style_动漫风格"); }));
    own->findChild<QCheckBox*>("checkBox")->setChecked(true);
    QTest::mouseClick(own->findChild<QPushButton*>("style_动漫风格"), Qt::LeftButton);
    QTest::mouseClick(own->findChild<QPushButton*>("pushButton_process"), Qt::LeftButton);
    WaitForFirstPoll();
    // The next state request is held, and answered once the page has gone: the job is done by then.
    const QString held = kStatus + TaskCode();
    service.Script(held, {.hold = true});
    // The first poll was already answered, so the second request is the one held back.
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(held).size() == 2; }));
    // Done while the request is held, so that the late answer tells of a finished job. A page that
    // still listened would then ask for the result, which the empty list below rules out.
    service.EndJobs();

    QElapsedTimer closing;
    closing.start();
    own.reset();
    EXPECT_LT(closing.elapsed(), 500);
    service.Release(held);
    RunEventsFor(1500ms);
    EXPECT_TRUE(service.Requests(kResult + TaskCode()).isEmpty());
    // Still the two from before: the polling ended with the page.
    EXPECT_EQ(service.Requests(held).size(), 2);
    EXPECT_EQ(clip->GetFilepath(), Video());
}

TEST_F(AiEffect, APageClosedWhileTheRestyledFileIsOnItsWayGoesAtOnce)
{
    service.SetPollsPerJob(0);
    auto own = std::make_unique<VideoAIEffectPropertySub>(nullptr);
    own->BindTrackClip(clip);
    own->show();
    ASSERT_TRUE(WaitUntil([&] { return own->findChild<QPushButton*>("style_动漫风格"); }));
    own->findChild<QCheckBox*>("checkBox")->setChecked(true);
    QTest::mouseClick(own->findChild<QPushButton*>("style_动漫风格"), Qt::LeftButton);
    QTest::mouseClick(own->findChild<QPushButton*>("pushButton_process"), Qt::LeftButton);
    WaitForFirstPoll();
    const QString file = "/media/restyled-slowly.mp4";
    // The job is over by now and the file does not arrive, so the download is what is under way
    // when the page closes.
    service.Script(file, {.hang = true});
    service.Answer(kResult + TaskCode(), {{"result", service.Url(file)}});
    service.EndJobs();
    // The page is destroyed only after the service has seen the request for the file; earlier, it
    // would close during a poll, as in the test above.
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests(file).isEmpty(); }));

    QElapsedTimer closing;
    closing.start();
    own.reset();
    EXPECT_LT(closing.elapsed(), 500);
    EXPECT_EQ(clip->GetFilepath(), Video());
}

TEST_F(AiEffect, AJobStillRunningPastTheShortLimitIsWaitedForAndApplied)
{
    const ShortCloudWaits waits(1s);
    // Set on top of the short limits and after them, so that 20 s is what holds for this one.
    CloudJobTimes::Set(CloudJobTimes::LongPollLimit, 20s);
    service.SetPollsPerJob(0);
    Choose("动漫风格");
    QTest::mouseClick(Apply(), Qt::LeftButton);
    WaitForFirstPoll();
    // Two and a half times the short limit of 1 s. A page that went by that limit would show the
    // failure by now.
    RunEventsFor(2500ms);
    EXPECT_NE(Status(), "生成失败");
    service.EndJobs();
    ASSERT_TRUE(WaitUntil([&] { return Status() == "生成完成"; }, 1min)) << Status().toStdString();
    EXPECT_NE(clip->GetFilepath(), Video());
}

TEST_F(AiEffect, TheServicesRisingProgressKeepsTheJobFromBeingGivenUp)
{
    const ShortCloudWaits waits(1s);
    service.SetPollsPerJob(0);
    Choose("动漫风格");
    QTest::mouseClick(Apply(), Qt::LeftButton);
    WaitForFirstPoll();
    // About 3 s of figures rising above the service's own 50 % at 100 ms each, three times the limit.
    constexpr int kRises = 30;
    // The answers queue up and are handed out one for each poll: the first says 0.51, the last
    // 0.80. A single answer that stayed the same would not count as progress.
    for (int i = 1; i <= kRises; ++i)
        service.Answer(kStatus + TaskCode(), {{"code", 0}, {"result", QJsonObject{{"progress", (50 + i) / 100.0}}}});
    // The job ends while the figures still rise, so that no answer without a rise comes before the end however slowly
    // the polls are answered.
    ASSERT_TRUE(WaitUntil([&] { return Polls() >= kRises - 2 || Ended(); }, 1min));
    EXPECT_NE(Status(), "生成失败");
    service.EndJobs();
    ASSERT_TRUE(WaitUntil([&] { return Status() == "生成完成"; }, 1min)) << Status().toStdString();
    // One poll went out before the figures were set, so a job that took in all 30 has made at
    // least 31.
    EXPECT_GT(Polls(), kRises);
}

TEST_F(AiEffect, AQueueWhilePolledShowsThePlaceAndGoesOn)
{
    service.SetPollsPerJob(0);
    Choose("动漫风格");
    QTest::mouseClick(Apply(), Qt::LeftButton);
    WaitForFirstPoll();
    // The place comes as a number here, where the queued submission above has it as a string.
    service.Script(kStatus + TaskCode(), {.body = R"({"code": 2, "result": 4})"});
    // This text has no closing full stop, while the one for a queued submission has. Both are
    // compared whole, so the difference counts.
    ASSERT_TRUE(WaitUntil([&] { return Status() == "排队中，前方还有4个任务"; }, 1min));
    EXPECT_EQ(Apply()->text(), "正在排队...");
    EXPECT_FALSE(Apply()->isEnabled());
    // The queue was an answer to a poll, so the job is still alive and goes on to its end without
    // a new press.
    service.EndJobs();
    ASSERT_TRUE(WaitUntil([&] { return Status() == "生成完成"; }, 1min));
    EXPECT_NE(clip->GetFilepath(), Video());
}

} // namespace

namespace {

TEST(AiEffectInTheEditor, TheRestyledClipPlaysAndExports)
{
    CloudService service;
    AppEditor editor;
    editor.LogIn(service.SignIn());
    U7TrackClip* clip = editor.Add(Video());
    editor->SelectTrackClip({clip});
    // The editor's own panel, found by its type, and not one made for the test.
    auto* panel = editor.window.findChild<PropertyWidget*>();
    ASSERT_TRUE(panel);
    auto* page = qobject_cast<VideoAIEffectPropertySub*>(panel->changeToPage(PropertyPageId::Video_AIEffect, clip));
    ASSERT_TRUE(page);
    // As in the fixture, the tiles have to arrive from the service before one can be clicked.
    ASSERT_TRUE(WaitUntil([&] { return page->findChild<QPushButton*>("style_动漫风格"); }));
    page->findChild<QCheckBox*>("checkBox")->setChecked(true);
    QTest::mouseClick(page->findChild<QPushButton*>("style_动漫风格"), Qt::LeftButton);
    QTest::mouseClick(page->findChild<QPushButton*>("pushButton_process"), Qt::LeftButton);
    auto* status = page->findChild<QLabel*>("label_status");
    ASSERT_TRUE(WaitUntil([&] { return status->text() == "生成完成"; }, 1min)) << status->text().toStdString();

    const QString film = ScratchPath("restyled.mp4");
    editor.Export(film);
    // The film is the sample the service restyled into: 2 s where the source had 5 s.
    EXPECT_NEAR(Probe(film)["format"].toObject()["duration"].toString().toDouble(), 2.0, 0.2);
}

} // namespace
