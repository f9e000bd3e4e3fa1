#include "PlatformPaths.h"
#include "aimodels/HighResWorker.h"
#include "aimodels/U7BeautyRetouchApply.h"
#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "aimodels/U7LocalAi.h"
#include "aimodels/U7ModelStore.h"
#include "aimodels/U7ShotSplitAnalyzer.h"
#include "support/ChildTest.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>

using testing::HasSubstr;

namespace {

constexpr char kWithoutModule[] = "VELDRA_TEST_WITHOUT_AI_MODULE";
constexpr char kUnavailable[] = "本地 AI 模块无法加载";

/// The libraries this process has mapped, by file name.
std::vector<std::string> MappedLibraries()
{
    std::vector<std::string> names;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const auto slash = line.rfind('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
            names.push_back(line.substr(slash + 1));
    }
    return names;
}

bool Maps(const std::string& prefix)
{
    const auto names = MappedLibraries();
    return std::any_of(names.begin(), names.end(), [&](const std::string& name) { return name.starts_with(prefix); });
}

/// A program folder of the engine's libraries as they are built, without the AI module: each linked (or copied) into
/// a folder of the test's own, which the child's loader searches first.
QString LibrariesWithoutTheModule()
{
    const QString folder = test::ScratchPath("bin");
    QDir().mkpath(folder);
    const QDir built(platform::ProgramFolder());
    for (const QString& name : built.entryList({"*.so", "*.so.*"}, QDir::Files)) {
        if (name == U7LocalAi::kModuleFile)
            continue;
        const QString from = built.filePath(name);
        const QString to = QDir(folder).filePath(name);
        // A symbolic link would lead the engine back to the built folder; a hard link keeps its own path.
        if (link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
            EXPECT_TRUE(QFile::copy(from, to)) << name.toStdString();
    }
    return folder;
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
    const bool analysed =
        test::WaitUntil([&] { return faces.GetState("clip") != U7FacePrivacyAnalyzeState::Analyzing; });
    ChildTest::Say("faces " + (analysed ? faces.GetError("clip").toUtf8() : QByteArray("still analysing")));

    ChildTest::Say("shots " + U7ShotSplitAnalyzer().Analyze(video, 0, 2000, nullptr, {}).errorText.toUtf8());

    HighResWorker worker(video, test::ScratchPath("enhanced"), 1, nullptr);
    QStringList failures;
    bool finished = false;
    const QObject context;
    QObject::connect(&worker, &HighResWorker::failed, &context, [&](const QString& text) { failures << text; });
    QObject::connect(&worker, &HighResWorker::finished, &context, [&] { finished = true; });
    worker.start();
    const bool ended = test::WaitUntil([&] { return finished; }, std::chrono::minutes(1));
    ChildTest::Say("enhance " + (ended ? failures.join(" | ").toUtf8() : QByteArray("still enhancing")));

    const QString model = test::WriteFile(test::ScratchPath("model.onnx"), "not a model");
    ChildTest::Say("model " + U7ModelStoreCheck::Check(model, {"1x3x*x*"}).toUtf8());

    U7BeautyRetouchParams beauty;
    beauty.Load({{U7BeautyRetouchParams::kFaceSwitchKey, "1"}, {"beauty_smooth", "80"}});
    U7Image frame;
    const std::vector<std::uint8_t> grey(64 * 36 * 4, 128);
    frame.Initialize(64, 36, grey.data());
    const U7Image drawn = U7BeautyRetouchApply::ApplyIfNeeded(frame, beauty, 0, "clip");
    const bool untouched = !U7BeautyRetouchApply::IsNeeded(beauty, 0) && drawn.Width() == frame.Width() &&
                           std::equal(grey.begin(), grey.end(), drawn.Data());
    ChildTest::Say(QByteArray("beauty ") + (untouched ? "untouched" : "retouched"));
    faces.Shutdown();
}

} // namespace

TEST(LocalAi, IsLoadedOnlyWhenAFeatureFirstAsksForItAndThenOnce)
{
    ASSERT_EQ(U7LocalAi::IfLoaded(), nullptr) << "the engine loaded its AI module before any feature asked";
    EXPECT_FALSE(Maps("libopencv_"));
    EXPECT_FALSE(Maps(U7LocalAi::kModuleFile));

    QString error;
    IU7LocalAi* features = U7LocalAi::Load(&error);
    ASSERT_NE(features, nullptr) << error.toStdString();
    EXPECT_EQ(U7LocalAi::IfLoaded(), features);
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
    QProcessEnvironment environment;
    environment.insert("LD_LIBRARY_PATH", LibrariesWithoutTheModule());
    test::ChildTest child(kWithoutModule, "1", environment);
    for (const char* feature : {"load ", "faces ", "shots ", "enhance ", "model "}) {
        const std::optional<QByteArray> said = child.LineAfter(feature);
        ASSERT_TRUE(said) << feature << "said nothing";
        EXPECT_THAT(said->toStdString(), HasSubstr(kUnavailable)) << feature;
        EXPECT_THAT(said->toStdString(), HasSubstr(U7LocalAi::kModuleFile)) << feature;
    }
    EXPECT_EQ(child.LineAfter("beauty "), "untouched");
    child.Finish();
}
