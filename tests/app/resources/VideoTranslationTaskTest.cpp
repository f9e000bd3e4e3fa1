// The two tasks of a video translation through the loopback service: recognising and submitting a video, and making a
// new draft of a finished job.
#include "resources/ai/GenSubtitleTask.h"
#include "resources/ai/NewDraftFromVideoTransTask.h"

#include "clipmodel/U7DraftResourceMgr.h"
#include "clipmodel/U7Track.h"
#include "foundation/BackgroundTaskManager.h"
#include "foundation/DraftWorkHold.h"
#include "foundation/SrtSubtitle.h"
#include "foundation/U7TempFileManager.h"
#include "shell/U7VideoApp.h"
#include "text/U7TextClip.h"

#include "support/AppCloudPages.h"
#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/Draft.h"
#include "support/Media.h"
#include "support/TaskReport.h"
#include "support/Wait.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

using namespace test;

namespace {

// Runs the two tasks of a video translation against a local service whose answers each test can
// script, and compares their signals, reports, requests and files with what is expected. For
// recognition, Start connects a task to a Heard, registers it and may ask for submission at once;
// a test then waits on Heard and reads the requests the service logged. For a new draft, Run or
// RunTask takes the task to its report, after which the tests look at the tracks and the draft's
// folder. Faults that meet the first request have to be scripted before the task starts, and a
// fixture logs in before its test body runs.
constexpr char kSubmit[] = "/mediaProcess/submitVideoTranslate";
// Both tasks ask this path, but they read different shapes: a recognition polls for one
// mediaProcessInfo object, while a new draft takes its job from the mediaProcessInfos array.
constexpr char kInfo[] = "/mediaProcess/getVideoTranslateInfo";
constexpr char kUpdate[] = "/mediaProcess/updateVideoTranslate";
// Asked once for each file to be uploaded, so the number of its requests tells how far the uploads
// have come: five for a whole translation, the first of them the sound that recognition needs.
constexpr char kAnnounce[] = "/file/requestUploadDemoPost";
constexpr char kTranslate[] = "/text/translateList";

/// What one recognition task said, and its report.
struct Heard {
    // Filled by the signals that say ok, in the order they arrive. A value of 100 means that
    // recognition has ended well, which is what the tests with a late submission wait for.
    QList<int> progress;
    // Messages of failed recognition only. A submission that fails shows in the report and adds
    // nothing here.
    QStringList failures;
    // Empty until taskFinished arrives, which makes has_value the condition to wait for.
    std::optional<TaskReport> report;
};

/// Starts a task that translates the video's Chinese into `target`; with `submitAtOnce`, submission is asked for before
/// recognition has ended.
GenSubtitleTask* Start(Heard& heard, QObject& receiver, const QString& video, bool submitAtOnce,
                       const QString& target = "en")
{
    // Both signals are connected before the task is registered, since a signal sent before its
    // connection is made would be lost.
    auto* task = new GenSubtitleTask(video);
    task->SetLanguage("zh", target);
    task->SetParams(true, 9001);
    // With the receiver as context, the connection ends when the receiver does. The lambda holds
    // heard by reference, so heard has to outlive whatever the task may still send.
    QObject::connect(task, &GenSubtitleTask::subtitleGeneration, &receiver,
                     [&heard](bool ok, int progress, const QString& message) {
                         if (ok)
                             heard.progress.append(progress);
                         else
                             heard.failures.append(message);
                     });
    QObject::connect(task, &BackgroundTask::taskFinished, &receiver,
                     [&heard](int code, const QString& message, const QVariant& data) {
                         // Each task may report once. This check runs inside the slot, so a second
                         // report is noticed only while events are still being handled; that is
                         // why some tests run events a little longer after the first one.
                         EXPECT_FALSE(heard.report) << "a second report";
                         heard.report = TaskReport{code, message, data};
                     });
    BackgroundTaskManager::GetInstance()->RegisterTask(task);
    // The call is queued by name and runs from the event loop after Start has returned. The
    // compiler doesn't check the name: if the method were renamed, this would still build and the
    // tests would wait for a report in vain.
    if (submitAtOnce)
        QMetaObject::invokeMethod(task, "doSubmitTask", Qt::QueuedConnection);
    return task;
}

// Gives each recognition test a service of its own and a user who is logged in to it.
class Recognition : public testing::Test {
protected:
    void SetUp() override { session.LogIn(service.SignIn()); }

