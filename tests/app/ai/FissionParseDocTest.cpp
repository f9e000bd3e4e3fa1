/*
 * Runs the analysis tab on media made with ffmpeg and against CloudService, and checks the cards
 * and records that come out. A run goes from keyframes and speech to one chat request for the
 * analysis, and then to one for three schemes and one for a replica. The ParseDoc fixture starts a
 * run, waits for its end and reads labels and records back. Further tests let a run fail at a
 * chosen request, close the tab in the middle, decline the login, or reach the tab through the
 * wizard. Scripted replies are queued before they are needed and used up one per request.
 */
#include "ai/fission/MaterialTabWidget.h"
#include "ai/fission/ParseDocTabWidget.h"
#include "ai/fission/VideoAnalysisTools.h"
#include "ai/fission/VideoFissionWidget.h"
#include "foundation/U7TempFileManager.h"

#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>

using namespace test;

namespace {

constexpr char kChatPath[] = "/aiPrompt/appChatStream/chat/completions";

/// A video of one colour, so that nothing in it counts as a cut; with `tone`, it also has a sound track.
QString PlainVideo(const QString& name, int seconds, bool tone = false)
{
    const QString path = ScratchPath(name);
    QStringList arguments{"-y", "-f", "lavfi", "-i",
                          QString("color=c=0x3366aa:size=160x90:rate=5:duration=%1").arg(seconds)};
    // Without this input the file has no audio stream at all, which is how a test rules out any
    // transcription.
    if (tone)
        arguments << "-f"
                  << "lavfi"
                  << "-i" << QString("sine=440:duration=%1").arg(seconds) << "-c:a"
                  << "aac";
    Ffmpeg(arguments + QStringList{"-c:v", "libx264", "-pix_fmt", "yuv420p", path});
    return path;
}

/// 35 seconds of three shots, cut at 22 and 28 s, with a tone and a subtitle track of these cues.
QString SpokenShots(const QString& name, const QByteArray& subtitles)
{
    const QString path = ScratchPath(name);
    QFile srt(path + ".srt");
    srt.open(QIODevice::WriteOnly);
    srt.write(subtitles);
    srt.close();
    // Inputs 0 to 2 are the shots of 22, 6 and 7 seconds joined by concat, input 3 is the tone and
    // input 4 the srt file. An mp4 file does not take plain srt, so the cues are stored as
    // mov_text.
    Ffmpeg({"-y",
            "-f",
            "lavfi",
            "-i",
            "testsrc=size=160x90:rate=5:duration=22",
            "-f",
            "lavfi",
            "-i",
            "color=c=0xaa3355:size=160x90:rate=5:duration=6",
            "-f",
            "lavfi",
            "-i",
            "smptebars=size=160x90:rate=5:duration=7",
            "-f",
            "lavfi",
            "-i",
            "sine=440:duration=35",
            "-i",
            srt.fileName(),
            "-filter_complex",
            "[0:v][1:v][2:v]concat=n=3:v=1:a=0[v]",
            "-map",
            "[v]",
            "-map",
            "3:a",
            "-map",
            "4",
            "-c:v",
            "libx264",
            "-pix_fmt",
            "yuv420p",
            "-c:a",
            "aac",
            "-c:s",
            "mov_text",
            path});
    return path;
}

FissionGoodsInfo Goods()
{
    FissionGoodsInfo goods;
    goods.imagePaths = {MakePicture("parse/product.png")};
    goods.goodsName = "保温杯";
    goods.targetCustomer = "上班族";
    goods.targetMarket = "国内";
    goods.mainSellingPoint = "保温12小时";
    return goods;
}

/// A chat answer whose content is this JSON.
QJsonObject ChatReply(const QJsonObject& content)
{
    // The model's answer is JSON written as a string inside the JSON of the chat reply, so it is
    // serialised here once by itself.
    const QString text = QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact));
    return {{"choices", QJsonArray{QJsonObject{{"message", QJsonObject{{"role", "assistant"}, {"content", text}}}}}}};
}

