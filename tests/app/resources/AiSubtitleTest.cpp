// The AI subtitle page: the sound of the selected clips goes to the speech recognition of the loopback service, and
// the transcriptions come back as text tracks in one undo step.
#include "clipmodel/CloudMediaManager.h"
#include "clipmodel/U7Track.h"
#include "editing/U7CommandManager.h"
#include "editing/commands/U7AddClipCommand.h"
#include "foundation/U7TempFileManager.h"
#include "kit/CloudJob.h"
#include "resources/ai/PageAISubtitle2.h"
#include "shell/Features.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ProcessButtonWidget.h"
#include "shell/controls/ProgressDialog.h"

#include "support/AppCloudPages.h"
#include "support/AppInput.h"
#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

using namespace test;

namespace {

constexpr char kSubmit[] = "/voiceToSrt/addSrtAsync";
constexpr char kResult[] = "/voiceToSrt/getSrtResult";

class AiSubtitle : public testing::Test {
protected:
    void SetUp() override
    {
        // An expired login offers the login dialog, which the user closes.
        Features::Account().login = [](QWidget* parent, const QString&) {
            auto* dialog = new QDialog(parent);
            QTimer::singleShot(0, dialog, &QDialog::reject);
            return dialog;
        };
        draft.LogIn(service.SignIn());
        page.resize(360, 600);
        ASSERT_TRUE(ShowActive(page));
        // Tracks 0 to 3, with the clips of tracks 1 and 3 selected; the one on track 3 starts later.
        for (int track = 0; track < 4; ++track) {
            U7TrackClip* clip = draft.Add(SpokenVideo(), Frame(track == 3 ? 90 : 0));
            ASSERT_TRUE(clip);
            ASSERT_EQ(clip->GetTrack()->GetIndex(), track);
            clips.push_back(clip);
        }
        ASSERT_TRUE(draft->SelectTrackClip({clips[1], clips[3]}));
        before = Draft::Layout();
    }
    void Press() { QTest::mouseClick(page.findChild<ProcessButtonWidget*>()->MainButton(), Qt::LeftButton); }
    int TextClips() const
    {
        int count = 0;
        for (int index = 0; index < draft->GetTrackCount(); ++index) {
            for (const U7TrackClip* clip : draft->GetTrack(index)->GetClips())
                count += clip->GetType() == ResourceType::Text;
        }
        return count;
    }
    QString Report() const { return draft.prompts.texts.join('|'); }
    /// Starts the heartbeat inside the box's own exec, so that a wait of the page's would beat in a loop below it.
    void BeatInsideTheBox(std::optional<Heartbeat>& heartbeat)
    {
        const int outside = QThread::currentThread()->loopLevel();
        QObject::connect(&boxWatch, &QTimer::timeout, &page, [this, &heartbeat, outside] {
            auto* box = page.findChild<ProgressDialog*>();
            if (!heartbeat && box && box->isVisible() && QThread::currentThread()->loopLevel() == outside + 1)
                heartbeat.emplace();
        });
        boxWatch.start(10);
    }