    // Members are destroyed in reverse order, so the receiver's connections go first and the
    // service outlives the session that is logged in to it.
    CloudService service;
    AppSession session;
    QObject receiver;
};

TEST_F(Recognition, ASubmissionAskedForEarlyIsCarriedOutWithBothSubtitlesTheCoverAndTheVoice)
{
    Heard heard;
    Start(heard, receiver, SpokenVideo(), true);
    ASSERT_TRUE(WaitUntil([&] { return heard.report.has_value(); }, std::chrono::seconds(60)));
    ASSERT_EQ(heard.report->code, 0) << heard.report->message.toStdString();
    EXPECT_TRUE(heard.failures.isEmpty());
    // Only the two ends of the row are fixed, 2, 10, 13 and 85, 100. What lies between depends on
    // how often the job is polled and need only never fall; equal neighbours pass as sorted.
    EXPECT_EQ(heard.progress.mid(0, 3), (QList<int>{2, 10, 13}));
    EXPECT_EQ(heard.progress.mid(heard.progress.size() - 2), (QList<int>{85, 100}));
    EXPECT_TRUE(std::ranges::is_sorted(heard.progress));

    const QJsonObject submitted = service.Requests(kSubmit).value(0).Json();
    EXPECT_EQ(submitted["fromLang"].toString(), "zh");
    EXPECT_EQ(submitted["toLang"].toString(), "en");
    // The sample speaks for two seconds. The 100 ms either way leave room for an encoded sound
    // that is not exactly as long as its source.
    EXPECT_NEAR(submitted["inputAudioDurationMs"].toDouble(), 2000, 100);

    // The sound first, then the video, its cover and the two subtitle files, in that order.
    const auto announced = service.Requests(kAnnounce);
    ASSERT_EQ(announced.size(), 5);
    QList<int> ids;
    QStringList names;
    for (const LoggedRequest& request : announced)
        names.append(request.Json()["fileName"].toString());
    EXPECT_EQ(names, (QStringList{"subtitleAudio.aac", "spoken.mp4", "image.png", "srcSrt.srt", "dstSrt.srt"}));

    const QJsonObject update = service.Requests(kUpdate).value(0).Json();
    EXPECT_EQ(update["needDigitalHuman"].toString(), "1");
    EXPECT_EQ(update["voiceTemplateId"].toInt(), 9001);
    // The report's data is a list of strings with the job's id first.
    EXPECT_EQ(update["mediaProcessId"].toInt(), heard.report->data.toStringList().value(0).toInt());
    // The update names its files by id only. Fetching the uploaded bytes by that id shows that the
    // right file stands in the right field, which the file names above can't show.
    const QString target = QString::fromUtf8(service.Uploaded(update["targetSrtFileId"].toInt()));
    std::vector<Subtitle> lines;
    SrtSubtitle::ParseSrt(target, lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "[en] 你好");
    EXPECT_EQ(lines[1].start.toNormalTime(), 1000);
    // The cover is 200 high, and 356 is the whole number nearest to 16:9 at that height: 200 × 16
    // / 9 = 355.6.
    const QImage cover = QImage::fromData(service.Uploaded(update["inputVideoCoverId"].toInt()));
    EXPECT_EQ(cover.height(), 200);
    EXPECT_EQ(cover.width(), 356);
}

TEST_F(Recognition, TwoTasksAtOnceEachHearTheirOwnJobAndIgnoreAFailureOfAnother)
{
    // A failure that names another job comes first; neither task may take it as its own.
    service.Script(kInfo, {.body = R"({"code":0,"data":{"mediaProcessInfo":{"id":99999,"videoTranslate":)"
                                   R"({"sourceSrt":{"taskStatus":"Error"}}}}})"});
    Heard first;
    Heard second;
    Start(first, receiver, SpokenVideo(), true);
    Start(second, receiver, SpokenVideo(), true);
    ASSERT_TRUE(WaitUntil([&] { return first.report && second.report; }, std::chrono::seconds(60)));
    EXPECT_EQ(first.report->code, 0);
    EXPECT_EQ(second.report->code, 0);
    EXPECT_TRUE(first.failures.isEmpty() && second.failures.isEmpty());
    const QString firstJob = first.report->data.toStringList().value(0);
    const QString secondJob = second.report->data.toStringList().value(0);
    // Had one task taken over the other's job, both reports could carry code 0 and yet name the
    // same id.
    EXPECT_NE(firstJob, secondJob);
    EXPECT_EQ(service.Requests(kUpdate).size(), 2);
}

// Two translations that are submitted while the first one's uploads still wait: each job gets its own subtitles, and
// the work files go with the tasks.
TEST_F(Recognition, EachTaskUploadsItsOwnSubtitlesAndLeavesNoWorkFiles)
{
    Heard first;
    Heard second;
    GenSubtitleTask* english = Start(first, receiver, SpokenVideo(), false);
    // Each recognition runs to its end before the next step, so that from here on only the
    // submissions can overlap.
    ASSERT_TRUE(WaitUntil([&] { return first.progress.contains(100); }, std::chrono::seconds(60)));
    GenSubtitleTask* japanese = Start(second, receiver, SpokenVideo(), false, "ja");
    ASSERT_TRUE(WaitUntil([&] { return second.progress.contains(100); }, std::chrono::seconds(60)));

    // The first task's uploads wait behind an announcement held unanswered while the second one writes its files.
    const qsizetype announced = service.Requests(kAnnounce).size();
    // Keeps the answer back until Release, which stops the English task between writing its
    // subtitles and uploading them.
    service.Script(kAnnounce, {.hold = true});
    QMetaObject::invokeMethod(english, "doSubmitTask", Qt::QueuedConnection);
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kAnnounce).size() > announced; }));
    QMetaObject::invokeMethod(japanese, "doSubmitTask", Qt::QueuedConnection);
    // Gives the Japanese task time to write its own files. If the two shared a path, the English
    // upload would now send the "[ja]" text and the check by job below would show it.
    RunEventsFor(std::chrono::milliseconds(300));
    service.Release();
    ASSERT_TRUE(WaitUntil([&] { return first.report && second.report; }, std::chrono::seconds(60)));
    ASSERT_EQ(first.report->code, 0) << first.report->message.toStdString();
    ASSERT_EQ(second.report->code, 0) << second.report->message.toStdString();

    // The updates may come in either order, so they are matched by job. The key is a string
    // because the reports carry the id as one.
    QMap<QString, QString> targetByJob;
    for (const LoggedRequest& update : service.Requests(kUpdate)) {
        const QJsonObject body = update.Json();
        targetByJob[QString::number(body["mediaProcessId"].toInt())] =
            QString::fromUtf8(service.Uploaded(body["targetSrtFileId"].toInt()));
    }
    EXPECT_TRUE(targetByJob.value(first.report->data.toStringList().value(0)).contains("[en] 你好"));
    EXPECT_TRUE(targetByJob.value(second.report->data.toStringList().value(0)).contains("[ja] 你好"));
    // The folders are waited on, not looked at once, because a task's files may go a little after
    // its report.
    for (const char* purpose : {"gensubtitleaudio", "gensubtitletmpsrt", "gensubtitlesrt"}) {
        const QDir folder(U7TempFileManager::GetInstance().GetTempDir(purpose));
        EXPECT_TRUE(WaitUntil([&] { return folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty(); }))
            << purpose;
    }
}