// Gives the analysis any number of scenes, whatever the prompt asked for. The scenes carry no
// speech, so speech seen in a record has come from the subtitles or the transcription.
QJsonObject AnalysisWithScenes(int scenes)
{
    QJsonArray storyboards;
    for (int n = 1; n <= scenes; ++n)
        storyboards.append(QJsonObject{
            {"subject", QString("主题%1").arg(n)}, {"scene description", "场景"}, {"photograph method", "手法"}});
    return {{"storyboards", storyboards}, {"analysis detail", QJsonObject{{"scene", "厨房"}}}};
}

// Holds a logged-in session and the tab. Members are built in the order of their declaration, so
// the session has its language before the tab is created, and the tab, built last, is destroyed
// while the session and the service still exist.
class ParseDoc : public testing::Test {
protected:
    explicit ParseDoc(Language language = Language::Chinese) : session(language) {}

    void SetUp() override
    {
        qputenv("U7_CHAT_MODEL", "vision-model-1");
        session.LogIn(token);
        tab.resize(1400, 900);
        tab.show();
    }
    void TearDown() override
    {
        // Lets go of replies still held back by a test before the service is destroyed.
        service.Release();
        qunsetenv("U7_CHAT_MODEL");
        qunsetenv("U7_TEXT_SILENCE_SECONDS");
    }

    /// Of the labels on show: a label laid out a moment ago shows once the events have been seen.
    QStringList Texts(const char* name) const
    {
        QCoreApplication::processEvents();
        QStringList texts;
        for (auto* label : tab.findChildren<QLabel*>(name)) {
            if (!label->isHidden())
                texts << label->text();
        }
        return texts;
    }
    QList<QPushButton*> ChooseButtons() const { return tab.findChildren<QPushButton*>("chooseButton"); }
    /// The record of the card at `index`, as its button hands it on.
    VideoFissionGenerationData Pick(int index) const
    {
        // The click emits the signal before it returns, so the spy holds it right away. The record
        // is copied out by value, as the spy ends with this function.
        QSignalSpy picked(&tab, &ParseDocTabWidget::documentSelected);
        ChooseButtons().at(index)->click();
        return picked.at(0).at(0).value<VideoFissionGenerationData>();
    }
    QList<LoggedRequest> ChatRequests() const { return service.Requests(kChatPath); }
    /// A run whose speech is transcribed goes on once the transcription has come.
    void AnalyzeToItsEnd(const QString& video, const std::pair<quint64, quint64>& range)
    {
        tab.StartAnalyze(video, range, Goods());
        EXPECT_TRUE(WaitUntil([&] { return !tab.isAnalyzing(); }, std::chrono::minutes(1)));
    }

    CloudService service;
    Sandbox sandbox;
    AppSession session;
    const QString token = service.SignIn();
    ParseDocTabWidget tab;
};

std::vector<double> Timestamps(const VideoFissionGenerationData& data)
{
    std::vector<double> times;
    for (const auto& keyframe : data.keyframeInfos)
        times.push_back(keyframe.timestamp);
    return times;
}

} // namespace