    CloudService service;
    AppDraft draft;
    PageAISubtitle2 page;
    std::vector<U7TrackClip*> clips;
    std::string before;
    QTimer boxWatch;
};

TEST_F(AiSubtitle, SendsEachSelectedClipOnceAndMakesOneTextTrackForEachAsOneUndoStep)
{
    QList<U7Time> added;
    QObject::connect(draft.Cutter(), &U7Cutter::clipAdded, &page,
                     [&added](U7Track*, U7TrackClip* clip) { added.append(clip->GetTrackPos()); });
    Press();

    const QList<LoggedRequest> submitted = service.Requests(kSubmit);
    ASSERT_EQ(submitted.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(submitted[i].headers["trackindex"], QString::number(i == 0 ? 1 : 3));
        EXPECT_EQ(submitted[i].headers["clipindex"], "0");
        EXPECT_EQ(submitted[i].headers["fromlang"], "auto");
        // "无" sends no target language.
        EXPECT_FALSE(submitted[i].headers.contains("tolang"));
        const auto file = std::ranges::find(submitted[i].parts, "file", &FormPart::name);
        ASSERT_NE(file, submitted[i].parts.end());
        EXPECT_FALSE(file->Bytes().isEmpty());
    }
    EXPECT_EQ(draft->GetTrackCount(), 6);
    EXPECT_EQ(TextClips(), 4);
    // The subtitles of track 3 come first, so that its new track does not move track 1's clip.
    ASSERT_EQ(added.size(), 4);
    EXPECT_GE(added[0], Frame(90));
    EXPECT_LT(added[3], Frame(90));
    EXPECT_TRUE(draft.prompts.texts.isEmpty()) << Report().toStdString();
    EXPECT_FALSE(page.findChild<ProgressDialog*>() && page.findChild<ProgressDialog*>()->isVisible());

    draft.Undo();
    EXPECT_EQ(Draft::Layout(), before);
    EXPECT_EQ(TextClips(), 0);
}

// A clip whose file is still on the service is fetched on the page's worker: the window goes on meanwhile, and the file
// goes out once it has come.
TEST_F(AiSubtitle, ACloudClipsFileComesWhileTheWindowGoesOn)
{
    const U7Material cloud(ResourceType::Audio, service.ServeFile("/files/spoken.mp4", SpokenVideo()), "spoken",
                           ResourceSubType::Network);
    // Placed as it is, as a draft made before its media were copied into drafts holds it.
    U7TrackClip* clip = nullptr;
    const QObject listener;
    QObject::connect(draft.Cutter(), &U7Cutter::clipAdded, &listener,
                     [&clip](U7Track*, U7TrackClip* added) { clip = added; });
    ASSERT_TRUE(U7CommandManager::Instance()->CallCommand(new U7AddClipCommand(draft.Cutter(), &cloud, -1, true, {})));
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->GetFilepath(), cloud.GetOriginalFilePath());
    // The media cache's own copy has come; the page's comes next.
    ASSERT_TRUE(
        WaitUntil([&] { return !CloudMediaManager::GetInstance().GetLocalFile(clip->GetFilepath()).isEmpty(); }));
    ASSERT_TRUE(draft->SelectTrackClip({clip}));
    service.Script("/files/spoken.mp4", {.hold = true});
    QTimer::singleShot(700, [&] { service.Release("/files/spoken.mp4"); });

    const Heartbeat beat;
    Press();
    EXPECT_LT(beat.LongestGap(), std::chrono::milliseconds(300));
    const QList<LoggedRequest> submitted = service.Requests(kSubmit);
    ASSERT_EQ(submitted.size(), 1);
    const auto file = std::ranges::find(submitted[0].parts, "file", &FormPart::name);
    ASSERT_NE(file, submitted[0].parts.end());
    EXPECT_EQ(file->Bytes(), ReadFile(SpokenVideo()));
    EXPECT_TRUE(draft.prompts.texts.isEmpty()) << Report().toStdString();
}

TEST_F(AiSubtitle, APageClosedWhileItWaitsForAResultEndsItsRunAndLeavesTheDraftAndNoFiles)
{
    auto* doomed = new PageAISubtitle2;
    ASSERT_TRUE(ShowActive(*doomed));
    service.Script(kResult, {.delayMs = 1500, .times = Fault::kAlways});
    qsizetype asked = 0;
    QTimer closing;
    QObject::connect(&closing, &QTimer::timeout, [&] {
        if (doomed && service.Requests(kResult).size() > 0) {
            asked = service.Requests(kResult).size();
            delete std::exchange(doomed, nullptr);
        }
    });
    closing.start(20);
    QTest::mouseClick(doomed->findChild<ProcessButtonWidget*>()->MainButton(), Qt::LeftButton);

    EXPECT_FALSE(doomed);
    RunEventsFor(std::chrono::seconds(3));
    EXPECT_EQ(service.Requests(kResult).size(), asked);
    EXPECT_EQ(Draft::Layout(), before);
    EXPECT_TRUE(QDir(U7TempFileManager::GetInstance().GetTempDir("aisubtitle")).isEmpty());
}

TEST_F(AiSubtitle, NothingSelectedOnlySaysSo)
{
    ASSERT_TRUE(draft->SelectTrackClip({}));
    Press();
    EXPECT_EQ(draft.prompts.texts, QStringList{"请选择时间线区域的视频或音频剪辑以提取字幕"});
    EXPECT_TRUE(service.Requests(kSubmit).isEmpty());
    EXPECT_FALSE(page.findChild<ProgressDialog*>());
}