// The source subtitles of a finished recognition arrive cut: recognition fails, and the early submission ends with one
// report and sends nothing.
TEST_F(Recognition, ACutSubtitleDownloadEndsItWithOneReport)
{
    // The first poll is held so that the job's id can be read from the request and its subtitle
    // download scripted before the task learns that there is something to download.
    service.Script(kInfo, {.hold = true});
    Heard heard;
    Start(heard, receiver, SpokenVideo(), true);
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests(kInfo).isEmpty(); }, std::chrono::seconds(60)));
    const int job = service.Requests(kInfo).first().Json()["mediaProcessId"].toInt();
    ASSERT_GT(job, 0);
    const QString subtitles = QString("/media/%1-subtitle.srt").arg(job);
    // Has to be in place before the poll is released, as the download may follow the answer at
    // once.
    service.Script(subtitles, {.cut = true});
    service.Release(kInfo);

    ASSERT_TRUE(WaitUntil([&] { return heard.report.has_value(); }, std::chrono::seconds(60)));
    EXPECT_EQ(heard.report->code, -1);
    EXPECT_EQ(heard.report->message, "视频生成失败 0");
    // In the page's words, not the downloader's.
    EXPECT_EQ(heard.failures, QStringList{"字幕文件下载失败"});
    EXPECT_FALSE(heard.progress.contains(100));
    // One request shows that the cut download is not tried a second time.
    EXPECT_EQ(service.Requests(subtitles).size(), 1);
    // The two checks below are for requests that must not come, so time has to pass in which they
    // could.
    RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(service.Requests(kTranslate).isEmpty());
    EXPECT_TRUE(service.Requests(kUpdate).isEmpty());
}

struct Failure {
    const char* name;
    // The path that the fault is scripted for; which one it is decides how far the task gets
    // before it fails.
    const char* path;
    Fault fault;
    /// The report once submission is asked for.
    const char* report;
    /// Whether recognition itself fails; otherwise only the submission does.
    bool recognitionFails = true;
};

class RecognitionFailure : public Recognition, public testing::WithParamInterface<Failure> {};

