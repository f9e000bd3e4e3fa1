#include "aimodels/U7ModelStore.h"
#include "aimodels/U7ShotSplitAnalyzer.h"
#include "onnx/U7OnnxSession.h"
#include "shots/U7ShotBoundaryDetector.h"
#include "support/Media.h"
#include "support/ModelServer.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using Analyzer = U7ShotSplitAnalyzer;
using Detector = U7ShotBoundaryDetector;
using testing::ElementsAre;

/// Installs the stand-in shot network where the program looks for it first.
void InstallStandInModel()
{
    const QString model = test::MakeStandInModel(Detector::kModelFile);
    // QFile::copy does not overwrite, so a file left at the target makes this fail. A failed
    // ASSERT leaves just this helper; the calling test goes on.
    ASSERT_TRUE(QFile::copy(model, U7ModelStore::ModelPath(Detector::kModelFile)));
    // Asked as the split's thread asks: a look that loads the file never runs on the window's thread.
    ASSERT_TRUE(test::OnWorker([] { return Detector::ModelAvailable(); }));
}

TEST(ShotDetector, ReadsTheCentreFramesAlongTheAxisOf100)
{
    const auto ramp = [](std::size_t count, float scale) {
        std::vector<float> values(count);
        for (std::size_t i = 0; i < count; ++i)
            values[i] = static_cast<float>(i) * scale;
        return values;
    };
    // The centre is frames 25 to 74 of the 100, which hold 0.25 and 0.74 on the 0.01 ramp. With
    // shape [100, 2] the frames lie two values apart, so frame 25 is value 50 and frame 74 is
    // value 148. The 0.02 ramp climbs to 1.98, too high for a probability, and is expected through
    // a sigmoid of 0.5 and 1.48.
    const struct {
        const char* name;
        U7OnnxOutput output;
        float first; ///< What centre[0] and centre[49] are, or the error.
        float last;
        const char* error;
    } cases[] = {
        {"[1, 100, 1]", {"o", U7OnnxType::Float, {1, 100, 1}, ramp(100, 0.01f)}, 0.25f, 0.74f, ""},
        {"[1, 100]", {"o", U7OnnxType::Float, {1, 100}, ramp(100, 0.01f)}, 0.25f, 0.74f, ""},
        {"[100, 2]: index 0 of the last axis",
         {"o", U7OnnxType::Float, {100, 2}, ramp(200, 0.001f)},
         0.05f,
         0.148f,
         ""},
        {"logits",
         {"o", U7OnnxType::Float, {1, 100, 1}, ramp(100, 0.02f)},
         1 / (1 + std::exp(-0.5f)),
         1 / (1 + std::exp(-1.48f)),
         ""},
        {"no axis of 100",
         {"o", U7OnnxType::Float, {1, 50, 1}, ramp(50, 0.01f)},
         0,
         0,
         "shot model output has no 100-frame axis"},
        {"integers", {"o", U7OnnxType::Int64, {1, 100, 1}, ramp(100, 0)}, 0, 0, "shot model output is not float"},
        {"no values", {"o", U7OnnxType::Float, {1, 100, 0}, {}}, 0, 0, "empty shot model output"},
    };
    for (const auto& [name, output, first, last, error] : cases) {
        SCOPED_TRACE(name);
        // -1 is no probability, so a slot that parsing leaves unwritten cannot pass for a result.
        std::vector<float> centre(Detector::kCenterFrames, -1);
        std::string text;
        EXPECT_EQ(Detector::ParseShotOutput(output, centre.data(), &text), *error == 0) << text;
        EXPECT_EQ(text, error);
        if (*error == 0) {
            EXPECT_NEAR(centre.front(), first, 1e-5);
            EXPECT_NEAR(centre.back(), last, 1e-5);
        }
    }
}

TEST(ShotDetector, TakesTheLastOutputNamedForSingleFrames)
{
    const auto outputs = [](std::vector<std::string> names) {
        std::vector<U7OnnxTensorInfo> infos;
        for (std::string& name : names)
            infos.push_back({std::move(name), U7OnnxType::Float, {1, 100, 1}});
        return infos;
    };
    // A name counts when it contains a wanted word, as "the_single_one" does, and the later match
    // wins: "output" before "single" gives 1. With no match, as for "a" and "b", the index falls
    // back to 0.
    EXPECT_EQ(Detector::OutputIndex(outputs({"single_frame_pred", "many_hot"})), 0u);
    EXPECT_EQ(Detector::OutputIndex(outputs({"logits", "output"})), 1u);
    EXPECT_EQ(Detector::OutputIndex(outputs({"output", "single"})), 1u);
    EXPECT_EQ(Detector::OutputIndex(outputs({"a", "b"})), 0u);
    EXPECT_EQ(Detector::OutputIndex(outputs({"outputs", "the_single_one"})), 1u);
}

