#include "support/EngineFaces.h"

#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "aimodels/U7ModelStore.h"
#include "faces/U7FacePrivacyEngine.h"
#include "session/U7ProjectManager.h"
#include "support/Draft.h"
#include "support/Media.h"
#include "support/ModelServer.h"
#include "support/PipeSwap.h"
#include "support/Sandbox.h"
#include "support/SignalLog.h"
#include "support/Wait.h"

#include <QFile>

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/stat.h>

namespace {

using State = U7FacePrivacyAnalyzeState;

U7FacePrivacyAnalyzer& Analyzer()
{
    return *U7FacePrivacyAnalyzer::Instance();
}

/// Asks for an analysis of the whole file and waits for its end.
std::shared_ptr<const U7FacePrivacyAnalysis> Analyse(const QString& clipId, const QString& media)
{
    Analyzer().RequestAnalyze(clipId, media, 0, 0, false);
    EXPECT_TRUE(
        test::WaitUntil([&] { return Analyzer().GetState(clipId) != State::Analyzing; }, std::chrono::minutes(2)));
    return Analyzer().GetResult(clipId);
}

float CentreX(const U7FaceBox& box)
{
    return box.x + box.width / 2;
}

constexpr char kNoModelSource[] =
    "未设置模型来源：请用部署设置 U7_MODEL_BASE 指定模型服务器的地址，或存放模型文件的文件夹（file:///…）。";
constexpr char kNoDetector[] = "the real face detector is not in the shared models folder beside the source tree";

class FaceAnalysisJobs : public testing::Test {
protected:
    void TearDown() override { Analyzer().Shutdown(); }