// Asked for early, every failure ends in one report; asked for late, a failed recognition still gives one.
TEST_P(RecognitionFailure, EndsWithOneReportWhicheverComesFirst)
{
    // Both orders run in one test against the same service, and both must end with the same report
    // text.
    for (const bool early : {true, false}) {
        // Lets go of answers that the round before may have left held, so that they can't reach
        // into this one.
        service.Release();
        // The rows with code 40302 may have cost the first round its login, so each round starts
        // with a new one.
        session.LogIn(service.SignIn());
        service.Script(GetParam().path, GetParam().fault);
        Heard heard;
        GenSubtitleTask* task = Start(heard, receiver, SpokenVideo(), early);
        if (!early) {
            // Recognition has ended when it has either failed or reached 100. Waiting for 100
            // alone would run out of time in the rows where recognition fails.
            ASSERT_TRUE(WaitUntil([&] { return !heard.failures.isEmpty() || heard.progress.contains(100); },
                                  std::chrono::seconds(60)));
            QMetaObject::invokeMethod(task, "doSubmitTask", Qt::QueuedConnection);
        }
        ASSERT_TRUE(WaitUntil([&] { return heard.report.has_value(); }, std::chrono::seconds(60))) << early;
        // A refused update reports the service's own code.
        EXPECT_NE(heard.report->code, 0);
        EXPECT_EQ(heard.report->message, GetParam().report);
        EXPECT_EQ(heard.failures.size(), GetParam().recognitionFails ? 1 : 0);
        // What the page shows names no address of the service, as a transport's own text does.
        EXPECT_FALSE((heard.failures + QStringList{heard.report->message}).join('|').contains(service.Url()))
            << qPrintable(heard.failures.join('|')) << " | " << qPrintable(heard.report->message);
        // A second report would come in this time and fail the check made in Start, while this
        // round's heard still exists.
        RunEventsFor(std::chrono::milliseconds(200));
    }
}

// A step can be refused in two ways: by an HTTP status, or by a code of the service's own inside a
// normal answer. The difference can show in the report: a refused update passes on the service's
// msg, while an error page has none and gives the task's own text. The name of a row becomes part
// of the test's name, so it has to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Roads, RecognitionFailure,
    testing::Values(Failure{"AudioUploadRefused", kAnnounce, {.status = 500}, "生成字幕提交失败"},
                    Failure{"JobRefused", kSubmit, {.code = 500}, "生成字幕提交失败"},
                    Failure{"JobAnsweredWithAnErrorPage", kSubmit, {.status = 500}, "生成字幕提交失败"},
                    Failure{"LoginExpiredAtSubmission", kSubmit, {.code = 40302}, "用户登录信息确认失败"},
                    Failure{"PollRefused", kInfo, {.code = 500}, "字幕识别失败"},
                    Failure{"LoginExpiredAtPoll", kInfo, {.code = 40302}, "用户登录信息确认失败"},
                    Failure{"PollNeverAnswered", kInfo, {.hang = true, .times = Fault::kAlways}, "字幕识别失败"},
                    // The recognition ends with no translations, which the submission needs.
                    Failure{"TranslationFailed", kTranslate, {.status = 500}, "资源上传失败 1", false},
                    Failure{"UpdateRefused", kUpdate, {.code = 500, .msg = "任务已关闭"}, "任务已关闭", false},
                    Failure{"UpdateAnsweredWithAnErrorPage", kUpdate, {.status = 500}, "视频翻译提交失败", false},
                    Failure{"LoginExpiredAtUpdate", kUpdate, {.code = 40302}, "用户登录信息确认失败", false}),
    [](const testing::TestParamInfo<Failure>& info) { return info.param.name; });

TEST_F(Recognition, ATranslationOfFewerLinesIsTakenAsItComes)
{
    // One translation for a video with two spoken lines. Recognition accepts it and still reaches
    // 100; it is the submission that can't go on.
    service.Answer(kTranslate, {{"code", 0}, {"data", QJsonObject{{"results", QJsonArray{"only one"}}}}});
    Heard heard;
    GenSubtitleTask* task = Start(heard, receiver, SpokenVideo(), false);
    ASSERT_TRUE(
        WaitUntil([&] { return !heard.failures.isEmpty() || heard.progress.contains(100); }, std::chrono::seconds(60)));
    EXPECT_TRUE(heard.failures.isEmpty()) << heard.failures.join('|').toStdString();
    EXPECT_GT(task->SourceSubtitles().size(), 1u);
    EXPECT_EQ(task->TranslatedTexts(), QList<QString>{"only one"});
    QMetaObject::invokeMethod(task, "doSubmitTask", Qt::QueuedConnection);
    ASSERT_TRUE(WaitUntil([&] { return heard.report.has_value(); }, std::chrono::seconds(60)));
    // The same text as when the translation fails altogether, and it comes before an update is
    // sent.
    EXPECT_EQ(heard.report->message, "资源上传失败 1");
    EXPECT_TRUE(service.Requests(kUpdate).isEmpty());
}