TEST(ShotDetector, FailsWithoutItsModelOrFrames)
{
    // One detector goes through all the steps, so a failed load must not stick to it: at the end
    // the same object has to load and infer.
    Detector detector;
    std::string error;
    float centre[Detector::kCenterFrames];
    // The model is missing here too, yet the window is what gets reported, so the window is
    // checked first.
    EXPECT_FALSE(detector.InferCenter(nullptr, centre, &error));
    EXPECT_EQ(error, "empty frame window");
    const std::vector<std::uint8_t> window(Detector::kWindowBytes);
    EXPECT_FALSE(detector.InferCenter(window.data(), centre, &error));
    EXPECT_EQ(error, "transnetv2.onnx not found");

    // A damaged file is an error too, and a good one installed later loads. The files are looked at as the split's
    // thread looks at them: loading one never runs on the window's thread.
    test::WriteFile(U7ModelStore::ModelPath(Detector::kModelFile), QByteArray(21 * 1024 * 1024, '\x07'));
    test::OnWorker([&] {
        EXPECT_FALSE(detector.EnsureLoaded(&error));
        EXPECT_THAT(error, testing::Not(testing::IsEmpty()));
    });
    // The damaged file has to go first, or the copy made by the install would fail.
    ASSERT_TRUE(QFile::remove(U7ModelStore::ModelPath(Detector::kModelFile)));
    InstallStandInModel();
    test::OnWorker([&] {
        EXPECT_TRUE(detector.EnsureLoaded(&error)) << error;
        EXPECT_TRUE(detector.InferCenter(window.data(), centre, &error)) << error;
        EXPECT_EQ(centre[0], 0.0f);
    });
}

TEST(ShotChanges, RunsAboveOneHalfMakeCutsThatKeepApartAndInside)
{
    using Change = Analyzer::ShotChange;
    const auto times = [](std::size_t count, std::int64_t step) {
        std::vector<std::int64_t> values(count);
        for (std::size_t i = 0; i < count; ++i)
            values[i] = static_cast<std::int64_t>(i) * step;
        return values;
    };
    const auto at = [](std::size_t count, std::vector<std::pair<std::size_t, float>> peaks) {
        std::vector<float> values(count, 0.1f);
        for (const auto& [index, value] : peaks)
            values[index] = value;
        return values;
    };
    // A run of one frame cuts at the frame after it: frame 12 gives 13 * 40 = 520. In the first
    // case frames 1 and 2 form one run, which cuts at frame 2, 80 ms, and scores its highest
    // value. That cut is far enough from a start at 0 but not from one at 60. Cuts need more room
    // between each other: 240 and 520 are too close, 240 and 1240 are not.
    const struct {
        const char* name;
        std::vector<float> probabilities;
        std::vector<std::int64_t> times;
        std::int64_t start;
        std::int64_t end;
        std::vector<Change> cuts;
    } cases[] = {
        {"one run", {0.1f, 0.9f, 0.95f, 0.2f}, {0, 40, 80, 120}, 0, 400, {{80, 80, 0.95f}}},
        {"the same run too near the start", {0.1f, 0.9f, 0.95f, 0.2f}, {0, 40, 80, 120}, 60, 400, {}},
        {"two close cuts keep the higher, later",
         at(40, {{5, 0.7f}, {12, 0.9f}}),
         times(40, 40),
         0,
         2000,
         {{520, 520, 0.9f}}},
        {"two close cuts keep the higher, earlier",
         at(40, {{5, 0.9f}, {12, 0.7f}}),
         times(40, 40),
         0,
         2000,
         {{240, 240, 0.9f}}},
        {"far apart", at(40, {{5, 0.9f}, {30, 0.6f}}), times(40, 40), 0, 2000, {{240, 240, 0.9f}, {1240, 1240, 0.6f}}},
        {"a run at the last frame has no next frame", at(10, {{9, 0.99f}}), times(10, 40), 0, 2000, {}},
        {"exactly one half is no cut", at(10, {{4, 0.5f}}), times(10, 40), 0, 2000, {}},
    };
    for (const auto& [name, probabilities, frameTimes, start, end, cuts] : cases) {
        SCOPED_TRACE(name);
        const std::vector<Change> found = Analyzer::FindShotChanges(probabilities, frameTimes, start, end, 40);
        // The loop below indexes found by the size of cuts, so a different size has to end the
        // test here.
        ASSERT_EQ(found.size(), cuts.size());
        for (std::size_t i = 0; i < cuts.size(); ++i) {
            EXPECT_EQ(found[i].nextShotStart, cuts[i].nextShotStart);
            EXPECT_EQ(found[i].previousShotEnd, cuts[i].previousShotEnd);
            EXPECT_FLOAT_EQ(found[i].score, cuts[i].score);
        }
    }
}

