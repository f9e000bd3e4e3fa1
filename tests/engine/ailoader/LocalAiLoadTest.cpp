/*
 * Checks that the AI module is loaded on first demand only, and that features explain themselves
 * when it cannot be loaded. The two tests without the module run their body twice: the parent
 * starts a child through ChildTest, and the child, recognised by PlaysChild, runs the features and
 * says one line for each. The parent finds a line by its first word and checks the rest. The first
 * test looks at the libraries of its own process, so nothing may have loaded the module there
 * before it.
 */
#include "PlatformPaths.h"
#include "aimodels/HighResWorker.h"
#include "aimodels/U7BeautyRetouchApply.h"
#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "aimodels/U7LocalAi.h"
#include "aimodels/U7ModelStore.h"
#include "aimodels/U7ShotSplitAnalyzer.h"
#include "clipmodel/StreamIO.h"
#include "clips/U7VideoClip.h"
#include "playback/U7Muxer.h"
#include "support/ChildTest.h"
#include "support/Draft.h"
#include "support/EngineWithoutAi.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QFile>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

using testing::HasSubstr;

namespace {

// Shared by both sides: the parent starts the child with this name set to "1", and PlaysChild
// looks for it to tell which side is running.
constexpr char kWithoutModule[] = "VELDRA_TEST_WITHOUT_AI_MODULE";
// Searched for as a part of each message, so it has to follow the engine's wording exactly.
constexpr char kUnavailable[] = "本地 AI 模块无法加载";

/// The libraries this process has mapped, by file name.
std::vector<std::string> MappedLibraries()
{
    std::vector<std::string> names;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        // Searching for ".so" only after the last slash keeps versioned names such as libx.so.1
        // and ignores a directory that has ".so" in its name. Entries without a path, such as the
        // heap, are dropped. A library is listed once per mapping, so names repeat.
        const auto slash = line.rfind('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
            names.push_back(line.substr(slash + 1));
    }
    return names;
}

// Matches by prefix, so a version suffix need not be known and "libopencv_" stands for any of the
// OpenCV libraries. If the maps cannot be read the list is empty and the answer is false.
bool Maps(const std::string& prefix)
{
    const auto names = MappedLibraries();
    return std::any_of(names.begin(), names.end(), [&](const std::string& name) { return name.starts_with(prefix); });
}

/// The child's part: runs each feature and says what it answered, one line each.
void RunEveryFeature()
{
    using test::ChildTest;
    QString error;
    ChildTest::Say("load " + (U7LocalAi::Load(&error) ? QByteArray("loaded") : error.toUtf8()));

    const QString video = test::MakeVideo("film.mp4");
    U7FacePrivacyAnalyzer& faces = *U7FacePrivacyAnalyzer::Instance();
    faces.RequestAnalyze("clip", video, 0, 0, false);
    // A wait that runs out is said as well: that text lacks the expected reason, so the parent
    // fails on this feature by name.
    const bool analysed =
        test::WaitUntil([&] { return faces.GetState("clip") != U7FacePrivacyAnalyzeState::Analyzing; });
    ChildTest::Say("faces " + (analysed ? faces.GetError("clip").toUtf8() : QByteArray("still analysing")));

    ChildTest::Say("shots " + U7ShotSplitAnalyzer().Analyze(video, 0, 2000, nullptr, {}).errorText.toUtf8());

    HighResWorker worker(video, test::ScratchPath("enhanced"), 1, nullptr);
    QStringList failures;
    bool finished = false;
    // Declared after the two variables that the slots write, so it is destroyed before them and
    // takes the connections with it. As the receiver it also makes Qt deliver signals emitted on
    // another thread in this one, so the slots need no lock.
    const QObject context;
    QObject::connect(&worker, &HighResWorker::failed, &context, [&](const QString& text) { failures << text; });
    QObject::connect(&worker, &HighResWorker::finished, &context, [&] { finished = true; });
    worker.start();
    const bool ended = test::WaitUntil([&] { return finished; }, std::chrono::minutes(1));
    // An enhancement that ended without a failure would say an empty reason, which the parent
    // rejects.
    ChildTest::Say("enhance " + (ended ? failures.join(" | ").toUtf8() : QByteArray("still enhancing")));

    const QString model = test::WriteFile(test::ScratchPath("model.onnx"), "not a model");
    // Looked at on a worker, as the program's own checks are: on the window's thread a load would hold every event.
    const QString verdict = test::OnWorker([&] { return U7ModelStoreCheck::Check(model, {"1x3x*x*"}); });
    ChildTest::Say("model " + verdict.toUtf8());

    U7BeautyRetouchParams beauty;
    // The switch is on and a slider is set, so a retouch really is asked for and only the missing
    // module can prevent it.
    beauty.Load({{U7BeautyRetouchParams::kFaceSwitchKey, "1"}, {"beauty_smooth", "80"}});
    U7Image frame;
    const std::vector<std::uint8_t> grey(64 * 36 * 4, 128);
    frame.Initialize(64, 36, grey.data());
    const U7Image drawn = U7BeautyRetouchApply::ApplyIfNeeded(frame, beauty, 0, "clip");
    // Two things must hold: IsNeeded declines, and the returned picture still has its size and all
    // 64 x 36 x 4 bytes at 128.
    const bool untouched = !U7BeautyRetouchApply::IsNeeded(beauty, 0, true) && drawn.Width() == frame.Width() &&
                           std::equal(grey.begin(), grey.end(), drawn.Data());
    ChildTest::Say(QByteArray("beauty ") + (untouched ? "untouched" : "retouched"));
    faces.Shutdown();
}

/// A stored analysis of one face in the middle of the picture, seen from 0 ms on, as a draft keeps it.
ParamMap OneFaceAnalysed()
{
    QByteArray bytes;
    RecordStream out(&bytes);
    // The order and the C++ type of each value make up the stored format, which is why the
    // literals are spelled qint64{0} and 0.25f: another type could write another number of bytes.
    out << 2 << true << QString() << qint64{80} << 1 << 7 << QSize(2, 1) << QByteArray("RGBArgba") << 1;
    // A face from 0 ms on whose corner is at a quarter of the picture and whose sides are half of
    // it, so it spans 0.25 to 0.75 both ways.
    out << qint64{0} << 0.25f << 0.25f << 0.5f << 0.5f;
    return {{U7FacePrivacyParams::kAnalysis, bytes.toBase64().toStdString()}};
}

/// The child's part: exports a film whose faces are to be hidden, and says how it ended.
void ExportAFilmOfHiddenFaces()
{
    test::Draft draft;
    draft->InitializeOutput(nullptr);
    auto* video = dynamic_cast<U7VideoClip*>(draft.Add(test::MakeVideo("faces.mp4", {.size = {160, 90}})));
    // The early ends say a line too, so the parent sees why the export never began instead of
    // finding no line at all.
    if (!video) {
        test::ChildTest::Say("export no clip");
        return;
    }
    draft.Set(video, {{U7FacePrivacyParams::kEnabled, "1"}, {U7FacePrivacyParams::kStyle, "2"}});
    // Puts a finished analysis in place for this very clip, by its id, path, start and duration.
    // The export then knows of a face to hide although this process cannot analyse the film
    // itself.
    if (!U7FacePrivacyAnalyzer::Instance()->RestoreResultFromParams(
            video->GetIDString(), video->GetPlaybackDecodePath(), video->GetMaterialStartPos(), video->GetRawDuration(),
            OneFaceAnalysed())) {
        test::ChildTest::Say("export no analysis");
        return;
    }
    const QString film = test::ScratchPath("film.mp4");
    U7ExportSetting settings = draft->GetExportSetting();
    U7Muxer muxer(*draft.Cutter(), film, settings);
    int progress = 0;
    // StepMux gives the progress in percent: 100 ends the export as done, a negative value as
    // failed.
    do
        progress = muxer.StepMux(false);
    while (progress >= 0 && progress < 100);
    // The uncovered faces follow the outcome on the same line, where the parent looks for the
    // clip's file name and the module's error.
    test::ChildTest::Say("export " + QByteArray(progress < 0 ? "failed " : "succeeded ") +
                         muxer.UncoveredFaces().toUtf8());
    test::ChildTest::Say(QByteArray("film ") + (QFile::exists(film) ? "written" : "none"));
}

} // namespace

