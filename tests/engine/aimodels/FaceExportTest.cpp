#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "aimodels/U7LocalAi.h"
#include "beauty/U7BeautyRetouchEngine.h"
#include "playback/U7Muxer.h"
#include "support/Draft.h"
#include "support/EngineFaces.h"
#include "support/Media.h"
#include "support/ModelServer.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <cmath>

using namespace std::chrono_literals;

namespace {

using Params = U7FacePrivacyParams;

/// The mean difference of the channels of two pictures inside a rectangle.
double MeanDifference(const QImage& a, const QImage& b, const QRect& area)
{
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
        }
    }
    return sum / (3.0 * area.width() * area.height());
}

class FaceExport : public testing::Test {
protected:
    FaceExport() { draft->InitializeOutput(nullptr); }
    ~FaceExport() override
    {
        U7LocalAi::SetTestLoadDelay({});
        U7FacePrivacyAnalyzer::Instance()->Shutdown();
    }

    /// Every frame of the exported film.
    std::vector<QImage> ExportedFrames(const QString& name)
    {
        const QString film = test::ScratchPath(name);
        U7Muxer muxer(*draft.Cutter(), film, U7ExportSetting{.resolution = ExportResolution::Res480P});
        int progress = 0;
        do
            progress = muxer.StepMux(false);
        while (progress >= 0 && progress < 100);
        EXPECT_EQ(progress, 100);
        return test::DecodeFrames(film, kSize);
    }
    /// The frame at 1 s of the exported film.
    QImage ExportedFrame(const QString& name)
    {
        const auto frames = ExportedFrames(name);
        EXPECT_GT(frames.size(), 30u);
        return frames.size() > 30 ? frames[30] : QImage();
    }
    std::shared_ptr<const U7FacePrivacyAnalysis> AnalysisOf(U7TrackClip* clip)
    {
        draft.Set(clip, {{Params::kEnabled, "1"}});
        EXPECT_TRUE(
            test::WaitUntil([&] { return U7FacePrivacyAnalyzer::Instance()->HasReadyResult(clip->GetIDString()); },
                            std::chrono::minutes(2)));
        return U7FacePrivacyAnalyzer::Instance()->GetResult(clip->GetIDString());
    }

    /// Two seconds of one face that crosses the frame.
    static QString MovingFace()
    {
        return test::MakeFaceVideo("moving.mp4", {{"30+100*t", "40+10*t", "220+60*t"}}, 2, kSize);
    }

    static constexpr QSize kSize{640, 360};
    test::Draft draft;
};

/// Where the face is at a time, in the film's pixels; empty unless the analysis finds one face then.
QRect FaceAt(const U7FacePrivacyAnalysis& analysis, std::int64_t time, QSize size)
{
    const auto boxes = U7FacePrivacyAnalyzer::BoxesAtTime(analysis, time, Params(), false);
    if (boxes.size() != 1)
        return {};
    return {static_cast<int>(std::lround(boxes[0].x * size.width())),
            static_cast<int>(std::lround(boxes[0].y * size.height())),
            static_cast<int>(std::lround(boxes[0].width * size.width())),
            static_cast<int>(std::lround(boxes[0].height * size.height()))};
}

QRect MiddleHalf(const QRect& face)
{
    return face.adjusted(face.width() / 4, face.height() / 4, -face.width() / 4, -face.height() / 4);
}

TEST_F(FaceExport, HidesTheMovingFaceInEachStyleAndLeavesTheRestOfTheFrame)
{
    VELDRA_INSTALL_FACE_MODELS();
    U7TrackClip* clip = draft.Add(MovingFace());
    ASSERT_TRUE(clip);
    const QImage plain = ExportedFrame("plain.mp4");
    plain.save(test::ScratchPath("plain.png"));

    const auto analysis = AnalysisOf(clip);
    ASSERT_TRUE(analysis);
    ASSERT_EQ(analysis->tracks.size(), 1u);
    const QRect face = FaceAt(*analysis, 1000, kSize);
    ASSERT_FALSE(face.isEmpty());
    const QRect inner = MiddleHalf(face);
    // Left of the face's widened region, and below it.
    const QRect apart(0, 0, std::max(8, face.left() - 60), kSize.height());
    const QRect below(face.left(), std::min(kSize.height() - 20, face.bottom() + 60), face.width(), 16);

    for (const auto& [style, name] : {std::pair("0", "blur"), std::pair("1", "mosaic"), std::pair("2", "solid")}) {
        draft.Set(clip, {{Params::kStyle, style}, {Params::kStrength, "100"}});
        const QImage hidden = ExportedFrame(QString("%1.mp4").arg(name));
        hidden.save(test::ScratchPath(QString("%1.png").arg(name)));
        EXPECT_GT(MeanDifference(plain, hidden, inner), 8) << name;
        EXPECT_LT(MeanDifference(plain, hidden, apart), 1.5) << name;
        EXPECT_LT(MeanDifference(plain, hidden, below), 2.5) << name;
        if (QString(name) == "solid")
            EXPECT_LT(qGray(hidden.pixel(inner.center())), 24) << name;
    }
}