TEST_F(AiSubtitle, KoreanIsNamedAndSentAsTheServiceKnowsIt)
{
    auto* target = page.findChild<QComboBox*>("comboBox_transLang");
    target->setCurrentIndex(4);
    EXPECT_EQ(target->currentText(), "韩文");
    ASSERT_TRUE(draft->SelectTrackClip({clips[1]}));
    Press();
    ASSERT_EQ(service.Requests(kSubmit).size(), 1);
    EXPECT_EQ(service.Requests(kSubmit)[0].headers["tolang"], "kor");
}

TEST_F(AiSubtitle, AnswersToAnotherCallerAreNotTakenForThePagesOwn)
{
    // Someone else's job, on the pair of a clip that is not selected, finishes before the run.
    OnWorker([&] { U7VideoApp::GetU7VideoApp()->AudioToStr(SpokenVideo(), 2, 0, "auto", ""); });
    Press();
    EXPECT_EQ(service.Requests(kSubmit).size(), 3);
    EXPECT_EQ(TextClips(), 4);
    EXPECT_EQ(draft->GetTrackCount(), 6);
}

struct FailureRoad {
    const char* name;
    const char* path;
    Fault fault;
    /// What the final report holds.
    const char* says;
};

class AiSubtitleFailure : public AiSubtitle, public testing::WithParamInterface<FailureRoad> {};

TEST_P(AiSubtitleFailure, EndsTheRunWithOneReportAndLeavesTheTimelineAsItWas)
{
    ASSERT_TRUE(draft->SelectTrackClip({clips[3]}));
    const FailureRoad& road = GetParam();
    service.Script(road.path, road.fault);
    Press();
    // An expired login is also told by the application's own notice.
    const QStringList reports = draft.prompts.texts.filter("失败任务数");
    ASSERT_EQ(reports.size(), 1) << Report().toStdString();
    EXPECT_EQ(reports[0], QString("失败任务数：1\n  轨道号：3 剪辑号：0, 错误信息：") + road.says);
    EXPECT_EQ(Draft::Layout(), before);
    EXPECT_FALSE(page.findChild<ProgressDialog*>() && page.findChild<ProgressDialog*>()->isVisible());

    // The next run is whole again, after a new login where the old one expired.
    draft.prompts.texts.clear();
    draft.LogIn(service.SignIn());
    Press();
    EXPECT_TRUE(draft.prompts.texts.isEmpty()) << Report().toStdString();
    EXPECT_EQ(TextClips(), 2);
}

const QByteArray kRecognitionFailed = R"({"code":0,"msg":"识别失败","data":{"status":"Error"}})";
const QByteArray kFailedWithoutReason = R"({"code":0,"msg":"success","data":{"status":"Error"}})";
const QByteArray kRefusedPoll = R"({"code":500,"msg":"服务繁忙"})";

INSTANTIATE_TEST_SUITE_P(
    Roads, AiSubtitleFailure,
    testing::Values(FailureRoad{"ServerError", kSubmit, {.status = 500}, "语音识别提交失败"},
                    FailureRoad{"NoToken", kSubmit, {.code = 40301}, "语音识别提交失败"},
                    FailureRoad{"UnknownToken", kSubmit, {.code = 40302}, "语音识别提交失败"},
                    FailureRoad{"UploadCut", kSubmit, {.cut = true}, "语音识别提交失败"},
                    FailureRoad{"JobError", kResult, {.body = kRecognitionFailed}, "识别失败"},
                    FailureRoad{"JobErrorWithoutReason", kResult, {.body = kFailedWithoutReason}, "字幕识别失败"},
                    FailureRoad{"PollRefused", kResult, {.body = kRefusedPoll}, "服务繁忙"}),
    [](const testing::TestParamInfo<FailureRoad>& info) { return info.param.name; });

TEST_F(AiSubtitle, AFailedDownloadIsReportedInThePagesWordsAndMakesNoTrack)
{
    ASSERT_TRUE(draft->SelectTrackClip({clips[1]}));
    // A subtitle file larger than any the service writes is cut off rather than held in memory.
    constexpr qsizetype kOverBound = 8 * 1024 * 1024 + 1;
    service.Script("/endless.srt", {.body = "1\n00:00:00,000 --> 00:00:01,000\n" + QByteArray(kOverBound, 'a')});
    // Nothing listens at the first; the second answers 404.
    const QString addresses[] = {CloudService::ClosedUrl() + "/lost.srt", service.Url("/lost.srt"),
                                 service.Url("/endless.srt")};
    for (const QString& address : addresses) {
        SCOPED_TRACE(address.toStdString());
        draft.prompts.texts.clear();
        service.Script(
            kResult, {.body = QString(R"({"code":0,"data":{"status":"Complete","url":"%1"}})").arg(address).toUtf8()});
        Press();
        ASSERT_EQ(draft.prompts.texts.size(), 1);
        EXPECT_EQ(draft.prompts.texts[0], "失败任务数：1\n  轨道号：1 剪辑号：0, 错误信息：字幕文件下载失败");
        EXPECT_EQ(Draft::Layout(), before);
    }
}