TEST_F(ParseDoc, ThreeSchemesGiveFourCardsWithTheReplicaFirst)
{
    const QString video = PlainVideo("parse/plain15.mp4", 15);

    AnalyzeToItsEnd(video, {0, 15000});

    EXPECT_EQ(Texts("durationTag"), QStringList{"0.0 - 15.0s"});
    EXPECT_EQ(Texts("cardName"), (QStringList{"原版复刻", "方案1", "方案2", "方案3"}));
    ASSERT_EQ(ChooseButtons().size(), 4);
    // The first request is the analysis; the two after it ask for the schemes and the replica and
    // share the schema name video_scripts, which is why one loop checks both.
    const auto requests = ChatRequests();
    ASSERT_EQ(requests.size(), 3);
    for (const auto& request : requests)
        EXPECT_EQ(request.headers["access-token"], token);
    const QJsonObject analysis = requests[0].Json();
    EXPECT_EQ(analysis["temperature"].toDouble(), 0.5);
    EXPECT_EQ(analysis["max_tokens"].toInt(), 1500);
    EXPECT_EQ(analysis.value("response_format")["json_schema"]["name"].toString(), "video_analysis");
    for (int i : {1, 2}) {
        EXPECT_EQ(requests[i].Json().value("response_format")["json_schema"]["name"].toString(), "video_scripts");
        EXPECT_FALSE(requests[i].Json().contains("max_tokens"));
    }

    const VideoFissionGenerationData replica = Pick(0);
    // Without a cut the 15 seconds are sampled every 3 seconds, leaving out both ends.
    EXPECT_EQ(Timestamps(replica), (std::vector<double>{3, 6, 9, 12}));
    EXPECT_DOUBLE_EQ(replica.duration, 15);
    ASSERT_FALSE(replica.dupDocument.newDocuments.empty());
    // The scenes of the replica are also found in fissionDocument, with its title left empty,
    // whereas a scheme leaves dupDocument empty. So a filled dupDocument tells the two apart.
    EXPECT_EQ(replica.fissionDocument.newDocuments.size(), replica.dupDocument.newDocuments.size());
    EXPECT_EQ(replica.fissionDocument.newDocuments[0].title, replica.dupDocument.newDocuments[0].title);
    EXPECT_TRUE(replica.fissionDocument.title.isEmpty());
    EXPECT_EQ(replica.newDocDetail.scene, replica.dupDocument.sceneDetail.scene);

    const VideoFissionGenerationData scheme = Pick(1);
    EXPECT_EQ(scheme.fissionDocument.title, "方案1");
    EXPECT_TRUE(scheme.dupDocument.newDocuments.empty());
    ASSERT_EQ(scheme.fissionDocument.docChanges.size(), 2U);
    // The stand-in changes the scene and the style; each change remembers what the reference had.
    EXPECT_EQ(scheme.fissionDocument.docChanges[0].orgDocument, scheme.videoResult.finalResult.scene);
    EXPECT_FALSE(scheme.fissionDocument.docChanges[0].orgDocument.isEmpty());
    // newDocDetail is the reference's detail with the changes laid over it: scene and style are
    // new, while the viewpoint, which no change names, stays that of the analysis.
    EXPECT_EQ(scheme.newDocDetail.scene, "新场景1");
    EXPECT_EQ(scheme.newDocDetail.style, "明快");
    EXPECT_EQ(scheme.newDocDetail.viewpoint, scheme.videoResult.finalResult.viewpoint);
    EXPECT_EQ(Texts("changeTag").mid(0, 2), (QStringList{"场景", "风格"}));
    // Without sound there is nothing said, and the boxes say so.
    EXPECT_EQ(Texts("boxText").last(), "");
}

class ParseDocInEnglish : public ParseDoc {
protected:
    ParseDocInEnglish() : ParseDoc(Language::English) {}
};

// The captions of the storyboard boxes and the aspects' names on the cards are not translated.
TEST_F(ParseDocInEnglish, TheCaptionsOfTheScenesAndOfTheChangesStayAsTheyAre)
{
    AnalyzeToItsEnd(PlainVideo("parse/english.mp4", 15), {0, 15000});
    ASSERT_EQ(ChooseButtons().size(), 4);
    EXPECT_EQ(Texts("boxLabel").mid(0, 3), (QStringList{"场景", "拍摄", "speech"}));
    EXPECT_EQ(Texts("changeTag").mid(0, 2), (QStringList{"场景", "风格"}));
}

TEST_F(ParseDoc, ScenesOfAReferenceWithoutACutShareItsLengthAndNoneIsEmpty)
{
    const QString video = PlainVideo("parse/uncut15.mp4", 15);
    // The answer names three scenes though the video has no cut, so the 15 seconds are divided
    // evenly into three times 5.
    service.Answer(kChatPath, ChatReply(AnalysisWithScenes(3)));

    AnalyzeToItsEnd(video, {0, 15000});

    EXPECT_EQ(Texts("durationTag"), (QStringList{"0.0 - 5.0s", "5.0 - 10.0s", "10.0 - 15.0s"}));
}

