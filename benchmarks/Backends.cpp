// Direct3D 11 over its layer against OpenGL, in turns within one run so that both meet the same load: the start to
// the first frame, a 1080p preview frame with a title, and the export of two layers and a title. Each reports the
// medians of both backends in milliseconds and their ratio.
#include "clips/U7VideoClip.h"
#include "compositor/U7VideoOutputBase.h"
#include "playback/U7Muxer.h"
#include "render/IU7RenderDevice.h"
#include "support/Draft.h"
#include "support/EngineStage.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Stopwatch.h"
#include "text/U7FontDatabase.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>

namespace {

constexpr QSize kFullHd(1920, 1080);
constexpr int kTurns = 3;
constexpr int kFrames = 30;
constexpr U7RenderBackend kBackends[] = {U7RenderBackend::OpenGL, U7RenderBackend::D3D11};

const QString& Video()
{
    static const QString path = test::MakeVideo("full_hd.mp4", {.size = kFullHd, .frames = kFrames});
    return path;
}

const QString& Footage()
{
    static const QString path = [] {
        const QString file = test::ScratchPath("footage.mp4");
        test::Ffmpeg(QString("-f lavfi -i testsrc2=1920x1080:30 -f lavfi -i sine=440 -t 10 -preset veryfast").split(' ')
                     << file);
        return file;
    }();
    return path;
}

/// Direct3D 11 presents through a swap chain, which wants a window; one off the screen will do.
platform::WindowHandle WindowFor(U7RenderBackend backend)
{
    return backend == U7RenderBackend::D3D11 ? std::make_shared<platform::NativeWindow>(0, kFullHd) : nullptr;
}

double Median(std::vector<double> values)
{
    std::ranges::sort(values);
    return values[values.size() / 2];
}

void Report(benchmark::State& state, const std::map<U7RenderBackend, std::vector<double>>& seconds)
{
    const double openGl = Median(seconds.at(U7RenderBackend::OpenGL)) * 1000;
    const double d3d11 = Median(seconds.at(U7RenderBackend::D3D11)) * 1000;
    state.SetIterationTime(d3d11 / 1000);
    state.counters["opengl_ms"] = openGl;
    state.counters["d3d11_ms"] = d3d11;
    state.counters["ratio"] = d3d11 / openGl;
}

void TitledVideo(test::Stage& stage)
{
    stage.AddVideo(Video());
    stage.AddVideo(
        Video(),
        {{"image_scale_x", "0.5"}, {"image_scale_y", "0.5"}, {"image_origin_x", "400"}, {"image_origin_y", "0"}});
    U7FontDatabase::GetInstance()->AddSystemFont();
    stage.Add({ResourceType::Text, {}, "title"}, {{"text", "A still title"}});
}

void StartToFirstFrame(benchmark::State& state)
{
    U7VideoClip::SetGenProxyVideo(false);
    Video();
    std::map<U7RenderBackend, std::vector<double>> seconds;
    for ([[maybe_unused]] auto _ : state) {
        for (int turn = 0; turn < kTurns; ++turn) {
            for (const U7RenderBackend backend : kBackends) {
                seconds[backend].push_back(bench::SecondsOf([&] {
                    test::Stage stage(kFullHd, WindowFor(backend), backend);
                    TitledVideo(stage);
                    stage.Render();
                }));
            }
        }
        Report(state, seconds);
        // The first turn of each backend is its first start in the process, which the medians leave out: OpenGL's
        // loads the driver, Direct3D 11's starts the layer's first worker thread and translates every shader.
        state.counters["opengl_first_ms"] = seconds[U7RenderBackend::OpenGL].front() * 1000;
        state.counters["d3d11_first_ms"] = seconds[U7RenderBackend::D3D11].front() * 1000;
    }
}

void PreviewFrameWithATitle(benchmark::State& state)
{
    U7VideoClip::SetGenProxyVideo(false);
    std::map<U7RenderBackend, std::vector<double>> seconds;
    for ([[maybe_unused]] auto _ : state) {
        for (const U7RenderBackend backend : kBackends) {
            test::Stage stage(kFullHd, WindowFor(backend), backend);
            TitledVideo(stage);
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

void ExportTwoLayersAndATitle(benchmark::State& state)
{
    test::Draft draft;
    draft.Add(Footage());
    U7TrackClip* inset = draft.Add(Footage());
    ImageParam placement = inset->GetImageParam(U7Time());
    placement.scaleX = placement.scaleY = 0.5f;
    inset->SetImageParam(placement, U7Time());
    draft.AddText("Veldra 标题")->SetDuration(U7Time(10'000), false);

    std::map<U7RenderBackend, std::vector<double>> seconds;
    for ([[maybe_unused]] auto _ : state) {
        for (int turn = 0; turn < kTurns; ++turn) {
            for (const U7RenderBackend backend : kBackends) {
                qputenv("U7_RENDER_BACKEND", backend == U7RenderBackend::D3D11 ? "d3d11" : "opengl");
                draft->InitializeOutput(WindowFor(backend));
                qunsetenv("U7_RENDER_BACKEND");
                seconds[backend].push_back(bench::SecondsOf([&] {
                    U7Muxer muxer(*draft.Cutter(), test::ScratchPath("film.mp4"), {});
                    for (int progress = 0; progress < U7Muxer::kFinished;) {
                        if ((progress = muxer.StepMux(false)) < 0)
                            qFatal("the export failed");
                    }
                }));
            }
        }
        Report(state, seconds);
    }
}

} // namespace

BENCHMARK(StartToFirstFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PreviewFrameWithATitle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ExportTwoLayersAndATitle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
