// The video translation page in the editor's window against the loopback service: the wizard's checks, a job from the
// video to a new draft, the proofreading dialog, and the script and subtitle translation pages beside it.
#include "Panel.h"

#include "clipmodel/U7Track.h"
#include "kit/GenerationTaskManager.h"
#include "kit/Translations.h"
#include "resources/ManagerAiItem.h"
#include "resources/ai/PageAiScriptSubWidget.h"
#include "resources/ai/TextService.h"
#include "resources/ai/translation/PageSubtitleTranslateWidget.h"
#include "resources/ai/translation/PageVideoTranslateWidget.h"
#include "resources/ai/translation/SubtitleProofreadDialog.h"
#include "resources/ai/translation/VideoTransResultWidget.h"
#include "session/U7ProjectManager.h"
#include "shell/AppIdentity.h"
#include "shell/EraseBoxPrompt.h"
#include "shell/controls/ClickableWidget.h"
#include "shell/controls/CopyTextWidget.h"
#include "shell/controls/ProgressDialog.h"
#include "shell/controls/StreamedMarkdown.h"
#include "shell/controls/VoiceListWidget.h"

#include "support/AppCloudPages.h"
#include "support/AppEditor.h"
#include "support/CloudService.h"
#include "support/LogCapture.h"
#include "support/Media.h"
#include "support/StreamServer.h"
#include "support/Wait.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>
#include <algorithm>
#include <memory>

using namespace test;

namespace {

/// Keeps in `said` what the new draft's box says once it says how the draft went, then closes the box with Escape,
/// which ends the wait as "确定" does.
void CloseTheDraftBoxOnceItSays(QString& said)
{
    // The timer is a child of the box and goes with it. The caller's string is held by reference,
    // so it has to outlive the box.
    WhenShown<ProgressDialog>([&said](ProgressDialog* box) {
        QTimer* poll = new QTimer(box);
        QObject::connect(poll, &QTimer::timeout, box, [box, &said] {
            const QString text = box->findChild<QLabel*>()->text();
            // This start is common to the success and the failure words, so either ends the
            // polling; the words of the work still going on are passed over.
            if (text.startsWith("草稿创建")) {
                said = text;
                QTest::keyClick(box, Qt::Key_Escape);
            }
        });
        poll->start(20);
    });
}

// Starts the recognition and carries the target language. It is sent on going to the second step,
// not by the button that starts the generation.
constexpr char kSubmit[] = "/mediaProcess/submitVideoTranslate";
// Carries the chosen voice for the job that already exists.
constexpr char kUpdate[] = "/mediaProcess/updateVideoTranslate";

// A finished job of the history, as the service reports it, with its cover at that address.
QJsonObject FinishedJob(const CloudService& service, int id, const QString& cover)
{
    // The service wraps each address in an object of its own, and the page reads it from there.
    const auto preview = [](const QString& url) { return QJsonObject{{"previewUrl", url}}; };
    const QJsonObject voice{{"voiceGenerate", QJsonObject{{"resultVoice", preview(service.SampleUrl("sound.mp3"))}}}};
    // The source and the result may be the same sample, as the tests look at which clips arrive
    // and not at what they show.
    const QJsonObject translation{
        {"inputVideoMedia", preview(service.SampleUrl("video.mp4"))},
        {"resultVideoMedia", preview(service.SampleUrl("video.mp4"))},
        {"resultVideoCover", preview(cover)},
        {"targetSrt", QJsonObject{{"resultSrt", preview(service.SampleUrl("subtitle.srt"))}}},
        {"voiceGenerateRelations", QJsonArray{voice}},
    };
    const QJsonObject job{{"id", id}, {"processStatus", "Complete"}, {"videoTranslate", translation}};
    // The job sits in a list of one, under the same code 0 that marks an answer as successful.
    return {{"code", 0}, {"data", QJsonObject{{"mediaProcessInfos", QJsonArray{job}}}}};
}

// Opens the video translation page in a logged-in editor and gives the tests short ways to work
// its wizard. The members are built in the order they are declared and destroyed in reverse, so
// the editor goes while the service is still there to answer it.
class VideoTranslation : public testing::Test {
protected:
    void SetUp() override
    {
        // The login comes before the page is opened, so the page starts out with a user.
        editor.LogIn(service.SignIn());
        page = editor.window.switchPage(PageType::AI, PageSubType::AI_VideoTranslate);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the page
        // and the wizard without checking them.
        ASSERT_TRUE(qobject_cast<PageVideoTranslateWidget*>(page));
        wizard = page->findChild<PageVideoTransSubWidget*>();
        ASSERT_TRUE(WaitUntil([&] { return Area()->isVisible(); }));
    }

    ClickableWidget* Area() const { return page->findChild<ClickableWidget*>("uploadArea"); }
    QString Step2Label(const char* name) const { return page->findChild<QLabel*>(name)->text(); }
    // 0 is the step where the video is chosen, 1 the step with the voices and the recognised text.
    int Step() const { return wizard->findChild<QStackedWidget*>()->currentIndex(); }