TEST_F(ParseDoc, ASpanLaterInTheFileIsTimedAndSpokenFromItsStart)
{
    // A cue before the span, and one in each of its three scenes: 0 to 2, 2 to 8 and 8 to 15 s of the span.
    const QString video = SpokenShots("parse/spoken35.mp4", "1\n00:00:05,000 --> 00:00:06,000\n范围外\n\n"
                                                            "2\n00:00:20,500 --> 00:00:21,500\n第一句\n\n"
                                                            "3\n00:00:24,000 --> 00:00:25,000\n第二句\n\n"
                                                            "4\n00:00:30,000 --> 00:00:31,000\n第三句\n\n");
    // One scene more than the model was told of: the last two share the last scene.
    service.Answer(kChatPath, ChatReply(AnalysisWithScenes(4)));

    AnalyzeToItsEnd(video, {20000, 35000});

    // In file time the cuts are at 22 and 28, in the span at 2 and 8. Three scenes come from the
    // cuts but four from the answer, so the last one, 8 to 15, is halved at 11.5.
    EXPECT_EQ(Texts("durationTag"), (QStringList{"0.0 - 2.0s", "2.0 - 8.0s", "8.0 - 11.5s", "11.5 - 15.0s"}));
    ASSERT_EQ(ChooseButtons().size(), 4);
    const VideoFissionGenerationData replica = Pick(0);
    // Unlike the tags, the keyframe times are still those of the file, so they lie between 20 and
    // 35.
    for (double time : Timestamps(replica)) {
        EXPECT_GE(time, 20);
        EXPECT_LT(time, 35);
    }
    ASSERT_EQ(replica.videoResult.storyboards.size(), 4U);
    EXPECT_EQ(replica.videoResult.storyboards[0].speech, "第一句");
    EXPECT_EQ(replica.videoResult.storyboards[1].speech, "第二句");
    // The fourth cue runs from 30 to 31, which is 10 to 11 in the span and falls before 11.5, so
    // the third scene gets it and the fourth stays silent.
    EXPECT_EQ(replica.videoResult.storyboards[2].speech, "第三句");
    EXPECT_EQ(replica.videoResult.storyboards[3].speech, "");
    const QJsonObject analysis = ChatRequests().first().Json();
    EXPECT_EQ(analysis["max_tokens"].toInt(), 3000);
    // The prompt carries the subtitle text of the whole file, with the cue from before the span,
    // while the scenes above are given the span's cues alone.
    const QString prompt = analysis["messages"][0]["content"][0]["text"].toString();
    EXPECT_TRUE(prompt.contains("有3个分镜")) << prompt.toStdString();
    // The model reads the subtitles as plain lines.
    EXPECT_TRUE(prompt.contains("范围外 第一句 第二句 第三句"));
}

TEST_F(ParseDoc, WithoutSubtitlesTheSpeechOfTheSpanIsTranscribedAndAFailedTranscriptionLeavesItOut)
{
    const QString video = PlainVideo("parse/tone12.mp4", 12, true);

    AnalyzeToItsEnd(video, {2000, 10000});

    const auto submitted = service.Requests("/voiceToSrt/addSrtAsync");
    ASSERT_EQ(submitted.size(), 1);
    EXPECT_EQ(submitted[0].headers["trackindex"], "1");
    EXPECT_EQ(submitted[0].headers["clipindex"], "1");
    // The sound of the span alone goes to the recognition.
    const auto file = std::ranges::find(submitted[0].parts, "file", &FormPart::name);
    ASSERT_NE(file, submitted[0].parts.end());
    EXPECT_NEAR(ProbedSeconds(file->storedPath), 8, 0.2);
    ASSERT_EQ(ChooseButtons().size(), 4);
    // The stand-in hears "你好" and "Hello"; the one scene of the span holds both.
    EXPECT_EQ(Pick(0).videoResult.storyboards.at(0).speech, "你好\nHello");
    EXPECT_TRUE(ChatRequests().first().Json()["messages"][0]["content"][0]["text"].toString().contains("你好"));

    service.Script("/voiceToSrt/addSrtAsync", {.status = 500});
    AnalyzeToItsEnd(video, {2000, 10000});

    ASSERT_EQ(ChooseButtons().size(), 4);
    EXPECT_EQ(Pick(0).videoResult.storyboards.at(0).speech, "");
    // Both runs sent their three requests: a failed transcription costs the speech, but not the
    // cards.
    EXPECT_EQ(ChatRequests().size(), 6);
}