    /// Large enough to pass for a model by its size, but none: the store does not count it installed, and with no model
    /// source set every job fails at once.
    static QString Junk()
    {
        static const QString junk = test::WriteFile(test::ScratchPath("junk.onnx"), QByteArray(1 << 20, 'x'));
        return junk;
    }
    /// The real detector and `embedder`, by default one that cannot be read, so that every job fails; false when the
    /// detector is not there.
    [[nodiscard]] static bool InstallDetector(const QString& embedder = Junk())
    {
        const QString detector = test::SharedModelAs(U7FacePrivacyEngine::kDetectorFile);
        if (detector.isEmpty())
            return false;
        test::InstallModel(U7FacePrivacyEngine::kDetectorFile, detector);
        test::InstallModel(U7FacePrivacyEngine::kEmbedderFile, embedder);
        return true;
    }
};

TEST_F(FaceAnalysisJobs, FollowsAFaceThatMovesAndGrowsAsOneTrack)
{
    VELDRA_INSTALL_FACE_MODELS();
    const QString video = test::MakeFaceVideo("moving.mp4", {{"30+100*t", "40+10*t", "220+60*t"}});
    test::SignalLog log(&Analyzer());

    const auto analysis = Analyse("clip", video);
    ASSERT_TRUE(analysis);
    ASSERT_TRUE(analysis->ok) << analysis->error;
    EXPECT_EQ(Analyzer().GetState("clip"), State::Ready);
    EXPECT_EQ(Analyzer().GetProgress("clip"), 100);
    EXPECT_EQ(analysis->sampleInterval, 120);
    ASSERT_EQ(analysis->tracks.size(), 1u);
    const U7FacePrivacyTrack& track = analysis->tracks[0];
    EXPECT_EQ(track.id, 1);
    EXPECT_EQ(track.thumbnail.size(), 48u * 48 * 4);
    ASSERT_GE(track.keys.size(), 20u);
    const auto& first = track.keys.front();
    const auto& last = track.keys.back();
    EXPECT_LT(first.time, 200);
    EXPECT_GT(last.time, 2700);
    // The photograph's face lies 178 + 47 of its 512 pixels from its left: over 3 s it moves about 300 pixels.
    EXPECT_NEAR(CentreX(first.box) * 640, 30 + 220 * 225.0 / 512, 12);
    EXPECT_NEAR(CentreX(last.box) * 640, 30 + 100 * 2.9 + (220 + 60 * 2.9) * 225.0 / 512, 16);
    EXPECT_GT(last.box.width, first.box.width * 1.5f);

    const auto emissions = log.Take();
    ASSERT_FALSE(emissions.empty());
    EXPECT_EQ(emissions.front(), test::Emitted("analyzeProgress", "clip", 0));
    EXPECT_EQ(emissions.back(), test::Emitted("analyzeFinished", "clip", true));
}

TEST_F(FaceAnalysisJobs, TwoFacesSeenAtOnceGiveTwoTracks)
{
    VELDRA_INSTALL_FACE_MODELS();
    const QString video = test::MakeFaceVideo("two.mp4", {{"10+20*t", "20", "240"}, {"330-20*t", "60", "280"}}, 2);
    const auto analysis = Analyse("clip", video);
    ASSERT_TRUE(analysis && analysis->ok);
    ASSERT_EQ(analysis->tracks.size(), 2u);
    for (const auto& track : analysis->tracks)
        EXPECT_GE(track.keys.size(), 12u) << track.id;
    const float a = CentreX(analysis->tracks[0].keys[0].box);
    const float b = CentreX(analysis->tracks[1].keys[0].box);
    EXPECT_GT(std::abs(a - b), 0.3f);
}

TEST_F(FaceAnalysisJobs, SmallFacesOfAFullHdVideoGiveATrackEach)
{
    VELDRA_INSTALL_FACE_MODELS();
    // Faces of about 47 x 58 pixels, as of four people filmed apart and put together in the quarters of the frame; one
    // lies across the middle of the frame.
    const QString video = test::MakeFaceVideo(
        "quarters.mp4", {{"300", "200", "256"}, {"1180", "200", "256"}, {"300", "740", "256"}, {"1500", "740", "256"}},
        2, {1920, 1080});
    const auto analysis = Analyse("clip", video);
    ASSERT_TRUE(analysis && analysis->ok);
    ASSERT_EQ(analysis->tracks.size(), 4u);
    for (const auto& track : analysis->tracks)
        EXPECT_GE(track.keys.size(), 12u) << track.id;
}

TEST_F(FaceAnalysisJobs, TwoPeopleAreOneTrackEachAlsoWhenOneComesBackTurnedAndInTheShade)
{
    VELDRA_INSTALL_FACE_MODELS();
    QString missing;
    const QString video = test::MakeTwoPeopleVideo("two-people.mp4", &missing);
    if (video.isEmpty())
        GTEST_SKIP() << missing.toStdString();

    const auto analysis = Analyse("clip", video);
    ASSERT_TRUE(analysis);
    ASSERT_TRUE(analysis->ok) << analysis->error;
    ASSERT_EQ(analysis->tracks.size(), 2u);
    // Both are seen from the first sample on; which track is whose is told by where it starts.
    const auto centre = [](const U7FaceBox& box) {
        return QPointF((box.x + box.width / 2) * 640, (box.y + box.height / 2) * 360);
    };
    const bool astronautFirst = centre(analysis->tracks[0].keys.front().box).x() > 200;
    const U7FacePrivacyTrack& astronaut = analysis->tracks[astronautFirst ? 0 : 1];
    const U7FacePrivacyTrack& other = analysis->tracks[astronautFirst ? 1 : 0];
    const struct {
        const char* who;
        const U7FacePrivacyTrack& track;
        QPointF (*where)(double);
    } people[] = {{"the astronaut", astronaut, test::AstronautFaceInTwoPeopleVideo},
                  {"the other person", other, test::OtherFaceInTwoPeopleVideo}};
    for (const auto& [who, track, where] : people) {
        ASSERT_GE(track.keys.size(), 30u) << who;
        EXPECT_LT(track.keys.front().time, 200) << who;
        EXPECT_GT(track.keys.back().time, 5700) << who;
        for (const auto& key : track.keys) {
            const QPointF expected = where(key.time / 1000.0);
            ASSERT_FALSE(expected.isNull()) << who << " is tracked at " << key.time << " ms, while hidden";
            const QPointF found = centre(key.box);
            EXPECT_NEAR(found.x(), expected.x(), 10) << who << " at " << key.time << " ms";
            EXPECT_NEAR(found.y(), expected.y(), 10) << who << " at " << key.time << " ms";
        }
    }
    // The astronaut's one track holds the walk before the gap and the walk after it.
    const auto before = std::ranges::count_if(astronaut.keys, [](const auto& key) { return key.time < 2400; });
    const auto after = std::ranges::count_if(astronaut.keys, [](const auto& key) { return key.time >= 3400; });
    EXPECT_GE(before, 15);
    EXPECT_GE(after, 15);
}

TEST_F(FaceAnalysisJobs, APictureGivesEachFaceOneKeyAtTimeZero)
{
    VELDRA_INSTALL_FACE_MODELS();
    const auto analysis = Analyse("picture", test::Astronaut());
    ASSERT_TRUE(analysis && analysis->ok);
    EXPECT_EQ(analysis->sampleInterval, 0);
    ASSERT_EQ(analysis->tracks.size(), 1u);
    ASSERT_EQ(analysis->tracks[0].keys.size(), 1u);
    EXPECT_EQ(analysis->tracks[0].keys[0].time, 0);
}

TEST_F(FaceAnalysisJobs, FailsWithTheReasonWhenItCannotRun)
{
    if (test::Astronaut().isEmpty() || !InstallDetector())
        GTEST_SKIP() << kNoDetector;
    const QString video = test::MakeFaceVideo("short.mp4", {{"30", "40", "220"}}, 1);
    const QString embedder = test::MakeStandInModel(U7FacePrivacyEngine::kEmbedderFile);
    const struct {
        const char* what;
        QString embedder;
        QString media;
        std::string error;
    } cases[] = {
        // Found no face, not because there was none: that must not pass for a finished analysis.
        {"no embedder", Junk(), video, kNoModelSource},
        {"a file that is no media", embedder, test::WriteFile(test::ScratchPath("notes.mp4"), "notes"), "no_frames"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(InstallDetector(c.embedder));
        const QString clip = c.what;
        const auto analysis = Analyse(clip, c.media);
        ASSERT_TRUE(analysis) << c.what;
        EXPECT_FALSE(analysis->ok) << c.what;
        EXPECT_EQ(Analyzer().GetState(clip), State::Failed) << c.what;
        EXPECT_EQ(analysis->error, c.error) << c.what;
        EXPECT_EQ(Analyzer().GetError(clip).toStdString(), c.error) << c.what;
    }
}

TEST_F(FaceAnalysisJobs, AModelErrorOnTheJobsThreadFailsTheAnalysis)
{
    if (test::Astronaut().isEmpty())
        GTEST_SKIP() << "the photograph is not in the shared models folder beside the source tree";
    // A network that is no detector: the image library throws when the job runs it.
    const QString embedder = test::MakeStandInModel(U7FacePrivacyEngine::kEmbedderFile);
    test::InstallModel(U7FacePrivacyEngine::kDetectorFile, embedder);
    test::InstallModel(U7FacePrivacyEngine::kEmbedderFile, embedder);
    const auto analysis = Analyse("clip", test::Astronaut());
    ASSERT_TRUE(analysis);
    EXPECT_FALSE(analysis->ok);
    EXPECT_FALSE(analysis->error.empty());
    EXPECT_EQ(Analyzer().GetState("clip"), State::Failed);
}

// A draft's media put over by a pipe that nobody writes is no picture and no video: the job tells so at once, rather
// than waiting on the pipe for a writer, where nothing could cancel it.
TEST_F(FaceAnalysisJobs, APipeInPlaceOfTheMediaFailsWithoutWaitingForAWriter)
{
    if (!InstallDetector(test::MakeStandInModel(U7FacePrivacyEngine::kEmbedderFile)))
        GTEST_SKIP() << kNoDetector;
    const QString pipe = test::ScratchPath("silent.mp4");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    std::shared_ptr<const U7FacePrivacyAnalysis> analysis;
    EXPECT_TRUE(test::ReturnsWhileThePipeIsSilent(pipe, [&] { analysis = Analyse("clip", pipe); }));
    ASSERT_TRUE(analysis);
    EXPECT_FALSE(analysis->ok);
    EXPECT_EQ(analysis->error, "no_frames");
    EXPECT_EQ(Analyzer().GetState("clip"), State::Failed);
}

TEST_F(FaceAnalysisJobs, AThreadThatCannotStartFailsTheAnalysis)
{
    if (!InstallDetector(test::MakeStandInModel(U7FacePrivacyEngine::kEmbedderFile)))
        GTEST_SKIP() << kNoDetector;
    const QString picture = test::MakePicture("picture.png");
    test::SignalLog log(&Analyzer());

    // A stack larger than any address space: no thread can be made.
    pthread_attr_t normal;
    ASSERT_EQ(pthread_getattr_default_np(&normal), 0);
    pthread_attr_t huge;
    pthread_attr_init(&huge);
    pthread_attr_setstacksize(&huge, std::size_t{1} << 50);
    ASSERT_EQ(pthread_setattr_default_np(&huge), 0);
    Analyzer().RequestAnalyze("clip", picture, 0, 0, false);
    pthread_setattr_default_np(&normal);
    pthread_attr_destroy(&huge);
    pthread_attr_destroy(&normal);

    EXPECT_EQ(Analyzer().GetState("clip"), State::Failed);
    EXPECT_FALSE(Analyzer().GetError("clip").isEmpty());
    EXPECT_EQ(log.Take(),
              QList({test::Emitted("analyzeProgress", "clip", 0), test::Emitted("analyzeFinished", "clip", false)}));
    // A plain request tries again, and this time the job runs.
    const auto again = Analyse("clip", picture);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->ok) << again->error;
}

TEST_F(FaceAnalysisJobs, RequestsFromEverySideEndInAStateThatTellsTheTruth)
{
    if (!InstallDetector(test::MakeStandInModel(U7FacePrivacyEngine::kEmbedderFile)))
        GTEST_SKIP() << kNoDetector;
    const QString pictures[] = {test::MakePicture("a.png"), test::MakePicture("b.png", {90, 160}, 1)};
    const QString clips[] = {"one", "two", "three", "four"};
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 4; ++i)
            Analyzer().RequestAnalyze(clips[i], pictures[i % 2], 0, 0, round == 1);
        if (round == 1)
            Analyzer().CancelAll();
    }
    ASSERT_TRUE(test::WaitUntil([&] {
        return std::ranges::none_of(clips,
                                    [](const QString& clip) { return Analyzer().GetState(clip) == State::Analyzing; });
    }));
    for (const QString& clip : clips) {
        EXPECT_EQ(Analyzer().GetState(clip), State::Ready) << clip.toStdString();
        EXPECT_EQ(Analyzer().GetError(clip), "") << clip.toStdString();
    }
}