TEST_F(Recognition, AFailedJobEndsThePolling)
{
    // With 0 a job doesn't end after some number of polls but stays open until EndJobs is called.
    service.SetPollsPerJob(0);
    Heard heard;
    Start(heard, receiver, SpokenVideo(), true);
    // The job has to be followed already when it fails, so that the failure is met by a poll and
    // not by the submission.
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests(kInfo).isEmpty(); }));
    service.EndJobs("Error");
    ASSERT_TRUE(WaitUntil([&] { return heard.report.has_value(); }));
    EXPECT_EQ(heard.report->code, -1);
    EXPECT_EQ(heard.failures, QStringList{"字幕识别失败"});
    const auto polls = service.Requests(kInfo).size();
    // The ordinary waits between polls apply here, so the quiet has to be much longer than the 500
    // ms of the test with short waits. A timer left running would raise the count.
    RunEventsFor(std::chrono::milliseconds(3500));
    EXPECT_EQ(service.Requests(kInfo).size(), polls);
}

TEST_F(Recognition, AJobThatNeverEndsIsGivenUpAtTheLimitAndPolledNoMore)
{
    // Made before the task starts and kept to the end of the test, so that all of its polls fall
    // under the short waits.
    const ShortCloudWaits waits;
    service.SetPollsPerJob(0);
    Heard heard;
    Start(heard, receiver, SpokenVideo(), true);
    ASSERT_TRUE(WaitUntil([&] { return heard.report.has_value(); }, std::chrono::seconds(60)));
    EXPECT_EQ(heard.report->code, -1);
    EXPECT_EQ(heard.report->message, "字幕识别失败");
    EXPECT_EQ(heard.failures, QStringList{"服务无响应，请稍后重试"});
    const auto polls = service.Requests(kInfo).size();
    // More than one poll shows that the task gave up after asking repeatedly, not at the first
    // open answer.
    EXPECT_GT(polls, 1);
    RunEventsFor(std::chrono::milliseconds(500));
    EXPECT_EQ(service.Requests(kInfo).size(), polls);
}

TEST_F(Recognition, ALoginLostWhileTheJobIsFollowedIsToldAndTheJobIsFollowedAgainOnceTheUserIsBack)
{
    // The minute keeps the limit from ending the job while the user is logged out and back in.
    const ShortCloudWaits waits(std::chrono::minutes(1));
    service.SetPollsPerJob(0);
    Heard heard;
    Start(heard, receiver, SpokenVideo(), true);
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests(kInfo).isEmpty(); }));
    U7VideoApp::GetU7VideoApp()->Logout();
    ASSERT_TRUE(WaitUntil([&] { return heard.failures.contains("请先登录"); }));
    // Losing the login is told as a failure but doesn't finish the task, so the early submission
    // is still pending.
    EXPECT_FALSE(heard.report);

    const auto polls = service.Requests(kInfo).size();
    session.LogIn(service.SignIn());
    // The count was taken before the new login, so a higher one means that the polling has started
    // again.
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kInfo).size() > polls; }));
    // Only now may the job end; had it ended earlier, the report could have come without a poll
    // after the login.
    service.EndJobs();
    ASSERT_TRUE(WaitUntil([&] { return heard.report.has_value(); }, std::chrono::seconds(60)));
    EXPECT_EQ(heard.report->code, 0) << heard.report->message.toStdString();
    // The message may come more than once while the user is away, but no other failure may stand
    // beside it.
    EXPECT_EQ(heard.failures.count("请先登录"), heard.failures.size());
}

TEST_F(Recognition, AServiceThatIsDownEndsItWithOneReport)
{
    // Set after the fixture has logged in, because the login itself needs the service that
    // answers.
    qputenv("U7_API_BASE", CloudService::ClosedUrl().toUtf8());
    Heard heard;
    Start(heard, receiver, SpokenVideo(), true);
    ASSERT_TRUE(WaitUntil([&] { return heard.report.has_value(); }, std::chrono::seconds(60)));
    EXPECT_EQ(heard.report->code, -1);
    // The same text as for a refused sound upload, since that is the first thing the task asks of
    // the service.
    EXPECT_EQ(heard.report->message, "生成字幕提交失败");
    EXPECT_EQ(heard.failures.size(), 1);
}

TEST_F(Recognition, AVideoWithoutSoundFailsAtOnce)
{
    Heard heard;
    Start(heard, receiver, MakeVideo("silent.mp4", {.frames = 30}), true);
    ASSERT_TRUE(WaitUntil([&] { return heard.report.has_value(); }));
    EXPECT_EQ(heard.report->code, -1);
    EXPECT_EQ(heard.failures, QStringList{"无法提取视频的音频"});
    // The task fails while taking the sound from the video, before there is a file to announce.
    EXPECT_TRUE(service.Requests(kAnnounce).isEmpty());
}