TEST_F(ParseDoc, ASecondRunKeepsTheFirstRunsKeyframesAndAStartDuringARunIsIgnored)
{
    const QString video = PlainVideo("parse/plain35.mp4", 35);
    const QString other = PlainVideo("parse/plain10.mp4", 10);
    AnalyzeToItsEnd(video, {0, 15000});
    const VideoFissionGenerationData first = Pick(0);
    // The bytes are read before the second run, so that a keyframe overwritten in place would show
    // as well as one deleted.
    QMap<QString, QByteArray> kept;
    for (const auto& keyframe : first.keyframeInfos) {
        QFile file(keyframe.keyframePath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        kept[keyframe.keyframePath] = file.readAll();
    }

    service.Script(kChatPath, {.hold = true});
    bool ignored = false;
    // Once the second run waits for its analysis, the user starts another one.
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The first run sent three requests, so the fourth is the analysis of the second run. The
        // timer fires inside the wait of AnalyzeToItsEnd, because the event loop turns there, and
        // it stops itself so that the extra start happens once. Releasing comes after the start;
        // the other way round the run might already be over.
        if (ChatRequests().size() < 4)
            return;
        watch.stop();
        tab.StartAnalyze(other, {0, 10000}, Goods());
        ignored = true;
        service.Release(kChatPath);
    });
    watch.start();
    AnalyzeToItsEnd(video, {20000, 35000});

    EXPECT_TRUE(ignored);
    // Six requests and the path of the first video show that the ignored start did nothing. The
    // keyframes are 3, 6, 9 and 12 seconds after the span's start at 20.
    EXPECT_EQ(ChatRequests().size(), 6);
    const VideoFissionGenerationData second = Pick(0);
    EXPECT_EQ(second.videoPath, video);
    EXPECT_EQ(Timestamps(second), (std::vector<double>{23, 26, 29, 32}));
    for (const auto& keyframe : second.keyframeInfos)
        EXPECT_FALSE(kept.contains(keyframe.keyframePath));
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
        QFile file(it.key());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), it.value());
    }
}

// A way for a run to fail, with what both panels must then say and the number of chat requests
// sent by then, which tells how far the run got.
struct FailureRoad {
    const char* name;
    std::function<void(const CloudService&)> script;
    bool readableVideo;
    QStringList left;  ///< The failure texts of the left panel.
    QStringList right; ///< Of the right panel, its waiting text included.
    int requests;
};

class ParseDocFailure : public ParseDoc, public testing::WithParamInterface<FailureRoad> {};

TEST_P(ParseDocFailure, SaysSoInThePanelAndOffersNoCard)
{
    const QString video = PlainVideo("parse/plain15.mp4", 15);
    const FailureRoad& road = GetParam();
    qputenv("U7_TEXT_SILENCE_SECONDS", "1");
    road.script(service);
    QString path = video;
    // A file of text under a video's name exists but can't be decoded, so the failure comes from
    // reading it and not from an absent path.
    if (!road.readableVideo) {
        path = ScratchPath("parse/not a video.mp4");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("this is text");
    }

    const Heartbeat beat;
    AnalyzeToItsEnd(path, {0, 15000});
    // The window went on at its own pace while the files were read and the model was awaited.
    EXPECT_EQ(beat.NestedBeats(), 0);
    EXPECT_LT(beat.LongestGap(), std::chrono::milliseconds(500));

    EXPECT_FALSE(tab.isAnalyzing());
    EXPECT_TRUE(tab.findChildren<QWidget*>("fissionLoading").isEmpty() ||
                !tab.findChildren<QWidget*>("fissionLoading").first()->isVisible());
    EXPECT_EQ(Texts("failureText"), road.left);
    EXPECT_EQ(Texts("schemeFailure") + Texts("waitingText"), road.right);
    EXPECT_TRUE(ChooseButtons().isEmpty());
    EXPECT_EQ(ChatRequests().size(), road.requests);
}