TEST(ShotSplitAnalysis, FindsTheJoinsOfThreeSources)
{
    const test::ModelServer server;
    server.Serve(Detector::kModelFile, test::MakeStandInModel(Detector::kModelFile));
    bool downloaded = false;
    // Declared after the flag, so it is destroyed first and takes the connection with it. The
    // store is a shared instance and would otherwise keep a lambda that writes to a dead local.
    const QObject context;
    QObject::connect(&U7ShotSplitModelStore::Instance(), &U7ModelStore::ready, &context,
                     [&](bool ok, const QString&) { downloaded = ok; });
    U7ShotSplitModelStore::Instance().EnsureReady();
    ASSERT_TRUE(test::WaitUntil([&] { return downloaded; }));

    // Six seconds: the windows run during the scan and in the flush.
    const QString video = test::MakeThreeShotVideo("shots.mp4");
    std::vector<int> progress;
    // The numbers are a start and a length in milliseconds, not a start and an end: 2500 and 3000
    // below reach to 5500 and so take in the join at 4000.
    const Analyzer::Result whole = Analyzer().Analyze(video, 0, 6000, nullptr, [&](int p) { progress.push_back(p); });
    EXPECT_EQ(whole.errorText, "");
    EXPECT_EQ(whole.frameDurationMs, 33);
    EXPECT_THAT(whole.cutTimes, ElementsAre(2000, 4000));
    // The frames before the joins begin at 1966 and 3966 ms, and last 33.
    EXPECT_THAT(whole.prevShotEndTimes, ElementsAre(1999, 3999));
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 100);

    // A part of the file: only the join inside it; one that starts on a join does not cut there.
    EXPECT_THAT(Analyzer().Analyze(video, 2500, 3000, nullptr, {}).cutTimes, ElementsAre(4000));
    EXPECT_THAT(Analyzer().Analyze(video, 2000, 1500, nullptr, {}).cutTimes, testing::IsEmpty());
    // A range past the end is cut to the file.
    EXPECT_THAT(Analyzer().Analyze(video, 3000, 60000, nullptr, {}).cutTimes, ElementsAre(4000));
}

TEST(ShotSplitAnalysis, FailsOrStopsWithItsOwnTexts)
{
    const QString video = test::MakeThreeShotVideo("shots.mp4", 1);
    // Before any model is installed: these fail before they need one.
    EXPECT_EQ(Analyzer().Analyze(video, 0, 0, nullptr, {}).errorText, "无法读取视频");
    EXPECT_EQ(Analyzer().Analyze({}, 0, 1000, nullptr, {}).errorText, "无法读取视频");
    // A proper path and range get as far as the model, which must not be in the folder yet.
    EXPECT_EQ(Analyzer().Analyze(video, 0, 1000, nullptr, {}).errorText, "transnetv2.onnx not found");

    InstallStandInModel();
    const QString notAVideo = test::WriteFile(test::ScratchPath("notes.mp4"), "not a video");
    // On a thread of its own, as the split runs it: the model it loads is never loaded on the window's thread.
    test::OnWorker([&] {
        EXPECT_EQ(Analyzer().Analyze(notAVideo, 0, 1000, nullptr, {}).errorText, "无法打开视频");
        EXPECT_EQ(Analyzer().Analyze(video, 5000, 1000, nullptr, {}).errorText, "无法读取视频");

        std::atomic<bool> cancel = false;
        // Cancelling from the progress callback stops the run part-way at any machine speed: the
        // first report of 30 or more sets the flag. A stop is no error, so the text stays empty,
        // and cuts found up to then are not handed out.
        const Analyzer::Result stopped = Analyzer().Analyze(video, 0, 3000, &cancel, [&](int percent) {
            if (percent >= 30)
                cancel = true;
        });
        EXPECT_TRUE(stopped.wasCancelled);
        EXPECT_EQ(stopped.errorText, "");
        EXPECT_TRUE(stopped.cutTimes.empty());
    });
}

} // namespace