TEST_F(AiSubtitle, AClipWhoseSoundCannotBeReadIsNamedInTheReport)
{
    const QString gone = MakeVideo("gone.mp4", {.frames = 60, .sound = "sine=440"});
    U7TrackClip* lost = draft.Add(gone, Frame(0));
    ASSERT_TRUE(lost);
    const int track = lost->GetTrack()->GetIndex();
    ASSERT_TRUE(QFile::remove(gone));
    ASSERT_TRUE(draft->SelectTrackClip({clips[1], lost}));
    Press();
    ASSERT_EQ(draft.prompts.texts.size(), 1) << Report().toStdString();
    EXPECT_EQ(draft.prompts.texts[0],
              QString("失败任务数：1\n  轨道号：%1 剪辑号：0, 错误信息：无法提取剪辑的音频").arg(track));
    // The other clip still gets its subtitles.
    EXPECT_EQ(TextClips(), 2);
}

TEST_F(AiSubtitle, TheSoundOfALongClipIsTakenOutBehindTheBoxWhileTheWindowGoesOnAndTheClipsGoInTurn)
{
    // A minute of sound, whose extraction takes a while.
    const QString lecture =
        MakeVideo("lecture.mp4", {.size = {64, 36}, .frames = 60, .rate = "1", .sound = "sine=440"});
    U7TrackClip* longer = draft.Add(lecture, Frame(0));
    ASSERT_TRUE(longer);
    ASSERT_TRUE(draft->SelectTrackClip({clips[1], longer, clips[3]}));
    QStringList expected;
    for (const U7TrackClip* clip : draft->GetSelectedClips(ResourceType::Video))
        expected << QString::number(clip->GetTrack()->GetIndex());
    std::optional<Heartbeat> heartbeat;
    BeatInsideTheBox(heartbeat);
    Press();
    ASSERT_TRUE(heartbeat);
    EXPECT_EQ(heartbeat->NestedBeats(), 0);
    EXPECT_LT(heartbeat->LongestGap(), std::chrono::milliseconds(500));
    QStringList sent;
    for (const LoggedRequest& request : service.Requests(kSubmit))
        sent << request.headers["trackindex"];
    EXPECT_EQ(sent, expected);
    EXPECT_TRUE(draft.prompts.texts.isEmpty()) << Report().toStdString();
    EXPECT_EQ(TextClips(), 6);
}

TEST_F(AiSubtitle, AJobThatNeverEndsIsReportedAsTimedOutAtItsLimitAskedAtItsPeriod)
{
    // A second for the one job, with a question every 200 ms.
    const ShortCloudWaits waits(std::chrono::seconds(1));
    CloudJobTimes::Set(CloudJobTimes::SubtitlePagePoll, std::chrono::milliseconds(200));
    service.SetPollsPerJob(0);
    ASSERT_TRUE(draft->SelectTrackClip({clips[3]}));
    Press();
    EXPECT_EQ(draft.prompts.texts,
              QStringList{"失败任务数：1\n  轨道号：3 剪辑号：0, 错误信息：字幕生成超时，请重新生成"});
    // At 0, 200, ... 800 ms, and one more where the last period and the limit fall together.
    EXPECT_GE(service.Requests(kResult).size(), 5);
    EXPECT_LE(service.Requests(kResult).size(), 6);
    EXPECT_EQ(Draft::Layout(), before);
}

TEST_F(AiSubtitle, CancellingWhileTheJobRunsMakesNoTextClips)
{
    service.SetPollsPerJob(0);
    QTimer::singleShot(1500, &page, [this] {
        if (auto* box = page.findChild<ProgressDialog*>())
            box->reject();
    });
    Press();
    EXPECT_EQ(Draft::Layout(), before);
    EXPECT_TRUE(draft.prompts.texts.isEmpty()) << Report().toStdString();
}