/// The ffmpeg program of the analysis replaced, first on the search path, by one that writes its process id and then
/// never ends; the real one has made the test's media before.
class EndlessFfmpeg {
public:
    EndlessFfmpeg()
    {
        const QString folder = ScratchPath("parse/endless-tools");
        QDir().mkpath(folder);
        // exec replaces the shell by sleep under the same process id, so the id written to the
        // file is that of the process left running. A line is added for each start, which makes
        // the number of lines the number of runs.
        const QString program =
            WriteFile(folder + "/ffmpeg", "#!/bin/sh\necho $$ >> '" + m_runs.toUtf8() + "'\nexec sleep 600\n");
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The old PATH stays behind the new folder, so other programs are still found, and it is
        // put back when the test ends.
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", folder.toLocal8Bit() + ":" + path);
        // Should the run not stop, it is still ended: at this limit, not at the one of the program.
        VideoFussionUtil::SetProgramLimitMs(4000);
        WhenThisTestEnds([path] {
            qputenv("PATH", path);
            VideoFussionUtil::SetProgramLimitMs(0);
        });
    }

    /// The process ids of the runs so far.
    QStringList Runs() const { return QString::fromUtf8(ReadFile(m_runs)).split('\n', Qt::SkipEmptyParts); }

private:
    const QString m_runs = ScratchPath("parse/endless-runs");
};

TEST(ParseDocClose, ClosingTheTabDuringItsFfmpegRunEndsTheRunAtOnceAndStartsNoOther)
{
    Sandbox sandbox;
    const QString video = PlainVideo("parse/closed.mp4", 6);
    const FissionGoodsInfo goods = Goods();
    CloudService service;
    AppSession session;
    session.LogIn(service.SignIn());
    const EndlessFfmpeg ffmpeg;
    auto tab = std::make_unique<ParseDocTabWidget>();
    tab->show();
    tab->StartAnalyze(video, {0, 5000}, goods);
    ASSERT_TRUE(WaitUntil([&] { return ffmpeg.Runs().size() == 1; }));
    const QString process = "/proc/" + ffmpeg.Runs().first();
    // Waits for the exec, since until then the id still belongs to the shell and the run is not
    // yet in the state to be tested.
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(process + "/cmdline").startsWith("sleep"); }));

    const Heartbeat heartbeat;
    QElapsedTimer closing;
    closing.start();
    tab.reset();
    // One second is well below the limit of 4 seconds set by EndlessFfmpeg, so reaching that limit
    // can't be what ended the process.
    EXPECT_LT(closing.elapsed(), 1000);
    // Killed, and reaped: not even a zombie is left of it.
    EXPECT_FALSE(QFileInfo::exists(process));
    // Gives a next run the time to start, should closing have let the analysis go on; the number
    // of runs has to stay at 1.
    RunEventsFor(std::chrono::milliseconds(500));
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(1000));
    EXPECT_EQ(ffmpeg.Runs().size(), 1);
}

/// The sound files that the tab's runs have cut out.
QStringList CutOutSound()
{
    QStringList found;
    const QString work = U7TempFileManager::GetInstance().GetTempDir("video_fission_workdir");
    for (QDirIterator files(work, {"*.aac"}, QDir::Files, QDirIterator::Subdirectories); files.hasNext();)
        found << files.next();
    return found;
}