// A finished job, as the service reports it, with two voice lines that overlap in time. The sample video by default.
QJsonObject FinishedJob(const CloudService& service, int id, const QString& subtitles, QString video = {})
{
    // A default argument can't use another parameter, so an empty string stands for the sample and
    // is replaced here.
    if (video.isEmpty())
        video = service.SampleUrl("video.mp4");
    const auto preview = [](const QString& url) { return QJsonObject{{"previewUrl", url}}; };
    // Both relations point at the same address, so two downloads want the same file name. The
    // tests rely on this to see that each voice gets a file of its own.
    const QJsonObject voice{{"voiceGenerate", QJsonObject{{"resultVoice", preview(service.SampleUrl("sound.mp3"))}}}};
    const QJsonObject translation{
        {"inputVideoMedia", preview(video)},
        {"targetSrt", QJsonObject{{"resultSrt", preview(subtitles)}}},
        {"voiceGenerateRelations", QJsonArray{voice, voice}},
    };
    const QJsonObject job{{"id", id}, {"processStatus", "Complete"}, {"videoTranslate", translation}};
    return {{"code", 0}, {"data", QJsonObject{{"mediaProcessInfos", QJsonArray{job}}}}};
}

// Gives each test a logged-in user, an empty draft and a service to fetch the finished job from.
class NewDraft : public testing::Test {
protected:
    void SetUp() override { session.LogIn(service.SignIn()); }

    // Runs a task for the given job to its report and returns that. The task's progress at that
    // moment goes into seen; the connection is direct because a queued call might find the task
    // gone.
    TaskReport Run(int id = 7)
    {
        auto* task = new NewDraftFromVideoTransTask(QString::number(id));
        QObject receiver;
        // At the report, while the task is still there.
        QObject::connect(
            task, &BackgroundTask::taskFinished, &receiver, [&] { seen.append(task->progress); }, Qt::DirectConnection);
        return RunTask(task);
    }

    CloudService service;
    AppDraft session;
    // One entry for each report, so its length also tells whether a task reported twice.
    QList<int> seen;
};

TEST_F(NewDraft, PlacesTheVoicesTheMutedVideoAndTheSubtitles)
{
    service.Answer(kInfo, FinishedJob(service, 7, service.SampleUrl("subtitle.srt")));
    const TaskReport report = Run();
    ASSERT_EQ(report.code, 0) << report.message.toStdString();
    EXPECT_EQ(report.data.toInt(), 7);
    // The report comes at 99, and once.
    EXPECT_EQ(seen, QList<int>{99});

    U7Cutter* cutter = Draft::Cutter();
    // Two tracks for the voices, one for the video and one for the texts. The voices come first,
    // so the video is on track 2.
    ASSERT_EQ(cutter->GetTrackCount(), 4);
    // The second line starts while the first voice still speaks, so it takes a track of its own.
    EXPECT_EQ(cutter->GetClip(0, 0)->GetTrackPos().toNormalTime(), 0);
    EXPECT_EQ(cutter->GetClip(1, 0)->GetTrackPos().toNormalTime(), 1000);
    // The two voices have one address but must not share a file in the draft's folder.
    EXPECT_NE(cutter->GetClip(0, 0)->GetFilepath(), cutter->GetClip(1, 0)->GetFilepath());
    EXPECT_EQ(cutter->GetClip(2, 0)->GetType(), ResourceType::Video);
    EXPECT_FALSE(cutter->GetTrack(2)->GetEnableAudio());
    QStringList texts;
    for (int track = 0; track < cutter->GetTrackCount(); ++track) {
        for (U7TrackClip* clip : cutter->GetTrack(track)->GetClips()) {
            // The cast gives null for voices and video, so the texts are found whichever track
            // they are on.
            if (auto* text = dynamic_cast<U7TextClip*>(clip))
                texts.append(text->Style().GetText());
        }
    }
    EXPECT_EQ(texts, (QStringList{"你好", "Hello"}));
}

TEST_F(NewDraft, IsBuiltOnlyOnceTheWorkerThatReadsTheDraftHasEnded)
{
    service.Answer(kInfo, FinishedJob(service, 7, service.SampleUrl("subtitle.srt")));
    // Held in an optional so that the timer below can end the hold by resetting it while RunTask
    // is still waiting.
    std::optional<DraftWorkHold> exporting(std::in_place);
    // Becomes null when the task is deleted, so the timer can look at it at any moment without
    // reading a task that is gone.
    const QPointer task = new NewDraftFromVideoTransTask("7");
    QTimer look;
    look.callOnTimeout([&] {
        if (task && task->progress < 90)
            return;
        // Stopped first, or each further tick of 5 ms would start another delayed look.
        look.stop();
        // The task has all it needs and its edit is queued; the draft stays as the worker reads it.
        QTimer::singleShot(std::chrono::milliseconds(300), &look, [&] {
            EXPECT_EQ(Draft::Cutter()->GetTrackCount(), 0);
            exporting.reset();
        });
    });
    // The timer has to run before RunTask, which doesn't return until the report; the look and the
    // release both happen inside that wait.
    look.start(5);
    const TaskReport report = RunTask(task);
    // The hold is reset only by the timer, so an empty optional proves that the report came after
    // it.
    ASSERT_FALSE(exporting) << "the task reported while the draft was held";
    ASSERT_EQ(report.code, 0) << report.message.toStdString();
    EXPECT_EQ(Draft::Cutter()->GetTrackCount(), 4);
}