TEST(LocalAi, IsLoadedOnlyWhenAFeatureFirstAsksForItAndThenOnce)
{
    // Has to come before any call of Load, since it is the state before the first demand that is
    // being checked.
    ASSERT_EQ(U7LocalAi::IfLoaded(), nullptr) << "the engine loaded its AI module before any feature asked";
    EXPECT_FALSE(Maps("libopencv_"));
    EXPECT_FALSE(Maps(U7LocalAi::kModuleFile));

    QString error;
    IU7LocalAi* features = U7LocalAi::Load(&error);
    ASSERT_NE(features, nullptr) << error.toStdString();
    EXPECT_EQ(U7LocalAi::IfLoaded(), features);
    // A second Load must hand back the same object rather than load the module again.
    EXPECT_EQ(U7LocalAi::Load(), features);
    EXPECT_TRUE(Maps(U7LocalAi::kModuleFile));
    EXPECT_TRUE(Maps("libopencv_core"));
    // The inference runtime waits for the first model.
    EXPECT_FALSE(Maps("libonnxruntime"));
}

TEST(LocalAi, EveryFeatureSaysWhyItCannotRunWhenTheModuleIsMissing)
{
    if (test::ChildTest::PlaysChild(kWithoutModule)) {
        RunEveryFeature();
        return;
    }
    test::ChildTest child(kWithoutModule, "1", test::WithoutAiModule());
    for (const char* feature : {"load ", "faces ", "shots ", "enhance ", "model "}) {
        const std::optional<QByteArray> said = child.LineAfter(feature);
        ASSERT_TRUE(said) << feature << "said nothing";
        EXPECT_THAT(said->toStdString(), HasSubstr(kUnavailable)) << feature;
        EXPECT_THAT(said->toStdString(), HasSubstr(U7LocalAi::kModuleFile)) << feature;
    }
    // Beauty gives no reason here: without the module it leaves the frame as it was, so it is
    // checked apart from the others.
    EXPECT_EQ(child.LineAfter("beauty "), "untouched");
    child.Finish();
}

TEST(LocalAi, AnExportWhoseFacesCannotBeCoveredFailsAndSaysWhy)
{
    if (test::ChildTest::PlaysChild(kWithoutModule)) {
        ExportAFilmOfHiddenFaces();
        return;
    }
    test::ChildTest child(kWithoutModule, "1", test::WithoutAiModule());
    const std::optional<QByteArray> said = child.LineAfter("export ");
    ASSERT_TRUE(said) << "the export said nothing";
    EXPECT_THAT(said->toStdString(), testing::StartsWith("failed "));
    EXPECT_THAT(said->toStdString(), HasSubstr("faces.mp4"));
    EXPECT_THAT(said->toStdString(), HasSubstr(kUnavailable));
    // A failed export must not leave a film behind that shows the faces.
    EXPECT_EQ(child.LineAfter("film "), "none");
    child.Finish();
}
