// Direct3D 11 over its layer against OpenGL, in turns within one run so that both meet the same load: the start to
// the first frame (a later start in the process, and the first of a fresh process, with and without the caches of the
// processes before it), a 1080p preview frame with a title, and the exports of two layers and a title and of one clip,
// each 10 s. Each reports the medians of both backends in milliseconds and their ratio. The starts and the exports take
// turns with and without a load of their own as well, a busy thread on every core, and report those medians as
// "loaded_...".
#include "clips/U7VideoClip.h"
#include "compositor/U7VideoOutputBase.h"
#include "playback/U7Muxer.h"
#include "render/IU7RenderDevice.h"
#include "support/Draft.h"
#include "support/EngineStage.h"
#include "support/Media.h"
#include "support/Program.h"
#include "support/Sandbox.h"
#include "support/Stopwatch.h"
#include "support/Turns.h"
#include "text/U7FontDatabase.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <thread>
#include <vector>

namespace {

constexpr QSize kFullHd(1920, 1080);
constexpr int kTurns = 3;
constexpr int kFreshTurns = 5;
constexpr int kFrames = 30;
constexpr U7RenderBackend kBackends[] = {U7RenderBackend::OpenGL, U7RenderBackend::D3D11};

const QString& Video()
{
    static const QString path = test::MakeVideo("full_hd.mp4", {.size = kFullHd, .frames = kFrames});
    return path;
}

const QString& Footage()
{
    static const QString path = test::MakeWithFfmpeg(
        "footage.mp4", "-f lavfi -i testsrc2=1920x1080:30 -f lavfi -i sine=440 -t 10 -preset veryfast");
    return path;
}

/// Direct3D 11 presents through a swap chain, which wants a window; one off the screen will do.
platform::WindowHandle WindowFor(U7RenderBackend backend)
{
    return backend == U7RenderBackend::D3D11 ? std::make_shared<platform::NativeWindow>(0, kFullHd) : nullptr;
}

using Seconds = std::map<U7RenderBackend, std::vector<double>>;

void Report(benchmark::State& state, const Seconds& seconds, const std::string& prefix = {})
{
    const double openGl = bench::Median(seconds.at(U7RenderBackend::OpenGL)) * 1000;
    const double d3d11 = bench::Median(seconds.at(U7RenderBackend::D3D11)) * 1000;
    if (prefix.empty())
        state.SetIterationTime(d3d11 / 1000);
    state.counters[prefix + "opengl_ms"] = openGl;
    state.counters[prefix + "d3d11_ms"] = d3d11;
    state.counters[prefix + "ratio"] = d3d11 / openGl;
}

/// A busy thread on every core while it lives: the machine under load, for both backends alike.
class Load {
public:
    Load()
    {
        for (unsigned core = 0; core < std::max(1u, std::thread::hardware_concurrency()); ++core) {
            m_threads.emplace_back([this] {
                volatile std::uint64_t sum = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    sum = sum + 1;
            });
        }
    }
    ~Load()
    {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }
    Load(const Load&) = delete;
    Load& operator=(const Load&) = delete;

private:
    std::atomic<bool> m_stop = false;
    std::vector<std::thread> m_threads;
};

/// `turns` turns, each of both backends without the load, then both under it; the medians go to the counters.
void TakeTurns(benchmark::State& state, int turns, const std::function<double(U7RenderBackend)>& seconds)
{
    Seconds idle;
    Seconds loaded;
    for (int turn = 0; turn < turns; ++turn) {
        for (const U7RenderBackend backend : kBackends)
            idle[backend].push_back(seconds(backend));
        const Load load;
        for (const U7RenderBackend backend : kBackends)
            loaded[backend].push_back(seconds(backend));
    }
    Report(state, idle);
    Report(state, loaded, "loaded_");
}

void TitledVideo(test::Stage& stage, const QString& video)
{
    stage.AddVideo(video);
    stage.AddVideo(
        video,
        {{"image_scale_x", "0.5"}, {"image_scale_y", "0.5"}, {"image_origin_x", "400"}, {"image_origin_y", "0"}});
    U7FontDatabase::GetInstance()->AddSystemFont();
    stage.Add({ResourceType::Text, {}, "title"}, {{"text", "A still title"}});
}

/// From the output's start to its first frame composed and read back.
double StartSeconds(U7RenderBackend backend, const QString& video)
{
    return bench::SecondsOf([&] {
        test::Stage stage(kFullHd, WindowFor(backend), backend);
        TitledVideo(stage, video);
        stage.Render();
    });
}

void StartToFirstFrame(benchmark::State& state)
{
    U7VideoClip::SetGenProxyVideo(false);
    Video();
    for ([[maybe_unused]] auto _ : state) {
        // The first turn of each backend is its first start in the process, reported alone as well: OpenGL's loads
        // the driver, Direct3D 11's starts the layer's first worker thread and translates every shader.
        std::map<U7RenderBackend, double> first;
        TakeTurns(state, kTurns, [&](U7RenderBackend backend) {
            const double seconds = StartSeconds(backend, Video());
            first.try_emplace(backend, seconds);
            return seconds;
        });
        state.counters["opengl_first_ms"] = first.at(U7RenderBackend::OpenGL) * 1000;
        state.counters["d3d11_first_ms"] = first.at(U7RenderBackend::D3D11) * 1000;
    }
}

// A fresh process of this program, started by StartInAFreshProcess, finds here which backend to start, and the home
// of the program that started it, whose cache it shares as a user's next start of the editor would.
constexpr char kFreshBackend[] = "VELDRA_BENCH_FRESH_BACKEND";
constexpr char kFreshHome[] = "VELDRA_BENCH_FRESH_HOME";
constexpr char kFreshVideo[] = "VELDRA_BENCH_FRESH_VIDEO";
constexpr char kFreshAnswer[] = "first frame after ms: ";

/// The fresh process's part: one start to the first frame, its time written on standard output.
void OneFreshStart(benchmark::State& state)
{
    qputenv("HOME", qgetenv(kFreshHome));
    U7VideoClip::SetGenProxyVideo(false);
    const QString video = QString::fromUtf8(qgetenv(kFreshVideo));
    const U7RenderBackend backend =
        qgetenv(kFreshBackend) == "d3d11" ? U7RenderBackend::D3D11 : U7RenderBackend::OpenGL;
    for ([[maybe_unused]] auto _ : state) {
        const double seconds = StartSeconds(backend, video);
        state.SetIterationTime(seconds);
        std::printf("%s%.3f\n", kFreshAnswer, seconds * 1000);
        std::fflush(stdout);
    }
}

/// The seconds that a fresh process of this program took from the output's start to its first frame, with the home
/// given (this program's by default); qFatal when it did not say.
double FreshStart(U7RenderBackend backend, const QString& home = {})
{
    qputenv(kFreshBackend, backend == U7RenderBackend::D3D11 ? "d3d11" : "opengl");
    qputenv(kFreshHome, home.isEmpty() ? qgetenv("HOME") : QFile::encodeName(home));
    qputenv(kFreshVideo, Video().toUtf8());
    const test::Finished run =
        test::Run({QCoreApplication::applicationFilePath(), "--benchmark_filter=^OneFreshStart"});
    for (const char* variable : {kFreshBackend, kFreshHome, kFreshVideo})
        qunsetenv(variable);
    const qsizetype at = run.output.indexOf(kFreshAnswer);
    if (!run.succeeded || at < 0)
        qFatal("a fresh start did not finish: %s", run.errors.right(2000).constData());
    return run.output.mid(at + qsizetype(std::strlen(kFreshAnswer))).split('\n').front().toDouble() / 1000;
}

/// The start of the first output of a process, as a user's start of the editor: each turn a process of its own,
/// which finds what the processes before it kept in the user's cache folder.
void StartInAFreshProcess(benchmark::State& state)
{
    Video();
    for ([[maybe_unused]] auto _ : state)
        TakeTurns(state, kFreshTurns, [](U7RenderBackend backend) { return FreshStart(backend); });
}

/// The first start after an installation or after the cache was cleared: each turn a process of its own with a home
/// of its own, whose cache folder is empty (the driver's cache of OpenGL programs as well as Direct3D 11's of its
/// translations).
void StartInAFreshProcessWithAnEmptyCache(benchmark::State& state)
{
    Video();
    int homes = 0;
    for ([[maybe_unused]] auto _ : state) {
        TakeTurns(state, kFreshTurns, [&](U7RenderBackend backend) {
            return FreshStart(backend, test::ScratchPath(QString("empty-cache/%1").arg(++homes)));
        });
    }
}

void PreviewFrameWithATitle(benchmark::State& state)
{
    U7VideoClip::SetGenProxyVideo(false);
    std::map<U7RenderBackend, std::vector<double>> seconds;
    for ([[maybe_unused]] auto _ : state) {
        for (const U7RenderBackend backend : kBackends) {
            test::Stage stage(kFullHd, WindowFor(backend), backend);
            TitledVideo(stage, Video());
            stage.Render();
            IU7RenderDevice& device = stage.Output().Device();
            for (int frame = 0; frame < kFrames; ++frame) {
                const U7Time time = U7Time::FromFrame(frame);
                stage.PreviewClip(time);
                const auto clips = stage.GetClipPreview(time);
                seconds[backend].push_back(bench::SecondsOf([&] {
                    stage.Output().DrawClips(time.toNormalTime(), clips);
                    device.Finish();
                }));
            }
        }
        Report(state, seconds);
    }
}

/// The whole export of the draft through that backend.
double ExportSeconds(test::Draft& draft, U7RenderBackend backend)
{
    qputenv("U7_RENDER_BACKEND", backend == U7RenderBackend::D3D11 ? "d3d11" : "opengl");
    draft->InitializeOutput(WindowFor(backend));
    qunsetenv("U7_RENDER_BACKEND");
    return bench::SecondsOf([&] {
        U7Muxer muxer(*draft.Cutter(), test::ScratchPath("film.mp4"), {});
        for (int progress = 0; progress < U7Muxer::kFinished;) {
            if ((progress = muxer.StepMux(false)) < 0)
                qFatal("the export failed");
        }
    });
}

/// The footage with itself over it at half its size and a title over both, for 10 s; returns the upper video.
U7TrackClip* AddTwoLayersAndATitle(test::Draft& draft)
{
    draft.Add(Footage());
    U7TrackClip* inset = draft.Add(Footage());
    ImageParam placement = inset->GetImageParam(U7Time());
    placement.scaleX = placement.scaleY = 0.5f;
    inset->SetImageParam(placement, U7Time());
    draft.AddText("Veldra 标题")->SetDuration(U7Time(10'000), false);
    return inset;
}

void ExportTwoLayersAndATitle(benchmark::State& state)
{
    test::Draft draft;
    AddTwoLayersAndATitle(draft);

    for ([[maybe_unused]] auto _ : state)
        TakeTurns(state, kTurns, [&](U7RenderBackend backend) { return ExportSeconds(draft, backend); });
}

/// The same with the inset in the screen mode. The inset is blended into the video's samples in RGB, on the export's
/// conversion threads, on both backends alike, so that neither draws it: what each draws is the title.
void ExportTwoLayersInTheScreenModeAndATitle(benchmark::State& state)
{
    test::Draft draft;
    draft.Set(AddTwoLayersAndATitle(draft),
              {{"blend_enabled", "1"}, {"blend_mode", "2"}, {"blend_transparent", "100"}});

    for ([[maybe_unused]] auto _ : state)
        TakeTurns(state, kTurns, [&](U7RenderBackend backend) { return ExportSeconds(draft, backend); });
}

/// As a tester's 10 s export: one 1080p clip with its sound, nothing over it.
void ExportOneClip(benchmark::State& state)
{
    test::Draft draft;
    draft.Add(Footage());
    for ([[maybe_unused]] auto _ : state)
        TakeTurns(state, kTurns, [&](U7RenderBackend backend) { return ExportSeconds(draft, backend); });
}

} // namespace

BENCHMARK(StartToFirstFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PreviewFrameWithATitle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StartInAFreshProcess)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StartInAFreshProcessWithAnEmptyCache)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ExportTwoLayersAndATitle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(ExportTwoLayersInTheScreenModeAndATitle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(ExportOneClip)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Only a fresh process that StartInAFreshProcess started runs its part.
[[maybe_unused]] const auto* const kFreshPart = qEnvironmentVariableIsSet(kFreshBackend)
                                                    ? benchmark::RegisterBenchmark("OneFreshStart", OneFreshStart)
                                                          -> Iterations(1) -> UseManualTime()
                                                    : nullptr;