TEST_F(NewDraft, ASubtitleThatOverlapsTheOneBeforeKeepsItsTimesOnATextTrackOfItsOwn)
{
    // At 30 frames a second, 150 frames last five seconds, which reaches the end of the third
    // subtitle at 5000 ms.
    const QString video = service.ServeFile("/five-seconds.mp4", MakeVideo("five-seconds.mp4", {.frames = 150}));
    // The second line starts at 2000 while the first runs to 3000, so they overlap by 1000 ms. The
    // third starts at 4500, exactly where the second ends and after the first is over.
    const QString subtitles = service.Serve("/overlapping.srt", "1\n00:00:00,500 --> 00:00:03,000\n一\n\n"
                                                                "2\n00:00:02,000 --> 00:00:04,500\n二\n\n"
                                                                "3\n00:00:04,500 --> 00:00:05,000\n三\n\n");
    service.Answer(kInfo, FinishedJob(service, 7, subtitles, video));
    const TaskReport report = Run();
    ASSERT_EQ(report.code, 0) << report.message.toStdString();

    // Where a subtitle ended up: its track, and its start and end in milliseconds.
    struct Line {
        int track;
        std::int64_t start;
        std::int64_t end;
    };
    QMap<QString, Line> lines;
    U7Cutter* cutter = Draft::Cutter();
    for (int track = 0; track < cutter->GetTrackCount(); ++track) {
        for (U7TrackClip* clip : cutter->GetTrack(track)->GetClips()) {
            if (auto* text = dynamic_cast<U7TextClip*>(clip))
                lines[text->Style().GetText()] = {track, clip->GetTrackPos().toNormalTime(),
                                                  clip->GetEndPos().toNormalTime()};
        }
    }
    // The map sorts its keys by character code, not by time: 一 is U+4E00, 三 is U+4E09 and 二 is
    // U+4E8C. So the third line stands before the second here.
    ASSERT_EQ(lines.keys(), (QStringList{"一", "三", "二"}));
    EXPECT_EQ(std::pair(lines["一"].start, lines["一"].end), std::pair(std::int64_t{500}, std::int64_t{3000}));
    EXPECT_EQ(std::pair(lines["二"].start, lines["二"].end), std::pair(std::int64_t{2000}, std::int64_t{4500}));
    EXPECT_EQ(std::pair(lines["三"].start, lines["三"].end), std::pair(std::int64_t{4500}, std::int64_t{5000}));
    EXPECT_NE(lines["二"].track, lines["一"].track);
    // A line that begins where the last one on the first track ends goes on that track again.
    EXPECT_EQ(lines["三"].track, lines["一"].track);
    // The voices of the first two lines start with them.
    EXPECT_EQ(cutter->GetClip(0, 0)->GetTrackPos().toNormalTime(), 500);
    EXPECT_EQ(cutter->GetClip(1, 0)->GetTrackPos().toNormalTime(), 2000);
}

struct DraftFailure {
    const char* name;
    // A function and not a ready answer, because the answers contain addresses of the service,
    // which exists only once the test runs.
    std::function<void(const CloudService&)> script;
    /// Null for the download queue's own text.
    const char* report;
    /// Whether the video comes cut off.
    bool cut = false;
};

class NewDraftFailure : public NewDraft, public testing::WithParamInterface<DraftFailure> {};

TEST_P(NewDraftFailure, ReportsWhyAndLeavesTheDraftAlone)
{
    // Has to come before Run, since the task asks for the job as soon as it runs.
    GetParam().script(service);
    const TaskReport report = Run();
    EXPECT_EQ(report.code, -1);
    if (GetParam().report)
        EXPECT_EQ(report.message, GetParam().report);
    else
        EXPECT_FALSE(report.message.isEmpty());
    // A failed report names its job too, so that the one who hears it can tell which job it was.
    EXPECT_EQ(report.data.toInt(), 7);
    EXPECT_EQ(Draft::Cutter()->GetTrackCount(), 0);
    // A failed download leaves no part of the video to pass for it in the draft's folder.
    RunEventsFor(std::chrono::milliseconds(500));
    if (GetParam().cut)
        EXPECT_FALSE(
            QFileInfo::exists(QDir(U7DraftResourceMgr::GetInstance().GetDraftResourceDir()).filePath("video.mp4")));
}

