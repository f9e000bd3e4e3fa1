// What the beauty retouch costs a 1080p preview frame with one face: skin smoothing and whitening with a slimmer face
// and larger eyes, its models run at their cadence, against the plain frame of an untouched video in the same run, and
// the peak memory of the retouch. Needs the real face detector of the shared models folder; each other model is the
// real one where that folder has it, the tests' stand-in otherwise, as the label says.
#include "aimodels/U7ModelStore.h"
#include "beauty/U7BeautyRetouchEngine.h"
#include "clips/U7VideoClip.h"
#include "compositor/U7VideoOutputBase.h"
#include "faces/U7FacePrivacyEngine.h"
#include "render/IU7RenderDevice.h"
#include "support/EngineStage.h"
#include "support/Media.h"
#include "support/ModelServer.h"
#include "support/Models.h"
#include "support/Turns.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using enum BeautyParam;

constexpr QSize kFullHd(1920, 1080);
constexpr int kFrames = 60;

bool Install(const char* modelName, const QString& file)
{
    const QString target = U7ModelStore::ModelPath(modelName);
    QFile::remove(target);
    return !file.isEmpty() && QFile::copy(file, target);
}

/// Installs the models; false when one could not be had. `standIns` names those that are not the real ones.
bool InstallModels(QStringList& standIns)
{
    bool installed =
        Install(U7FacePrivacyEngine::kDetectorFile, test::SharedModelAs(U7FacePrivacyEngine::kDetectorFile));
    for (const char* model : {U7BeautyRetouchEngine::kLandmarkerFile, U7BeautyRetouchEngine::kParserFile,
                              U7BeautyRetouchEngine::kPersonDetectorFile, U7BeautyRetouchEngine::kPoseFile}) {
        bool real = false;
        installed = Install(model, bench::RealOrStandIn(model, &real)) && installed;
        if (!real)
            standIns << QFileInfo(model).completeBaseName();
    }
    return installed;
}

QImage FaceFrame()
{
    QImage frame(kFullHd, QImage::Format_RGBA8888);
    frame.fill(QColor(80, 112, 144));
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(700, 200, 600, 600), QImage(test::SharedModelFile("astronaut.png")));
    return frame;
}

double PlainFrameSeconds()
{
    U7VideoClip::SetGenProxyVideo(false);
    test::Stage stage(kFullHd);
    stage.AddVideo(test::MakeVideo("beauty_full_hd.mp4", {.size = kFullHd, .frames = kFrames}));
    stage.Render();
    IU7RenderDevice& device = stage.Output().Device();
    std::vector<double> frames;
    for (int frame = 0; frame < kFrames; ++frame) {
        const U7Time time = U7Time::FromFrame(frame);
        stage.PreviewClip(time);
        const auto clips = stage.GetClipPreview(time);
        const auto start = std::chrono::steady_clock::now();
        stage.Output().DrawClips(time.toNormalTime(), clips);
        device.Finish();
        frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return bench::Median(frames);
}

void RetouchedFrame(benchmark::State& state)
{
    QStringList standIns;
    if (test::SharedModelAs(U7FacePrivacyEngine::kDetectorFile).isEmpty() || !InstallModels(standIns)) {
        // "skipped: " tells the table of goals that the models are absent here, not that the retouch failed.
        state.SkipWithError(
            "skipped: the real face detector is not in the shared models folder beside the source tree");
        return;
    }
    U7BeautyRetouchState beauty;
    beauty.faceEnabled = true;
    for (const auto& [param, value] : {std::pair{Smooth, 60}, {Whiten, 40}, {SlimFace, 70}, {EyeSize, 40}})
        beauty.values[static_cast<std::size_t>(param)] = value;
    const QImage original = FaceFrame();
    U7BeautyRetouchEngine& engine = U7BeautyRetouchEngine::Instance();
    bench::ForgetPeakMemory();
    QImage frame = original.copy();
    if (!engine.ApplyRgba(frame.bits(), frame.width(), frame.height(), 0, beauty, "bench")) {
        state.SkipWithError("the beauty models did not load");
        return;
    }
    std::vector<double> frames;
    for ([[maybe_unused]] auto iteration : state) {
        frame = original.copy();
        const auto start = std::chrono::steady_clock::now();
        engine.ApplyRgba(frame.bits(), frame.width(), frame.height(), 0, beauty, "bench");
        frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.SetIterationTime(frames.back());
    }
    // The models' loading is in it, as it is in the preview's first retouched frame.
    state.counters["peak_MB"] = bench::PeakMegabytes();
    const double plain = PlainFrameSeconds();
    // Against the mean, which holds the frames that run the models.
    state.counters["plain_ms"] = plain * 1000;
    state.SetLabel(standIns.isEmpty() ? "real models" : qPrintable("stand-ins: " + standIns.join(", ")));
}

BENCHMARK(RetouchedFrame)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