TEST(ParseDocClose, ClosingTheTabWhileItCutsOutTheSpansSoundEndsTheCopyAtOnceAndLeavesNoFile)
{
    Sandbox sandbox;
    // Five minutes of sound without subtitles, whose copy takes seconds.
    const QString video = MakeVideo("parse/long lecture.mkv", {.size = {64, 36},
                                                               .frames = 300,
                                                               .rate = "1",
                                                               .sound = "sine=440:sample_rate=48000",
                                                               .options = {"-c:a", "pcm_s16le"}});
    CloudService service;
    AppSession session;
    session.LogIn(service.SignIn());
    auto tab = std::make_unique<ParseDocTabWidget>();
    tab->show();
    tab->StartAnalyze(video, {0, 300000}, Goods());
    // The file appears once the cutting has begun, so the tab is closed in the middle of that work
    // and before any upload.
    ASSERT_TRUE(WaitUntil([] { return !CutOutSound().isEmpty(); }, std::chrono::seconds(30)));

    QElapsedTimer closing;
    closing.start();
    tab.reset();
    EXPECT_LT(closing.elapsed(), 500);
    EXPECT_TRUE(CutOutSound().isEmpty()) << CutOutSound().join(' ').toStdString();
    EXPECT_TRUE(service.Requests("/voiceToSrt/addSrtAsync").isEmpty());
}

const QStringList kAnalysisFailed{"分析失败，请稍后重试"};
const QStringList kWaiting{"等待视频解析完成后生成方案..."};
const QStringList kSchemesFailed{"方案生成失败，请稍后重试"};