    // Clicks the upload area with the answer to the file prompt laid ready. When the list of
    // answers is empty the prompt has been asked; whether the video was accepted is left to the
    // caller.
    void Choose(const QString& file)
    {
        editor.prompts.files = {{file}};
        // The area takes no second click within 300 ms.
        QTest::qWait(350);
        QTest::mouseClick(Area(), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return editor.prompts.files.isEmpty(); }));
    }
    // Hides the Press of the test support within the fixture, which is why that one is called by
    // its full name below.
    void Press(const QString& text)
    {
        // Past the guard against a double click of the process button.
        QTest::qWait(510);
        // The button may not be there yet after a change of step, so it is waited for; on failure
        // the message gives its text.
        ASSERT_TRUE(WaitUntil([&] { return Button(wizard, text); })) << qPrintable(text);
        test::Press(wizard, text);
    }
    // Null while the list is empty, so that it can be polled inside a wait. Callers look the tile
    // up again each time instead of keeping the pointer.
    ManagerAiItem* Result() const
    {
        const QList<ManagerItem*> tiles = Tiles(page->findChild<VideoTransResultWidget*>());
        return tiles.isEmpty() ? nullptr : qobject_cast<ManagerAiItem*>(tiles.first());
    }
    // The proofreading button is enabled once there is recognised text to correct, which makes it
    // a sign that recognition has ended.
    bool Recognised() const { return page->findChild<QPushButton*>("calibSubtitleBtn")->isEnabled(); }
    /// Shows the result list with one finished translation, whose state the service gives twice: for the list and
    /// for a new draft of it.
    void ListOneFinishedJob(const QString& cover = {})
    {
        // Without an address of its own the job gets a sample picture that is sure to load. With
        // one, the picture is not waited for below, because the caller may have arranged that it
        // never comes.
        const QString shown = cover.isEmpty() ? service.SampleUrl("picture.png") : cover;
        service.Answer("/mediaProcess/getUserVideoTranslateList",
                       {{"code", 0}, {"data", QJsonObject{{"mediaProcessList", QJsonArray{QJsonObject{{"id", 7}}}}}}});
        // The id 7 has to be the one in the list above, since the state is asked for by the listed
        // job.
        service.Answer("/mediaProcess/getVideoTranslateInfo", FinishedJob(service, 7, shown));
        service.Answer("/mediaProcess/getVideoTranslateInfo", FinishedJob(service, 7, shown));
        test::Press(page, "生成结果");
        ASSERT_TRUE(WaitUntil([&] { return Result() && Result()->state() == ItemState::Ready; }));
        // Its menu comes with its cover.
        if (cover.isEmpty())
            ASSERT_TRUE(WaitUntil([&] { return !Result()->picture.isNull(); }));
    }

    CloudService service;
    const CommerceEdition edition;
    AppEditor editor;
    QWidget* page = nullptr;
    PageVideoTransSubWidget* wizard = nullptr;
};

TEST_F(VideoTranslation, RefusesAMissingVideoALongOneAndOneWithoutSound)
{
    Press("下一步");
    EXPECT_EQ(editor.prompts.texts, QStringList{"请上传视频文件"});

    // 61 × 30 frames are 61 seconds at 30 frames a second, one more than allowed; the tiny picture
    // keeps so long a video cheap to make.
    Choose(MakeVideo("long.mp4", {.size = {32, 18}, .frames = 61 * 30, .sound = "sine=440"}));
    EXPECT_EQ(editor.prompts.texts.last(), "文件超过最大时长60秒限制");
    // The long video is refused as soon as it is chosen, so the area for uploading is still there.
    EXPECT_TRUE(Area()->isVisible());

    Choose(MakeVideo("silent.mp4", {.frames = 30}));
    // A video without sound is taken when chosen and refused only on going on.
    Press("下一步");
    EXPECT_EQ(editor.prompts.texts.last(), "视频文件必须包含音频轨道。请选择包含音频的视频文件。");
    EXPECT_EQ(Step(), 0);
    // Each of the three refusals came before anything was sent to the service.
    EXPECT_TRUE(service.Requests("/file/requestUploadDemoPost").isEmpty());
}