/// The middle half of where the face is at a time, in the film's pixels.
QRect InnerFace(const U7FacePrivacyAnalysis& analysis, std::int64_t time, QSize size)
{
    return MiddleHalf(FaceAt(analysis, time, size));
}

// Hiding turned on and a film exported at once, while the face analysis is held back by slowly loading models: the
// film waits for the analysis and hides the faces from its first frame.
TEST_F(FaceExport, AFilmExportedWhileTheFaceAnalysisRunsWaitsForItAndHidesTheFaces)
{
    VELDRA_INSTALL_FACE_MODELS();
    U7TrackClip* clip = draft.Add(MovingFace());
    ASSERT_TRUE(clip);
    const auto plain = ExportedFrames("plain.mp4");
    ASSERT_GT(plain.size(), 30u);

    U7LocalAi::SetTestLoadDelay(10s);
    draft.Set(clip, {{Params::kEnabled, "1"}, {Params::kStyle, "2"}});
    ASSERT_EQ(U7FacePrivacyAnalyzer::Instance()->GetState(clip->GetIDString()), U7FacePrivacyAnalyzeState::Analyzing);
    // The editor exports on a worker; the analysis ends on this thread, whose events go on meanwhile.
    QTimer::singleShot(1s, [] { U7LocalAi::SetTestLoadDelay({}); });
    std::vector<QImage> hidden;
    test::OnWorker([&] { hidden = ExportedFrames("hidden.mp4"); });
    ASSERT_EQ(hidden.size(), plain.size());
    ASSERT_TRUE(test::WaitUntil([&] { return U7FacePrivacyAnalyzer::Instance()->HasReadyResult(clip->GetIDString()); },
                                std::chrono::minutes(2)));
    const auto analysis = U7FacePrivacyAnalyzer::Instance()->GetResult(clip->GetIDString());
    for (const std::size_t frame : {std::size_t{0}, std::size_t{30}}) {
        const QRect inner = InnerFace(*analysis, static_cast<std::int64_t>(frame) * 1000 / 30, kSize);
        ASSERT_FALSE(inner.isEmpty()) << "frame " << frame;
        EXPECT_GT(MeanDifference(plain[frame], hidden[frame], inner), 8) << "frame " << frame << " shows the face";
        EXPECT_LT(qGray(hidden[frame].pixel(inner.center())), 24) << "frame " << frame << " shows the face";
    }
}

// A script exports on the thread whose events end the analysis, and so cannot wait for it: its film fails, naming the
// clip whose faces would show.
TEST_F(FaceExport, AFilmExportedOnTheAnalysisThreadWhileTheFaceAnalysisRunsFailsNamingTheClip)
{
    VELDRA_INSTALL_FACE_MODELS();
    const QString video = MovingFace();
    U7TrackClip* clip = draft.Add(video);
    ASSERT_TRUE(clip);
    U7LocalAi::SetTestLoadDelay(10s);
    draft.Set(clip, {{Params::kEnabled, "1"}});
    ASSERT_EQ(U7FacePrivacyAnalyzer::Instance()->GetState(clip->GetIDString()), U7FacePrivacyAnalyzeState::Analyzing);

    U7Muxer muxer(*draft.Cutter(), test::ScratchPath("hidden.mp4"),
                  U7ExportSetting{.resolution = ExportResolution::Res480P});
    int progress = 0;
    do
        progress = muxer.StepMux(false);
    while (progress >= 0 && progress < U7Muxer::kFinished);
    EXPECT_EQ(progress, U7Muxer::kFailed);
    EXPECT_TRUE(muxer.UncoveredFaces().contains(video)) << muxer.UncoveredFaces().toStdString();
}

/// The mean grey of a square of 9 x 9 pixels around a point.
double MeanGrey(const QImage& image, QPointF at)
{
    double sum = 0;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx)
            sum += qGray(image.pixel(std::lround(at.x()) + dx, std::lround(at.y()) + dy));
    return sum / 81;
}

