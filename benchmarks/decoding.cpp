/*
 * Measures three costs of video decoding: reading a file straight through, opening and showing a
 * thousand clips, and tearing down the proxy manager while it works. The first and last share one
 * generated clip, which is made on first use and kept for the process. Both report their own
 * measured seconds as manual time, so preparation and waiting stay out of the result, while the
 * thousand clips are timed by the wall clock and report their decoder count as a counter.
 */
#include "clipmodel/U7Material.h"
#include "convert/U7VideoProxyContext.h"
#include "convert/U7VideoProxyManager.h"
#include "foundation/U7TempFileManager.h"
#include "media/U7VideoContext.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Stopwatch.h"

#include <QDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// Ten seconds at 30 frames a second; it has to change together with the rate and duration in
// Footage.
constexpr int kFrames = 300;

/// Ten seconds of grainy 1080p H.264 with B-frames and two key frames.
const QString& Footage()
{
    static const QString path =
        test::MakeWithFfmpeg("footage.mp4", "-f lavfi -i testsrc2=s=1920x1080:r=30:d=10,noise=alls=12:allf=t "
                                            "-c:v libx264 -preset superfast -b:v 12M -pix_fmt yuv420p");
    return path;
}

/// Opening the file and taking every frame's planes. Target: at most 1.3 times the ffmpeg program.
void ForwardDecoding(benchmark::State& state)
{
    // Fetched before the loop, so that making the footage is not part of any measured time.
    const QString& path = Footage();
    double ours = 0;
    double reference = 0;
    for (auto _ : state) {
        // The reference run is timed on its own and never reaches SetIterationTime; it serves only
        // the counters. It decodes the same file and throws the output away.
        reference += bench::SecondsOf([&] { test::Ffmpeg({"-i", path, "-f", "null", "-"}); });
        const double seconds = bench::SecondsOf([&] {
            U7VideoContext video;
            video.Initialize(path);
            for (int frame = 0; frame < kFrames; ++frame) {
                // Integer milliseconds, rounded down: frame 1 is asked for at 33, frame 2 at 66
                // and frame 299 at 9966.
                video.Play(frame * 1000 / 30);
                if (!video.GetFramePlanes())
                    state.SkipWithError("a frame is missing");
            }
        });
        state.SetIterationTime(seconds);
        ours += seconds;
    }
    // Both sums cover the same iterations, so dividing the totals gives the ratio without
    // averaging first: 6 s against 5 s is 1.2.
    state.counters["times_ffmpeg"] = ours / reference;
    state.counters["ffmpeg_ms"] = reference * 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(ForwardDecoding)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

/// A thousand clips are opened and each shows a frame. Target: at most 16 decoders open.
void ThousandClips(benchmark::State& state)
{
    const U7Material material(ResourceType::Video, test::MakeVideo("short.mp4", {.frames = 30}), "short");
    int mostOpen = 0;
    for (auto _ : state) {
        std::vector<U7VideoProxyContext> clips(1000);
        state.counters["opening_s"] = bench::SecondsOf([&] {
            for (U7VideoProxyContext& clip : clips)
                clip.Initialize(material);
        });
        // Clips already played stay alive in the vector, so the count read after each Play shows
        // whether their decoders pile up.
        for (U7VideoProxyContext& clip : clips) {
            clip.Play(0);
            mostOpen = std::max(mostOpen, U7VideoContext::OpenDecoderCount());
        }
    }
    state.counters["most_decoders_open"] = mostOpen;
}
BENCHMARK(ThousandClips)->UseRealTime()->Iterations(1)->Unit(benchmark::kMillisecond);

/// How long teardown waits for a proxy job that is under way.
void CancellingAProxy(benchmark::State& state)
{
    for (auto _ : state) {
        U7VideoProxyContext clip;
        clip.Initialize({ResourceType::Video, Footage(), "footage"});
        const QDir folder(U7TempFileManager::GetInstance().GetTempDir("videoproxy"));
        // Files in the folder show that the job has begun to write. The busy check ends the wait
        // if the job finishes or never starts, so the loop cannot hang on an empty folder.
        while (folder.isEmpty() && U7VideoProxyManager::GetInstance()->IsBusy())
            QThread::msleep(10);
        QThread::msleep(200);
        // Only the teardown is timed, and the clip that asked for the proxy is still alive while
        // it runs.
        state.SetIterationTime(bench::SecondsOf(U7VideoProxyManager::Destroy));
    }
}
BENCHMARK(CancellingAProxy)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