// Each request uses up one scripted reply, in order. With 0 requests the run ends before the chat,
// with 1 the analysis fails and the right panel keeps its waiting text, and with 2 or 3 the
// analysis stands and the right panel reports the failure alone.
INSTANTIATE_TEST_SUITE_P(
    Roads, ParseDocFailure,
    testing::Values(
        FailureRoad{"UnreadableVideo", [](const CloudService&) {}, false, kAnalysisFailed, kWaiting, 0},
        FailureRoad{"EmptyAnalysis", [](const CloudService& service) { service.Answer(kChatPath, ChatReply({})); },
                    true, kAnalysisFailed, kWaiting, 1},
        FailureRoad{"ExpiredLogin", [](const CloudService& service) { service.Script(kChatPath, {.code = 40301}); },
                    true, kAnalysisFailed, kWaiting, 1},
        FailureRoad{"NoReply", [](const CloudService& service) { service.Script(kChatPath, {.hang = true}); }, true,
                    kAnalysisFailed, kWaiting, 1},
        FailureRoad{"NoSchemes",
                    [](const CloudService& service) {
                        // An empty fault lets the analysis get its usual answer, so that the reply
                        // queued next meets the second request.
                        service.Script(kChatPath, {});
                        service.Answer(kChatPath, ChatReply({{"new_video_script", QJsonArray{}}}));
                    },
                    true,
                    {},
                    kSchemesFailed,
                    2},
        FailureRoad{"SchemesRefused",
                    [](const CloudService& service) {
                        service.Script(kChatPath, {});
                        service.Script(kChatPath, {.status = 500});
                    },
                    true,
                    {},
                    kSchemesFailed,
                    2},
        FailureRoad{"ReplicaLost",
                    [](const CloudService& service) {
                        // Two requests pass and the third gets no reply. What did arrive must not
                        // be offered as cards on its own.
                        service.Script(kChatPath, {});
                        service.Script(kChatPath, {});
                        service.Script(kChatPath, {.hang = true});
                    },
                    true,
                    {},
                    kSchemesFailed,
                    3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParseDoc, ASecondRunRemovesTheFailureTextOfTheFirst)
{
    const QString video = PlainVideo("parse/plain15.mp4", 15);
    service.Answer(kChatPath, ChatReply({}));
    AnalyzeToItsEnd(video, {0, 15000});
    ASSERT_EQ(Texts("failureText"), kAnalysisFailed);

    AnalyzeToItsEnd(video, {0, 15000});

    EXPECT_TRUE(Texts("failureText").isEmpty());
    EXPECT_EQ(ChooseButtons().size(), 4);
}

/// No login until one is offered; `login` says what the user does with it.
class ParseDocLoggedOut : public ParseDoc {
protected:
    // Does not call the SetUp of ParseDoc, because that one logs in.
    void SetUp() override
    {
        qputenv("U7_CHAT_MODEL", "vision-model-1");
        tab.resize(1400, 900);
        tab.show();
    }
    void AnswerLogins(bool logIn)
    {
        // Takes the place of the login window. The session is logged in before the dialog is
        // accepted, so a run that goes on at acceptance finds the token. The zero timer closes the
        // dialog after it has been returned to the caller, and it is tied to the dialog, so it
        // does not fire once that is gone.
        Features::Account().login = [this, logIn](QWidget* parent, const QString&) {
            ++offered;
            if (logIn)
                session.LogIn(token);
            auto* dialog = new QDialog(parent);
            QTimer::singleShot(0, dialog, logIn ? &QDialog::accept : &QDialog::reject);
            return dialog;
        };
    }
    int offered = 0;
};

TEST_F(ParseDocLoggedOut, TheAnalysisOffersTheLoginAndGoesOnOnceLoggedIn)
{
    const QString video = PlainVideo("parse/plain15.mp4", 15);
    AnswerLogins(true);

    AnalyzeToItsEnd(video, {0, 15000});

    EXPECT_EQ(offered, 1);
    EXPECT_TRUE(Texts("failureText").isEmpty());
    EXPECT_EQ(ChooseButtons().size(), 4);
}

TEST_F(ParseDocLoggedOut, ADeclinedLoginSaysSoAndSendsNothing)
{
    const QString video = PlainVideo("parse/plain15.mp4", 15);
    AnswerLogins(false);

    AnalyzeToItsEnd(video, {0, 15000});

    EXPECT_EQ(offered, 1);
    EXPECT_EQ(Texts("failureText"), QStringList{"请先登录"});
    EXPECT_TRUE(ChatRequests().isEmpty());
    EXPECT_FALSE(tab.isAnalyzing());
}

// Adds the wizard, which has a parse tab of its own; the tab of ParseDoc stays unused here. What
// is taken over are the model name, the login and the service.
class FissionWizard : public ParseDoc {
protected:
    VideoFissionWidget wizard;

    QPushButton* Step(int index) const { return wizard.findChild<QPushButton*>(QString("step_button_%1").arg(index)); }
    QWidget* Shown() const { return wizard.findChild<QStackedWidget*>()->currentWidget(); }
};

TEST_F(FissionWizard, StepsOpenAsTheUserReachesThemAndStayOpen)
{
    const QString video = PlainVideo("parse/plain15.mp4", 15);
    wizard.resize(1500, 950);
    wizard.show();
    ASSERT_EQ(Shown(), wizard.materialTab());

    Step(1)->click();
    Step(2)->click();
    EXPECT_EQ(Shown(), wizard.materialTab());
    EXPECT_TRUE(Step(0)->property("active").toBool());

    // Emits the start directly, without file prompt, range dialog or product form. The run has to
    // have begun when the emit returns, or the wait below would end at once.
    Q_EMIT wizard.materialTab()->startAnalyzeClicked(video, {0, 15000}, Goods());
    ASSERT_TRUE(WaitUntil([&] { return !wizard.parseDocTab()->isAnalyzing(); }, std::chrono::minutes(1)));
    EXPECT_EQ(Shown(), wizard.parseDocTab());
    EXPECT_TRUE(Step(1)->property("active").toBool());
    EXPECT_FALSE(Step(0)->property("active").toBool());
    EXPECT_EQ(wizard.parseDocTab()->findChildren<QPushButton*>("chooseButton").size(), 4);
    const auto asked = ChatRequests().size();

    Step(0)->click();
    EXPECT_EQ(Shown(), wizard.materialTab());
    Step(1)->click();
    EXPECT_EQ(Shown(), wizard.parseDocTab());
    // The count is the same as before: going back and forth shows the finished cards and starts no
    // new run.
    EXPECT_EQ(ChatRequests().size(), asked);
    Step(2)->click();
    EXPECT_EQ(Shown(), wizard.parseDocTab());
    // The analysis opens the second step alone; as no card has been chosen, the storyboard step
    // stays shut.
    EXPECT_FALSE(wizard.isStepEnabled(VideoFissionWidget::Storyboard));
}