TEST_F(VideoTranslation, AJobGoesFromTheVideoToANewDraftWithItsTracksAndSubtitles)
{
    Choose(SpokenVideo());
    // The language has to be chosen before going on, because the request of the next step already
    // carries it.
    wizard->findChild<QComboBox*>("comboBox_transLang")->setCurrentText("韩文");
    Press("下一步");
    ASSERT_EQ(Step(), 1);
    EXPECT_EQ(Step2Label("label_trans"), "中文->韩文");
    EXPECT_EQ(Step2Label("promptLabel"), "文案正在识别中，完成后可以精细校对");

    // Asked for before recognition ends, the submission waits for it: as soon as a voice is chosen, which may come
    // before the sound has even been uploaded and the recognition asked for.
    ASSERT_TRUE(WaitUntil([&] {
        const QList<VoiceUIItem*> voices = wizard->findChildren<VoiceUIItem*>();
        return std::ranges::any_of(voices, &VoiceUIItem::selected);
    }));
    Press("开始生成");
    EXPECT_EQ(Step(), 0);
    // Pressing the start button led back to the first step, and the tile comes although
    // recognition has not ended.
    ASSERT_TRUE(WaitUntil([&] { return Result() != nullptr; }));
    EXPECT_EQ(Result()->state(), ItemState::Queued);
    // The request may not have gone out yet when the tile shows, so it is waited for before its
    // content is read.
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests(kSubmit).isEmpty(); }));
    EXPECT_EQ(service.Requests(kSubmit).value(0).Json()["toLang"].toString(), "kor");
    // Upload, recognition and generation all lie within this wait, hence the full minute.
    ASSERT_TRUE(WaitUntil([&] { return Result()->state() == ItemState::Finished; }, std::chrono::seconds(60)));
    // The voice that was selected before the press arrives here, so the early choice was kept
    // until the job could take it.
    EXPECT_EQ(service.Requests(kUpdate).value(0).Json()["voiceTemplateId"].toInt(), 9001);
    // The task manager keeps its own record under the job's code, and it has to agree with the
    // tile.
    EXPECT_EQ(GenerationTaskManager::GetInstance()->GetTaskStatus(GenerationTaskManager::VideoTranslation,
                                                                  Result()->getGenerateCode()),
              GenerationTaskManager::Succeeded);

    // Escape, once the box says how it went, ends the wait as "确定" does.
    QString said;
    // Must be arranged before the menu is used, since the box opens from there and the test has to
    // close it.
    CloseTheDraftBoxOnceItSays(said);
    // The menu is offered only once the cover has come.
    ASSERT_TRUE(WaitUntil([&] { return !Result()->picture.isNull(); }));
    ChooseFromMenu(Result(), "新建草稿");
    ASSERT_TRUE(WaitUntil([&] { return !said.isEmpty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(said, "草稿创建成功");
    EXPECT_TRUE(editor.prompts.texts.contains("将关闭当前草稿并新建草稿，是否继续？"));
    // Four tracks hold the five clips counted below, so at least one of them carries more than one
    // clip.
    ASSERT_EQ(editor->GetTrackCount(), 4);
    QMap<ResourceType, int> clips;
    for (int track = 0; track < editor->GetTrackCount(); ++track) {
        for (const U7TrackClip* clip : editor->GetTrack(track)->GetClips()) {
            // A missing key starts at zero, so a kind that never occurs stays out of the map and
            // the comparison below also rules out further kinds.
            ++clips[clip->GetType()];
            // The original speech is still in the video's own sound; with the track's audio on it
            // would be heard under the translated voice.
            if (clip->GetType() == ResourceType::Video)
                EXPECT_FALSE(editor->GetTrack(track)->GetEnableAudio());
        }
    }
    EXPECT_EQ(clips,
              (QMap<ResourceType, int>{{ResourceType::Video, 1}, {ResourceType::Audio, 2}, {ResourceType::Text, 2}}));
}

// A job that fails with no reason of its own, in an answer that is otherwise a success, says so once.
TEST_F(VideoTranslation, ARecognitionThatFailsWithoutAReasonSaysSoOnce)
{
    // With this setting the test itself ends the job, through EndJobs below, after a first poll
    // has been seen.
    service.SetPollsPerJob(0);
    Choose(SpokenVideo());
    Press("下一步");
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests("/mediaProcess/getVideoTranslateInfo").isEmpty(); },
                          std::chrono::seconds(60)));
    service.EndJobs("Error");
    ASSERT_TRUE(WaitUntil([&] { return Step2Label("promptLabel") != "文案正在识别中，完成后可以精细校对"; },
                          std::chrono::seconds(30)));
    // The bare words, without the "原因:" and a reason that follow when the service gives one.
    EXPECT_EQ(Step2Label("promptLabel"), "字幕识别失败");
    // And so it stays in the other language.
    InstallTranslations(true);
    QEvent change(QEvent::LanguageChange);
    // The page renews its texts on this event. A failure kept only as finished text would stay
    // Chinese here.
    QApplication::sendEvent(page, &change);
    const QString english = Step2Label("promptLabel");
    // Put back before the check, and the text copied before that, so the tests that follow run in
    // the usual language whatever the result.
    InstallTranslations(false);
    EXPECT_EQ(english.toStdString(), "The speech could not be recognised");
}

TEST_F(VideoTranslation, AFailedRecognitionRefusesTheSubmissionUntilANewRunSucceeds)
{
    // The refusal is in the body of the answer, as a code and a message, and the message is what
    // the user gets to read. It meets the first request; the second run below goes through.
    service.Script(kSubmit, {.code = 500, .msg = "服务繁忙"});
    Choose(SpokenVideo());
    Press("下一步");
    ASSERT_TRUE(WaitUntil([&] { return Step2Label("promptLabel").startsWith("文案识别失败"); }));
    EXPECT_EQ(Step2Label("promptLabel"), "文案识别失败，原因:服务繁忙");
    Press("开始生成");
    // The press was refused: accepted, it would have led back to step 0 as it does further down.
    EXPECT_EQ(Step(), 1);

    // Going back asks for a confirmation, and its answer has to be ready before the press. Other
    // dialogs without that button are left alone.
    WhenShown<QDialog>([](QDialog* dialog) {
        if (Button(dialog, "确定返回"))
            test::Press(dialog, "确定返回");
    });
    Press("上一步");
    ASSERT_TRUE(WaitUntil([&] { return Step() == 0; }));
    Press("下一步");
    // Read straight after the press: the new run must clear the words of the failed one at once,
    // not when its own answer comes.
    EXPECT_EQ(Step2Label("promptLabel"), "文案正在识别中，完成后可以精细校对");
    ASSERT_TRUE(WaitUntil([&] { return Recognised(); }, std::chrono::seconds(60)));
    EXPECT_EQ(Step2Label("promptLabel"), "文案识别已完成，现在可以精细校对");
    Press("开始生成");
    EXPECT_EQ(Step(), 0);
    // One request for each run of the recognition. The press that starts the generation adds none,
    // as it changes the job that is there.
    EXPECT_EQ(service.Requests(kSubmit).size(), 2);

    // The job is known by its own id from the start; what the cloud says of it before the submission has ended is of
    // the recognition, and makes no result.
    ASSERT_TRUE(
        WaitUntil([&] { return Result() && Result()->state() == ItemState::Finished; }, std::chrono::seconds(60)));
    EXPECT_FALSE(Result()->GetMaterial()->GetFilePath().isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return !Result()->getCoverImage().isNull(); }));
    EXPECT_EQ(GenerationTaskManager::GetInstance()->GetTaskStatus(GenerationTaskManager::VideoTranslation,
                                                                  Result()->getGenerateCode()),
              GenerationTaskManager::Succeeded);
    // Counted after the job has ended; 3.5 seconds later the number must be the same, so the
    // polling has stopped.
    const auto polls = service.Requests("/mediaProcess/getVideoTranslateInfo").size();
    RunEventsFor(std::chrono::milliseconds(3500));
    EXPECT_EQ(service.Requests("/mediaProcess/getVideoTranslateInfo").size(), polls);
}