TEST_F(AiSubtitle, ATranscriptionThatArrivesAfterACancelIsNoPartOfTheNextRun)
{
    ASSERT_TRUE(draft->SelectTrackClip({clips[1]}));
    service.Script(
        kResult,
        {.body =
             QString(R"({"code":0,"data":{"status":"Complete","url":"%1"}})").arg(service.Url("/late.srt")).toUtf8()});
    service.Script("/late.srt", {.body = "1\n00:00:00,000 --> 00:00:01,000\nlate\n", .hold = true});
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, &page, [this] {
        auto* box = page.findChild<ProgressDialog*>();
        if (box && box->isVisible() && !service.Requests("/late.srt").isEmpty())
            box->reject();
    });
    cancel.start(20);
    Press();
    EXPECT_EQ(Draft::Layout(), before);

    // The held transcription is let go while the next run waits for its own.
    cancel.stop();
    QTimer release;
    QObject::connect(&release, &QTimer::timeout, &page, [this, &release] {
        if (service.Requests(kSubmit).size() == 2) {
            service.Release("/late.srt");
            release.stop();
        }
    });
    release.start(20);
    Press();
    EXPECT_TRUE(draft.prompts.texts.isEmpty()) << Report().toStdString();
    EXPECT_EQ(TextClips(), 2);
    EXPECT_EQ(draft->GetTrackCount(), 5);
}

/// Five minutes of sound, whose extraction takes seconds.
QString LongLecture()
{
    return MakeVideo("long lecture.mkv", {.size = {64, 36},
                                          .frames = 300,
                                          .rate = "1",
                                          .sound = "sine=440:sample_rate=48000",
                                          .options = {"-c:a", "pcm_s16le"}});
}

/// The sound files in the page's work folder.
QStringList ExtractedSound()
{
    return QDir(U7TempFileManager::GetInstance().GetTempDir("aisubtitle")).entryList({"*.aac"}, QDir::Files);
}

TEST_F(AiSubtitle, ACancelStopsTheExtractionOfALongClipAndTheNextRunDoesNotWaitForIt)
{
    U7TrackClip* longer = draft.Add(LongLecture(), Frame(0));
    ASSERT_TRUE(longer);
    ASSERT_TRUE(draft->SelectTrackClip({longer}));
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, &page, [this] {
        auto* box = page.findChild<ProgressDialog*>();
        if (box && box->isVisible() && !ExtractedSound().isEmpty())
            box->reject();
    });
    cancel.start(20);
    Press();
    cancel.stop();
    EXPECT_TRUE(service.Requests(kSubmit).isEmpty());

    // The next run's clip goes out after its own extraction, not after the rest of the one cancelled.
    ASSERT_TRUE(draft->SelectTrackClip({clips[1]}));
    QElapsedTimer clock;
    qint64 sentAfterMs = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &page, [&] {
        if (sentAfterMs < 0 && !service.Requests(kSubmit).isEmpty())
            sentAfterMs = clock.elapsed();
    });
    watch.start(10);
    clock.start();
    Press();
    EXPECT_GE(sentAfterMs, 0);
    EXPECT_LT(sentAfterMs, 1500);
    EXPECT_TRUE(draft.prompts.texts.isEmpty()) << Report().toStdString();
    EXPECT_EQ(TextClips(), 2);
}

/// How a page that extracts a long clip's sound is closed.
struct Closing {
    const char* name;
    /// The box is cancelled first, and the page closed once its run has ended.
    bool cancelFirst;
};

class AiSubtitleClosing : public AiSubtitle, public testing::WithParamInterface<Closing> {};