TEST_F(FaceAnalysisJobs, ClosingTheDraftStopsTheAnalysesUnderWay)
{
    const test::ModelServer server;
    // The models never come, so the analysis waits for them.
    server.Script(U7FacePrivacyEngine::kDetectorFile, {.hold = true});
    Analyzer().RequestAnalyze("clip", test::MakePicture("picture.png"), 0, 0, false);
    ASSERT_EQ(Analyzer().GetState("clip"), State::Analyzing);
    U7ProjectManager::Instance().CloseProject();
    EXPECT_EQ(Analyzer().GetState("clip"), State::Idle);
    EXPECT_EQ(Analyzer().GetProgress("clip"), 0);
}

// A script's engine stops with its draft still open: the analyses that it started stop with it, and their threads are
// waited for, rather than read their media on while the decoders and services are gone and the process ends.
TEST_F(FaceAnalysisJobs, StoppingTheEngineStopsTheAnalysesUnderWay)
{
    const test::ModelServer server;
    server.Script(U7FacePrivacyEngine::kDetectorFile, {.hold = true});
    {
        const test::Draft draft;
        Analyzer().RequestAnalyze("clip", test::MakePicture("picture.png"), 0, 0, false);
        ASSERT_EQ(Analyzer().GetState("clip"), State::Analyzing);
    }
    EXPECT_EQ(Analyzer().GetState("clip"), State::Idle);
}

// An analysis stopped while it waited for its models asks for none afterwards: the engine that stopped it may be gone
// by the time the download would start.
TEST_F(FaceAnalysisJobs, AnAnalysisStoppedBeforeItsModelsWereAskedForFetchesNone)
{
    const test::ModelServer server;
    Analyzer().RequestAnalyze("clip", test::MakePicture("picture.png"), 0, 0, false);
    Analyzer().StopJobs();
    test::RunEventsFor(std::chrono::milliseconds(500));
    EXPECT_TRUE(server.Requests(U7FacePrivacyEngine::kDetectorFile).isEmpty());
    EXPECT_EQ(Analyzer().GetState("clip"), State::Idle);
}

} // namespace
