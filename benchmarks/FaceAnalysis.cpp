// The face analysis of a minute of 1080p with the real detector (and the real embedder where the shared models folder
// has one, the tests' stand-in otherwise, as the label says): its time per second of footage, and its peak memory
// against a tenth of it, which stays the same however long the footage is, as each sampled frame is let go once its
// faces are tracked.
#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "faces/U7FacePrivacyEngine.h"
#include "support/EngineFaces.h"
#include "support/Media.h"
#include "support/ModelServer.h"
#include "support/Sandbox.h"
#include "support/Stopwatch.h"
#include "support/Wait.h"

#include <QRegularExpression>
#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

/// The photograph moving across grainy 1080p at 25 frames a second.
QString Footage(int seconds)
{
    const QString file = test::ScratchPath(QString("faces-%1s.mp4").arg(seconds));
    test::Ffmpeg(
        {"-f",
         "lavfi",
         "-i",
         QString("testsrc2=s=1920x1080:r=25:d=%1,noise=alls=8:allf=t").arg(seconds),
         "-loop",
         "1",
         "-i",
         test::Astronaut(),
         "-filter_complex",
         QString("[1]scale=640:-2[f];[0][f]overlay=x='100+1100*t/%1':y='200+100*sin(t)':shortest=1").arg(seconds),
         "-t",
         QString::number(seconds),
         "-c:v",
         "libx264",
         "-preset",
         "superfast",
         "-pix_fmt",
         "yuv420p",
         "-y",
         file});
    return file;
}

double PeakMegabytes()
{
    const QString status = test::ReadFile("/proc/self/status");
    return QRegularExpression(R"(VmHWM:\s*(\d+))").match(status).captured(1).toDouble() / 1024;
}

/// Seconds of one analysis, and its peak memory in MB; the peak is measured afresh.
std::pair<double, double> Analyse(benchmark::State& state, const QString& footage, const QString& clip)
{
    malloc_trim(0);
    test::WriteFile("/proc/self/clear_refs", "5");
    U7FacePrivacyAnalyzer* analyzer = U7FacePrivacyAnalyzer::Instance();
    const double seconds = bench::SecondsOf([&] {
        analyzer->RequestAnalyze(clip, footage, 0, 0, true);
        if (!test::WaitUntil([&] { return analyzer->GetState(clip) != U7FacePrivacyAnalyzeState::Analyzing; },
                             std::chrono::minutes(10)))
            state.SkipWithError("the analysis did not end");
    });
    const auto result = analyzer->GetResult(clip);
    if (!result || !result->ok || result->tracks.empty())
        state.SkipWithError("the analysis found no face");
    return {seconds, PeakMegabytes()};
}

void FaceAnalysisOfAMinuteOf1080p(benchmark::State& state)
{
    if (const QString missing = test::InstallFaceModels(); !missing.isEmpty()) {
        state.SkipWithError(qPrintable("skipped: " + missing));
        return;
    }
    // The real embedder where the shared folder has one of the program's contract.
    const QString embedder = test::SharedModelAs(U7FacePrivacyEngine::kEmbedderFile);
    if (!embedder.isEmpty())
        test::InstallModel(U7FacePrivacyEngine::kEmbedderFile, embedder);
    state.SetLabel(embedder.isEmpty() ? "stand-in embedder" : "real models");
    const QString minute = Footage(60);
    const QString tenth = Footage(6);
    // The models load once, before either is measured.
    Analyse(state, tenth, "warm-up");
    for ([[maybe_unused]] auto _ : state) {
        const auto [shortSeconds, shortPeak] = Analyse(state, tenth, "short");
        const auto [seconds, peak] = Analyse(state, minute, "long");
        state.SetIterationTime(seconds);
        state.counters["per_second_ms"] = seconds * 1000 / 60;
        state.counters["short_per_second_ms"] = shortSeconds * 1000 / 6;
        state.counters["peak_MB"] = shortPeak;
        state.counters["ratio"] = peak / shortPeak;
    }
    U7FacePrivacyAnalyzer::Instance()->Shutdown();
}
BENCHMARK(FaceAnalysisOfAMinuteOf1080p)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