INSTANTIATE_TEST_SUITE_P(
    Roads, NewDraftFailure,
    testing::Values(
        DraftFailure{"Refused", [](const CloudService& s) { s.Script(kInfo, {.code = 500, .msg = "服务繁忙"}); },
                     "服务繁忙"},
        DraftFailure{"LoginExpired",
                     [](const CloudService& s) { s.Script(kInfo, {.code = 40302, .msg = "登录已过期"}); },
                     "登录已过期"},
        DraftFailure{"NotFinished",
                     [](const CloudService& s) {
                         // Starts from a finished job and replaces its whole data, so the job left
                         // has a status but no translation to download.
                         QJsonObject reply = FinishedJob(s, 7, s.SampleUrl("subtitle.srt"));
                         reply["data"] =
                             QJsonObject{{"mediaProcessInfos",
                                          QJsonArray{QJsonObject{{"id", 7}, {"processStatus", "InProgress"}}}}};
                         s.Answer(kInfo, reply);
                     },
                     "视频翻译尚未完成"},
        DraftFailure{"EmptySubtitles",
                     [](const CloudService& s) { s.Answer(kInfo, FinishedJob(s, 7, s.Serve("/empty.srt", "\n"))); },
                     "翻译后的字幕为空"},
        DraftFailure{"CutDownload",
                     [](const CloudService& s) {
                         s.Answer(kInfo, FinishedJob(s, 7, s.SampleUrl("subtitle.srt")));
                         // The path under which the service serves the sample that FinishedJob
                         // names, so the job's answer is whole and only the video's download is
                         // cut.
                         s.Script("/media/video.mp4", {.cut = true});
                     },
                     nullptr, true}),
    [](const testing::TestParamInfo<DraftFailure>& info) { return info.param.name; });

// A failed download ends the task, but cancels none of the others: each that arrives whole keeps its file in the new
// draft's folder, the video that comes last as well as the voices.
TEST_F(NewDraft, AFailedSubtitleDownloadKeepsEveryFileThatArrivesWhole)
{
    const QString made = MakeVideo("slow.mp4", {.frames = 30});
    const QString video = service.ServeFile("/slow.mp4", made);
    // The subtitles fail at once while the video takes another 1.5 seconds, so it is still on its
    // way when the task reports. That is the case in which cancelling the rest would lose it.
    service.Script("/slow.mp4", {.delayMs = 1500});
    const QString subtitles = service.Url("/missing.srt");
    service.Script("/missing.srt", {.status = 404});
    service.Answer(kInfo, FinishedJob(service, 7, subtitles, video));
    const TaskReport report = Run();
    EXPECT_EQ(report.code, -1);
    EXPECT_FALSE(report.message.isEmpty());
    EXPECT_EQ(Draft::Cutter()->GetTrackCount(), 0);

    const QDir medias(U7DraftResourceMgr::GetInstance().GetDraftResourceDir());
    // Reads the file anew at each call, as a kept QFileInfo may hold on to an old size. A missing
    // file counts as 0.
    const auto size = [&medias](const QString& name) { return QFileInfo(medias.filePath(name)).size(); };
    // The video may arrive after the report, so it is waited for; only the full size of the source
    // counts as arrived.
    EXPECT_TRUE(WaitUntil([&] { return size("slow.mp4") == QFileInfo(made).size(); }, std::chrono::seconds(10)))
        << medias.entryList(QDir::Files).join(", ").toStdString();
    EXPECT_GT(size("sound.mp3"), 0);
    // The second voice has the same name at the service and is given a number to keep it apart
    // from the first.
    EXPECT_GT(size("sound-2.mp3"), 0);
    EXPECT_FALSE(medias.exists("missing.srt"));
    // Nothing half written stays beside them.
    RunEventsFor(std::chrono::milliseconds(300));
    // Hidden files are listed too, so that a part file can't escape the check by being hidden.
    EXPECT_TRUE(medias.entryList({"*.part"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(NewDraft, AServiceThatIsDownIsReported)
{
    qputenv("U7_API_BASE", CloudService::ClosedUrl().toUtf8());
    const TaskReport report = Run();
    EXPECT_EQ(report.code, -1);
    EXPECT_FALSE(report.message.isEmpty());
    EXPECT_EQ(Draft::Cutter()->GetTrackCount(), 0);
}

TEST_F(NewDraft, WithoutALoginReportsItAtOnce)
{
    U7VideoApp::GetU7VideoApp()->Logout();
    // An id other than Run's usual 7, so that the 12 in the report can only come from this task.
    const TaskReport report = Run(12);
    EXPECT_EQ(report.code, -1);
    EXPECT_EQ(report.message, "用户未登录");
    EXPECT_EQ(report.data.toInt(), 12);
    // The login is checked before the service is asked.
    EXPECT_TRUE(service.Requests(kInfo).isEmpty());
}

} // namespace