// The fixture already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class VideoTranslationCover : public VideoTranslation, public testing::WithParamInterface<CoverCase> {};

TEST_P(VideoTranslationCover, AFinishedJobOffersItsMenuOnlyOnceItsCoverHasCome)
{
    constexpr char kCover[] = "/covers/translation.png";
    // A fatal check inside the helper returns from the helper alone, so it is passed on here;
    // otherwise the lines below could use a tile that is not there.
    ASSERT_NO_FATAL_FAILURE(ListOneFinishedJob(ServeCover(service, kCover, GetParam())));
    // Exactly one request for the cover, whatever becomes of it. The events run afterwards give
    // the picture time to arrive or to fail.
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kCover).size() == 1; }));
    RunEventsFor(std::chrono::milliseconds(300));

    EXPECT_EQ(!Result()->picture.isNull(), GetParam().shown);
    // The picture and the menu go together: a cover that does not come leaves the tile without
    // either.
    EXPECT_EQ(HasMenu(Result()), GetParam().shown);
    // Holds for each case, so a missing cover does not keep a finished job off the timeline.
    EXPECT_TRUE(Result()->CanAddToTimeline());
}

INSTANTIATE_TEST_SUITE_P(Roads, VideoTranslationCover, testing::ValuesIn(kCoverCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VideoTranslation, ANewDraftThatTheUserDeclinesLeavesTheOpenDraftAlone)
{
    // One clip in the open draft, which is counted again at the end to show that nothing touched
    // it.
    ASSERT_TRUE(editor.Add(SpokenVideo()));
    // The open draft cannot be saved, and the user keeps editing it.
    const QString folder = U7ProjectManager::Instance().GetProjectPath();
    // The folder is moved aside and a plain file put under its name, so the draft can neither be
    // written to its folder nor have the folder made anew.
    ASSERT_TRUE(QDir().rename(folder, folder + ".away"));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The list holds it, and a draft that should not be made would ask for it once more.
    ASSERT_NO_FATAL_FAILURE(ListOneFinishedJob());

    bool boxShown = false;
    // The box is not expected. Should it come all the same, it is closed once it has its result,
    // so the test fails on the flag instead of hanging.
    WhenShown<ProgressDialog>([&boxShown](ProgressDialog* box) {
        boxShown = true;
        QTimer* poll = new QTimer(box);
        QObject::connect(poll, &QTimer::timeout, box, [box] {
            if (box->findChild<QLabel*>()->text().startsWith("草稿创建"))
                QTest::keyClick(box, Qt::Key_Escape);
        });
        poll->start(20);
    });
    // Two answers for two questions: the first goes on to close the draft, the second, after the
    // save has failed, keeps it open.
    editor.prompts.buttons = {0, 1};
    ChooseFromMenu(Result(), "新建草稿");
    RunEventsFor(std::chrono::milliseconds(1500));
    // Both answers were used, so both questions were really asked.
    EXPECT_TRUE(editor.prompts.buttons.isEmpty());
    EXPECT_FALSE(boxShown);
    ASSERT_EQ(editor->GetTrackCount(), 1);
    EXPECT_EQ(editor->GetTrack(0)->GetClipCount(), 1);

    // The plain file has to go first, because a rename does not replace something that exists. The
    // folder is then back in its place for the closing of the editor.
    QFile::remove(folder);
    QDir().rename(folder + ".away", folder);
}

TEST_F(VideoTranslation, ANewDraftWhoseTaskStopsMovingEndsWithTheFailureWordsAndEditsNothing)
{
    // Holds for this test and brings the wait for a silent service down to one second, so the
    // failure comes well within the 20 seconds allowed below.
    const ShortCloudWaits waits(std::chrono::seconds(1));
    ASSERT_NO_FATAL_FAILURE(ListOneFinishedJob());
    // The voice and the subtitles come, and the video never does.
    service.Script(QUrl(service.SampleUrl("video.mp4")).path(), {.hold = true});

    QString said;
    CloseTheDraftBoxOnceItSays(said);
    ChooseFromMenu(Result(), "新建草稿");
    ASSERT_TRUE(WaitUntil([&] { return !said.isEmpty(); }, std::chrono::seconds(20)));
    // The box tells the cause after the colon, here that the service did not answer in time.
    EXPECT_EQ(said, "草稿创建失败: 服务没有及时响应，请稍后重试");

    // The video that comes late puts nothing into the new draft.
    service.Release();
    RunEventsFor(std::chrono::milliseconds(1500));
    // Tracks may have been made before the failure, so their number is left open; what counts is
    // that none of them holds a clip.
    for (int track = 0; track < editor->GetTrackCount(); ++track)
        EXPECT_EQ(editor->GetTrack(track)->GetClipCount(), 0);
}

TEST(SubtitleProofreading, ShowsARowPerTranslatedLineAndGivesBackTheEditedTexts)
{
    AppSession session;
    SubtitleProofreadDialog dialog;
    // Three lines with two translations: a row needs both, so the third line, "多余", gets none.
    std::vector<Subtitle> lines(3);
    lines[0] = {0, U7Time(0), U7Time(1500), "你好"};
    // 25 × 3600 × 1000 ms is 25 hours, and the table must say 25:00:00 and not begin again at
    // 01:00:00. The four lines of text are there to make the row grow.
    lines[1] = {1, U7Time(25 * 3600 * 1000), U7Time(25 * 3600 * 1000 + 1000), "第一行\n第二行\n第三行\n第四行"};
    lines[2] = {2, U7Time(5000), U7Time(6000), "多余"};
    dialog.SetSubtitleData(lines, {"Hello", "Lines"});
    dialog.show();
    auto* table = dialog.findChild<QTableWidget*>();
    ASSERT_EQ(table->rowCount(), 2);
    // Column 0 holds the times, column 1 the source text and column 2 the translation.
    EXPECT_EQ(table->item(0, 0)->text(), "00:00:00,000 - 00:00:01,500");
    EXPECT_EQ(table->item(1, 0)->text(), "25:00:00,000 - 25:00:01,000");
    EXPECT_FALSE(table->item(0, 0)->flags() & Qt::ItemIsEditable);
    // The four lines show whole; no row is lower than the default.
    ASSERT_TRUE(WaitUntil([&] { return table->rowHeight(1) > table->rowHeight(0); }));
    EXPECT_GE(table->rowHeight(0), 52);
    auto* editor = qobject_cast<QTextEdit*>(table->cellWidget(1, 1));
    // The height of the document is a fraction, so it is cut to whole pixels before it is
    // compared.
    EXPECT_GE(table->rowHeight(1), static_cast<int>(editor->document()->size().height()));

    qobject_cast<QTextEdit*>(table->cellWidget(0, 2))->setPlainText("Hi");
    // Filled beforehand to see that the dialog replaces what the caller's list holds instead of
    // adding to it.
    QList<QString> sources{"stale"};
    QList<QString> translations;
    dialog.GetSubtitleData(sources, translations);
    // The source text comes back with its line breaks, and the line without a translation is not
    // among the results.
    EXPECT_EQ(sources, (QList<QString>{"你好", "第一行\n第二行\n第三行\n第四行"}));
    EXPECT_EQ(translations, (QList<QString>{"Hi", "Lines"}));

    // exec() does not return until the dialog is closed, so the press is queued first and runs
    // inside its event loop.
    QTimer::singleShot(0, &dialog, [&dialog] { test::Press(&dialog, "取消"); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    QTimer::singleShot(0, &dialog, [&dialog] { test::Press(&dialog, "保存修改"); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}

// Opens the script page with a prompt filled in. The service is declared before the editor and so
// outlives it.
class ScriptPage : public testing::Test {
protected:
    void SetUp() override
    {
        editor.LogIn(service.SignIn());
        page = editor.window.switchPage(PageType::AI, PageSubType::AI_Script);
        ASSERT_TRUE(qobject_cast<PageAiScriptSubWidget*>(page));
        page->findChild<QTextEdit*>("mTextEdit")->setPlainText("夏日饮品");
    }
    // The wait gets past the half second in which a further press is ignored, so that the tests
    // can press again and again.
    void Press()
    {
        QTest::qWait(510);
        test::Press(page, "开始生成");
    }
    // Texts of the answer and of the reasoning as the user sees them: the prompt's own field is
    // left out, and so is a view that is folded away. isVisibleTo asks about visibility within the
    // page and does not need the page to be on the screen.
    QStringList Blocks() const
    {
        QStringList shown;
        for (const QTextEdit* view : page->findChildren<QTextEdit*>()) {
            if (view->objectName() != "mTextEdit" && view->isVisibleTo(page))
                shown << view->toPlainText().trimmed();
        }
        return shown;
    }

    CloudService service;
    AppEditor editor;
    QWidget* page = nullptr;
};

TEST_F(ScriptPage, TheReasoningFoldsAwayOnceTheAnswerComesAndTheTitlesListEachWithItsIntroduction)
{
    Press();
    // Equal to the answer alone, so the reasoning is already hidden when the answer is complete.
    ASSERT_TRUE(WaitUntil([&] { return Blocks() == QStringList{"关于夏日饮品"}; })) << Blocks().join('|').toStdString();
    EXPECT_EQ(page->findChild<QLabel*>("reasoningLabel")->text(), "已思考");
    EXPECT_EQ(service.Requests("/v1/script_generation").value(0).Json()["prompt"].toString(), "夏日饮品");

    page->findChild<QPushButton*>("mTitleBtn")->click();
    Press();
    // Takes the titles by how they begin, which leaves out the introductions and other labels of
    // the same blocks.
    const auto titles = [&] {
        QStringList shown;
        for (const CopyTextWidget* block : page->findChildren<CopyTextWidget*>()) {
            for (const QLabel* label : block->findChildren<QLabel*>()) {
                if (label->text().startsWith("夏日饮品"))
                    shown << label->text();
            }
        }
        return shown;
    };
    ASSERT_TRUE(WaitUntil([&] {
        return titles() == QStringList{"夏日饮品1", "夏日饮品2"};
    })) << titles().join('|').toStdString();
}

TEST_F(ScriptPage, TheRequestCarriesThePromptAsCompactJson)
{
    Press();
    ASSERT_TRUE(WaitUntil([&] { return service.Requests("/v1/script_generation").size() == 1; }));
    // Compared as bytes, so a blank after the colon or escaped characters in the prompt would fail
    // here.
    EXPECT_EQ(service.Requests("/v1/script_generation")[0].body, R"({"prompt":"夏日饮品"})");
}

// A stream that is cut after its reasoning, refused, never reached or silent leaves the blocks with what they had and
// ends with a failure in place of the waiting answer: nothing goes on saying that it thinks.
TEST_F(ScriptPage, AStreamCutOrUnreachableKeepsWhatTheBlocksHad)
{
    const QString failed = "请求失败，请检查网络后重试";
    // Each entry arranges its own trouble just before the press and lists the blocks that must be
    // left afterwards.
    const struct {
        const char* name;
        std::function<void()> trouble;
        /// The blocks on show, the first of which ends with its text.
        QStringList shown;
    } cases[] = {
        {"cut after the reasoning",
         [&] {
             // The reasoning arrives whole and the connection ends within the answer, so the first
             // text stays and the failure takes the place of the answer.
             service.Script("/v1/script_generation",
                            {.body = "data: {\"stage\": \"reasoning\", \"content\": \"想一想\"}\n\n"
                                     "data: {\"stage\": \"answer\", \"content\": \"an answer that never arrives whole, "
                                     "as the service closes the stream half way through it\"}\n\n",
                             .cut = true});
         },
         {"想一想", failed}},
        {"refused", [&] { service.Script("/v1/script_generation", {.status = 500}); }, {failed}},
        {"silent",
         [&] {
             // The service takes the request and says nothing. The limit for silence is lowered on
             // the stream the page already has, so that the case ends after a second.
             service.Script("/v1/script_generation", {.hang = true});
             page->findChild<TextEventStream*>()->silenceLimitMs = 1000;
         },
         {"服务没有及时响应，请稍后重试"}},
        {"unreachable", [] { qputenv("U7_TEXT_BASE", CloudService::ClosedUrl().toUtf8()); }, {failed}},
    };
    // The order matters: the unreachable case changes the address in the environment, so a case
    // placed after it would no longer reach the service.
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        each.trouble();
        const auto asked = service.Requests("/v1/script_generation").size();
        // Made anew for each case, so the one closing line waited for below belongs to this run.
        const test::LogCapture log;
        Press();
        ASSERT_TRUE(WaitUntil([&] { return log.Lines().filter("SSE 连接已关闭").size() == 1; }));
        // Gives a second ending or a late piece of text the time to change the blocks.
        RunEventsFor(std::chrono::milliseconds(200));
        QStringList blocks = Blocks();
        ASSERT_EQ(blocks.size(), each.shown.size()) << blocks.join('|').toStdString();
        // Takes the first block off, which the check of the size has shown to exist, so that only
        // the rest is compared below. Its end is enough, as other text may stand before it.
        EXPECT_TRUE(blocks.takeFirst().endsWith(each.shown.first())) << Blocks().join('|').toStdString();
        EXPECT_EQ(blocks, each.shown.mid(1));
        EXPECT_EQ(page->findChild<QLabel*>("reasoningLabel")->text(), "已思考");
        // At most one more request: none reaches the service in the unreachable case, and a
        // failure is not followed by a second try.
        EXPECT_LE(service.Requests("/v1/script_generation").size(), asked + 1);
    }
}

// 2000 events of one short sentence, an ordinary long answer, come in one go: the window goes on answering while the
// answer shows, and all of it shows.
TEST_F(ScriptPage, ALongAnswerShowsWholeWithoutHoldingTheWindow)
{
    // One server-sent event: a data line with the JSON on it, ended by an empty line.
    const auto event = [](const QString& stage, const QString& content) {
        return "data: " +
               QJsonDocument(QJsonObject{{"stage", stage}, {"content", content}}).toJson(QJsonDocument::Compact) +
               "\n\n";
    };
    QByteArray body = event("reasoning", "先想一想。");
    QString answer;
    for (int i = 0; i < 2000; ++i) {
        // A paragraph ends after sentences 19, 39 and so on, which makes 100 paragraphs of 20
        // sentences.
        const QString sentence = QString("第%1句是一个简短的句子。").arg(i) + (i % 20 == 19 ? "\n\n" : "");
        body += event("answer", sentence);
        answer += sentence;
    }
    service.Script("/v1/script_generation", {.body = body});
    // The expected text goes through Markdown as well, so that both sides have lost the same marks
    // and breaks.
    QTextDocument whole;
    whole.setMarkdown(answer);
    // Line breaks are taken out on both sides, since they depend on how the answer is divided into
    // blocks.
    const QString expected = whole.toPlainText().remove(u'\n');
    const test::Heartbeat heartbeat;
    Press();
    // A long paragraph may be shown in several blocks.
    ASSERT_TRUE(WaitUntil([&] { return Blocks().join(QString()).remove(u'\n') == expected; }, std::chrono::seconds(60)))
        << Blocks().join('|').size();
    // The whole answer may take up to a minute, but the window must not be held for a quarter of a
    // second at a stretch.
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(250));
    EXPECT_EQ(page->findChild<QLabel*>("reasoningLabel")->text(), "已思考");
}

// A reply longer than any answer is dropped by the editor: the page says so rather than waiting for good.
TEST_F(ScriptPage, AReplyTooLongToBeAnAnswerSaysSo)
{
    // Declared first so that it is still sending while the page reads from it.
    const test::StreamServer endless;
    // Keeps the scheme, host and port and drops the path, because the variable holds a base to
    // which a path is added.
    qputenv("U7_TEXT_BASE", QUrl(endless.Url()).adjusted(QUrl::RemovePath).toString().toUtf8());
    Press();
    ASSERT_TRUE(
        WaitUntil([&] { return Blocks() == QStringList{StreamedMarkdown::TooLongText()}; }, std::chrono::seconds(60)))
        << Blocks().join('|').toStdString();
}

// A failure shown in place of the answer ends the thinking: the header no longer says that it goes on.
TEST_F(ScriptPage, AFailureShownInPlaceOfTheAnswerEndsTheThinking)
{
    // Used by the second case only, but it has to live as long as the table whose function refers
    // to it.
    const test::StreamServer endless;
    const struct {
        const char* name;
        std::function<void()> trouble;
        QString shown;
    } cases[] = {
        {"an unknown stage after the reasoning",
         [&] {
             // Good reasoning followed by an event with an empty stage, which the page takes for
             // an error and not for a part of the answer.
             service.Script("/v1/script_generation",
                            {.body = "data: {\"stage\": \"reasoning\", \"content\": \"想一想\"}\n\n"
                                     "data: {\"stage\": \"\", \"content\": \"b\"}\n\n"});
         },
         "出错了..."},
        {"a reply too long to be an answer",
         [&] { qputenv("U7_TEXT_BASE", QUrl(endless.Url()).adjusted(QUrl::RemovePath).toString().toUtf8()); },
         StreamedMarkdown::TooLongText()},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        each.trouble();
        Press();
        // One block exactly: the reasoning is no longer on show, and in the second round nothing
        // is left of the first.
        ASSERT_TRUE(WaitUntil([&] { return Blocks() == QStringList{each.shown}; }, std::chrono::seconds(60)))
            << Blocks().join('|').toStdString();
        RunEventsFor(std::chrono::milliseconds(100));
        const auto labels = page->findChildren<QLabel*>("reasoningLabel");
        // Each round shows one header, so the one of the round before must have been removed and
        // not merely hidden.
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels[0]->text(), "已思考");
    }
}

// A title request that fails in any way replaces the five waiting blocks with one that says so.
TEST_F(ScriptPage, AFailedTitleRequestSaysSoInPlaceOfTheWaitingBlocks)
{
    // The refusal has to come first, as the second round points the environment at an address
    // where nobody listens.
    for (const bool down : {false, true}) {
        if (down)
            qputenv("U7_TEXT_BASE", CloudService::ClosedUrl().toUtf8());
        else
            service.Script("/v1/title_generation", {.status = 500});
        // Set and not clicked, so the second round does not depend on what the first left checked.
        page->findChild<QPushButton*>("mTitleBtn")->setChecked(true);
        Press();
        // One text for each block, with its labels joined by a slash, so that a title and its
        // introduction can be compared together.
        const auto shown = [&] {
            QStringList texts;
            for (const CopyTextWidget* block : page->findChildren<CopyTextWidget*>()) {
                QStringList lines;
                for (const QLabel* label : block->findChildren<QLabel*>())
                    lines << label->text();
                texts << lines.join('/');
            }
            return texts;
        };
        // Read straight after the press, before the event loop can bring the failure: five blocks
        // are waiting at that moment.
        EXPECT_EQ(shown().filter("生成中").size(), 5);
        ASSERT_TRUE(WaitUntil([&] { return shown().filter("生成中").isEmpty(); }, std::chrono::seconds(30))) << down;
        // Five blocks waited and one is left with the message, so the failure is told once and not
        // five times.
        EXPECT_EQ(shown().filter("出错了.../请稍后再试").size(), 1) << shown().join('|').toStdString();
    }
}

TEST_F(ScriptPage, APressWithinHalfASecondOfTheLastIsIgnored)
{
    // Each press comes well within half a second of the one before, even on a busy machine, and the last one more
    // than half a second after the first.
    Press();
    QTest::qWait(300);
    test::Press(page, "开始生成");
    QTest::qWait(300);
    // About 600 ms after the first press but 300 ms after the second. An ignored press therefore
    // starts the half second anew; counted from the first press, this one would have gone through.
    test::Press(page, "开始生成");
    ASSERT_TRUE(WaitUntil([&] { return !Blocks().isEmpty() && !Blocks().contains("生成中，请耐心等候..."); }));
    // A second request could still be on its way when the first answer shows, so it gets time to
    // arrive.
    RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(service.Requests("/v1/script_generation").size(), 1);
}

// Its start and proofreading buttons start nothing, so no tab leads to it.
TEST(SubtitleTranslation, IsOfferedByNoTab)
{
    AppEditor editor;
    EXPECT_EQ(editor.window.switchPage(PageType::AI, PageSubType::AI_SubtitleTranslate), nullptr);
    EXPECT_TRUE(editor.window.findChildren<PageSubtitleTranslateWidget*>().isEmpty());
    // Shows that the null above is about that one page, and that this editor does open others by
    // the same call.
    EXPECT_NE(editor.window.switchPage(PageType::AI, PageSubType::AI_Script), nullptr);
}

/// The subtitle translation page, shown on its own over the editor.
std::unique_ptr<QWidget> SubtitleTranslationPage(AppEditor& editor)
{
    // The page has the window as its parent and is also held by the caller, so the caller must let
    // it go before the editor is destroyed.
    auto page = std::make_unique<PageSubtitleTranslateWidget>(&editor.window);
    // With a parent a widget lies inside it; this flag makes it a window of its own. It is set
    // before show(), since changing the flags hides a widget.
    page->setWindowFlag(Qt::Window);
    page->resize(420, 760);
    page->show();
    return page;
}

TEST(SubtitleTranslation, KeepsTheRegionForTheSameVideoAndForgetsItForAnother)
{
    CloudService service;
    AppEditor editor;
    // Declared after the editor, so the page is destroyed before its parent window is.
    const std::unique_ptr<QWidget> shown = SubtitleTranslationPage(editor);
    QWidget* page = shown.get();
    auto* wizard = page->findChild<PageSubtitleTransSubWidget*>();
    // Waits out the guard against a double click before pressing, like the Press of the fixture
    // above.
    const auto next = [&] {
        QTest::qWait(510);
        test::Press(wizard, "下一步");
    };
    const auto choose = [&](const QString& file) {
        editor.prompts.files = {{file}};
        // The upload area ignores a click that follows another within 300 ms.
        QTest::qWait(350);
        QTest::mouseClick(page->findChild<ClickableWidget*>("uploadArea"), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return editor.prompts.files.isEmpty(); }));
    };
    // The asker below reads this at each call, so changing it later changes what the next question
    // is answered with.
    QRect drawn{10, 20, 100, 30};
    // Stands in for drawing a box on the video and answers at once, so no window is opened for it.
    EraseBoxPrompt::SetAsker([&drawn](QWidget*, const QString&, std::int64_t, const EraseBoxPrompt::Texts& texts) {
        EXPECT_EQ(texts.title, "选择识别区域");
        return EraseBoxPrompt::Answer{EraseBoxPrompt::Answer::Outcome::Chosen, drawn, {320, 180}, 1000};
    });
    // The asker refers to a local of this test and must not be called after it.
    WhenThisTestEnds([] { EraseBoxPrompt::SetAsker({}); });
    auto* region = page->findChild<QPushButton*>("rectSelectBtn");

    next();
    EXPECT_EQ(editor.prompts.texts, QStringList{"请上传视频文件"});
    choose(SpokenVideo());
    page->findChild<QComboBox*>("comboBox_transLang")->setCurrentText("韩文");
    next();
    EXPECT_EQ(page->findChild<QLabel*>("label_trans")->text(), "中文->韩文");
    EXPECT_EQ(region->text(), "框选区域");
    region->click();
    // The words on the button are how the test sees whether a region is kept.
    EXPECT_EQ(region->text(), "已框选");
    EXPECT_GT(page->findChild<QComboBox*>("comboBox_text")->count(), 0);

    // Going back asks for a confirmation, so the answer is arranged before the press.
    const auto back = [&] {
        WhenShown<QDialog>([](QDialog* dialog) { test::Press(dialog, "确定返回"); });
        QTest::qWait(510);
        test::Press(wizard, "上一步");
    };
    back();
    next();
    // The video is unchanged, so going back and on again keeps the region without asking for it
    // anew.
    EXPECT_EQ(region->text(), "已框选");

    back();
    // The tile's bin brings the upload area back.
    page->findChild<QPushButton*>("pushButton_del")->click();
    choose(MakeVideo("other.mp4", {.frames = 30, .sound = "sine=440"}));
    next();
    // The region was drawn on the first video and means nothing on another one, so the button is
    // back at its first words.
    EXPECT_EQ(region->text(), "框选区域");
    // An empty box, though still answered as chosen, must not count as a region.
    drawn = {};
    region->click();
    EXPECT_EQ(region->text(), "框选区域");
}