TEST_F(FaceExport, TheCoverFollowsTheChosenPersonThroughTheFilmAndLeavesTheOther)
{
    VELDRA_INSTALL_FACE_MODELS();
    QString missing;
    const QString video = test::MakeTwoPeopleVideo("two-people.mp4", &missing);
    if (video.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    U7TrackClip* clip = draft.Add(video);
    ASSERT_TRUE(clip);
    const auto plain = ExportedFrames("plain.mp4");

    const auto analysis = AnalysisOf(clip);
    ASSERT_TRUE(analysis);
    ASSERT_EQ(analysis->tracks.size(), 2u);
    // The astronaut starts right of the other person.
    const auto startX = [](const U7FacePrivacyTrack& track) { return track.keys.front().box.x; };
    const int astronaut =
        startX(analysis->tracks[0]) > startX(analysis->tracks[1]) ? analysis->tracks[0].id : analysis->tracks[1].id;
    draft.Set(clip, {{Params::kStyle, "2"}, {Params::kSelected, std::to_string(astronaut)}});
    const auto hidden = ExportedFrames("hidden.mp4");
    ASSERT_EQ(hidden.size(), plain.size());

    // The film has the rate of the export, whatever the source's.
    constexpr double kSeconds = 6;
    const double framesPerSecond = static_cast<double>(hidden.size()) / kSeconds;
    for (const double seconds : {0.6, 1.8, 4.0, 5.2}) {
        const auto frame = static_cast<std::size_t>(std::lround(seconds * framesPerSecond));
        ASSERT_LT(frame, hidden.size());
        hidden[frame].save(test::ScratchPath(QString("hidden-%1.png").arg(seconds)));
        // Where the film put the face, not where the analysis says it is.
        const QPointF face = test::AstronautFaceInTwoPeopleVideo(seconds);
        EXPECT_GT(MeanGrey(plain[frame], face), 60) << seconds << " s";
        EXPECT_LT(MeanGrey(hidden[frame], face), 24) << seconds << " s";
        const QPointF other = test::OtherFaceInTwoPeopleVideo(seconds);
        const QRect otherFace(std::lround(other.x()) - 20, std::lround(other.y()) - 25, 40, 50);
        EXPECT_LT(MeanDifference(plain[frame], hidden[frame], otherFace), 1.5) << seconds << " s";
    }
}

} // namespace

// A script exports a draft again and again on one thread: each film's retouch follows the faces of its own frames
// from its first, not from where the film before left them, and the films are the same.
TEST_F(FaceExport, FilmsExportedOneAfterAnotherOnOneThreadAreRetouchedAlike)
{
    VELDRA_INSTALL_FACE_MODELS();
    const QString landmarker = test::SharedModelAs(U7BeautyRetouchEngine::kLandmarkerFile);
    if (landmarker.isEmpty())
        GTEST_SKIP() << "the real face landmark model is not in the shared models folder beside the source tree";
    test::InstallModel(U7BeautyRetouchEngine::kLandmarkerFile, landmarker);
    test::InstallModel(U7BeautyRetouchEngine::kParserFile, test::MakeStandInModel(U7BeautyRetouchEngine::kParserFile));
    // The face walks across the frame, so that where it was at the end is far from where it starts.
    const QString video = test::MakeFaceVideo("walking.mp4", {{"20+180*t", "40", "220"}}, 2, kSize);
    U7TrackClip* clip = draft.Add(video);
    ASSERT_TRUE(clip);
    draft.Set(clip, {{"beauty_enabled", "1"}, {"beauty_smooth", "90"}, {"beauty_eye_size", "100"}});
    // The first film loads the models, and may take a frame that the monitor retouched meanwhile.
    ExportedFrames("first.mp4");

    const std::vector<QImage> second = ExportedFrames("second.mp4");
    const std::vector<QImage> third = ExportedFrames("third.mp4");
    ASSERT_EQ(second.size(), third.size());
    ASSERT_GT(second.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) {
        int differing = 0;
        for (int y = 0; y < kSize.height(); ++y) {
            for (int x = 0; x < kSize.width(); ++x) {
                const QRgb p = second[i].pixel(x, y), q = third[i].pixel(x, y);
                differing +=
                    std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 6;
            }
        }
        EXPECT_LT(differing, 20) << "frame " << i << " of the third film is retouched otherwise";
    }
}