TEST_P(AiSubtitleClosing, APageClosedDuringALongExtractionGoesAtOnceAndLeavesNoFile)
{
    U7TrackClip* longer = draft.Add(LongLecture(), Frame(0));
    ASSERT_TRUE(longer);
    ASSERT_TRUE(draft->SelectTrackClip({longer}));
    const std::string withTheClip = Draft::Layout();
    auto* doomed = new PageAISubtitle2;
    ASSERT_TRUE(ShowActive(*doomed));
    QElapsedTimer clock;
    qint64 closeMs = -1;
    const auto close = [&] {
        clock.start();
        delete std::exchange(doomed, nullptr);
        closeMs = clock.elapsed();
    };
    QTimer during;
    QObject::connect(&during, &QTimer::timeout, [&] {
        auto* box = doomed ? doomed->findChild<ProgressDialog*>() : nullptr;
        if (!box || !box->isVisible() || ExtractedSound().isEmpty())
            return;
        if (GetParam().cancelFirst)
            box->reject();
        else
            close();
    });
    during.start(20);
    QTest::mouseClick(doomed->findChild<ProcessButtonWidget*>()->MainButton(), Qt::LeftButton);
    during.stop();
    if (doomed)
        close();

    EXPECT_GE(closeMs, 0);
    EXPECT_LT(closeMs, 500);
    EXPECT_TRUE(ExtractedSound().isEmpty()) << ExtractedSound().join(' ').toStdString();
    EXPECT_TRUE(service.Requests(kSubmit).isEmpty());
    EXPECT_EQ(Draft::Layout(), withTheClip);
}

INSTANTIATE_TEST_SUITE_P(Ways, AiSubtitleClosing, testing::Values(Closing{"Cancelled", true}, Closing{"AtOnce", false}),
                         [](const testing::TestParamInfo<Closing>& info) { return info.param.name; });

/// A service that takes one kind of the page's requests and never answers them.
struct Silence {
    const char* name;
    const char* path;
    /// What the final report says of the clip once the call has waited out its limit (a submission's), or once the
    /// job has run out of time while its states went unanswered.
    const char* says;
};

class AiSubtitleSilence : public AiSubtitle, public testing::WithParamInterface<Silence> {
protected:
    void SetUp() override
    {
        AiSubtitle::SetUp();
        ASSERT_TRUE(draft->SelectTrackClip({clips[3]}));
        service.Script(GetParam().path, {.hang = true, .times = Fault::kAlways});
    }

    /// The job's budget, short of the service's: the state asked for last is still out when it runs out.
    const ShortCloudWaits waits{std::chrono::seconds(12)};
};

TEST_P(AiSubtitleSilence, KeepsTheWindowAnsweringWhileTheCallWaitsOutItsLimitAndThenReportsTheClip)
{
    std::optional<Heartbeat> heartbeat;
    BeatInsideTheBox(heartbeat);
    QElapsedTimer clock;
    clock.start();
    Press();
    ASSERT_TRUE(heartbeat);
    EXPECT_EQ(heartbeat->NestedBeats(), 0);
    EXPECT_LT(heartbeat->LongestGap(), std::chrono::milliseconds(500));
    EXPECT_GE(clock.elapsed(), 5000);
    EXPECT_EQ(draft.prompts.texts.filter("失败任务数"),
              QStringList{QString("失败任务数：1\n  轨道号：3 剪辑号：0, 错误信息：") + GetParam().says})
        << Report().toStdString();
    EXPECT_EQ(Draft::Layout(), before);
}

TEST_P(AiSubtitleSilence, APageClosedWhileTheCallIsOutGoesAtOnceAndItsRunTakesNothingMore)
{
    auto* doomed = new PageAISubtitle2;
    ASSERT_TRUE(ShowActive(*doomed));
    QElapsedTimer closing;
    QTimer close;
    QObject::connect(&close, &QTimer::timeout, [&] {
        if (doomed && !service.Requests(GetParam().path).isEmpty()) {
            closing.start();
            delete std::exchange(doomed, nullptr);
        }
    });
    close.start(20);
    QTest::mouseClick(doomed->findChild<ProcessButtonWidget*>()->MainButton(), Qt::LeftButton);
    EXPECT_FALSE(doomed);
    EXPECT_LT(closing.elapsed(), 500);
    // The call out ends as a failure, which no one takes.
    const qsizetype asked = service.Requests(kSubmit).size() + service.Requests(kResult).size();
    RunEventsFor(std::chrono::seconds(2));
    EXPECT_EQ(service.Requests(kSubmit).size() + service.Requests(kResult).size(), asked);
    EXPECT_EQ(Draft::Layout(), before);
    EXPECT_TRUE(draft.prompts.texts.isEmpty()) << Report().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Roads, AiSubtitleSilence,
                         testing::Values(Silence{"Submission", kSubmit, "语音识别提交失败"},
                                         Silence{"Result", kResult, "字幕生成超时，请重新生成"}),
                         [](const testing::TestParamInfo<Silence>& info) { return info.param.name; });

} // namespace