// The prompt lies over the video's card, whose width the English words overflow on one line.
TEST(TranslationWizards, ThePromptOverTheVideoShowsItsWholeTextInEnglish)
{
    // The two pages are built in different ways but have the same prompt. Each round starts a
    // service and an editor of its own, so nothing is carried over.
    for (const PageSubType wizard : {PageSubType::AI_VideoTranslate, PageSubType::AI_SubtitleTranslate}) {
        CloudService service;
        const CommerceEdition edition;
        AppEditor editor(Language::English);
        editor.LogIn(service.SignIn());
        // Empty for the page that belongs to the editor's window. It is declared after the editor,
        // so a page held here goes first.
        std::unique_ptr<QWidget> shown;
        // The assignment inside the expression keeps the page alive in `shown`, while `page` is a
        // plain pointer in both cases.
        QWidget* page = wizard == PageSubType::AI_SubtitleTranslate ? (shown = SubtitleTranslationPage(editor)).get()
                                                                    : editor.window.switchPage(PageType::AI, wizard);
        auto* area = page->findChild<ClickableWidget*>("uploadArea");
        ASSERT_TRUE(WaitUntil([&] { return area->isVisible(); }));
        editor.prompts.files = {{SpokenVideo()}};
        // Past the 300 ms in which the area takes no second click; the wait of 510 ms further down
        // does the same for the button.
        QTest::qWait(350);
        QTest::mouseClick(area, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return editor.prompts.files.isEmpty(); }));
        QTest::qWait(510);
        test::Press(page, "Next");

        auto* prompt = page->findChild<QLabel*>("promptLabel");
        ASSERT_TRUE(WaitUntil([&] { return prompt->isVisible(); }));
        const QRect room = prompt->contentsRect();
        // Measures the text in the width the label has and with more height than it could need,
        // wrapping only if the label does. A label that does not wrap therefore gives a width
        // larger than its room, and one that wraps too often a height larger than its room.
        const QRect needed = prompt->fontMetrics().boundingRect(
            QRect(room.topLeft(), QSize(room.width(), 1000)),
            static_cast<int>(prompt->alignment()) | (prompt->wordWrap() ? Qt::TextWordWrap : 0), prompt->text());
        EXPECT_LE(needed.width(), room.width()) << qPrintable(prompt->text());
        EXPECT_LE(needed.height(), room.height()) << qPrintable(prompt->text());
        // The label itself must lie within the card as well, since a label grown with its text
        // would pass the two checks above.
        EXPECT_LE(prompt->geometry().right(), prompt->parentWidget()->width());
        // The prompt and the button may have different parents, so both are brought into the
        // page's coordinates before they are compared.
        const auto onPage = [page](const QWidget* widget) {
            return QRect(widget->mapTo(page, QPoint()), widget->size());
        };
        EXPECT_FALSE(onPage(prompt).intersects(onPage(page->findChild<QPushButton*>("calibSubtitleBtn"))));
    }
}

} // namespace
