// What a 1080p frame costs the compositor, decoding aside. "passes" is that cost in plain full-frame blended passes,
// timed in turn with the frames so that both meet the same load.
#include "clipmodel/U7Track.h"
#include "clips/U7VideoClip.h"
#include "compositor/U7VideoOutputBase.h"
#include "plugins/U7Transition.h"
#include "render/GpuResources.h"
#include "render/IU7RenderDevice.h"
#include "support/EngineStage.h"
#include "support/Media.h"
#include "support/Turns.h"
#include "text/U7FontDatabase.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace {

using test::Stage;

constexpr QSize kFullHd(1920, 1080);
// Both the length of the test video and the iteration count of each benchmark, so a run draws each
// frame of the video once.
constexpr int kFrames = 60;

const QString& Video()
{
    // Made on the first call and kept for the process, so the scenes share one file and only the
    // first pays for encoding it.
    static const QString path = test::MakeVideo("full_hd.mp4", {.size = kFullHd, .frames = kFrames});
    return path;
}

/// The yardstick: one picture blended over the whole of a target.
class PlainPass {
public:
    explicit PlainPass(IU7RenderDevice& device)
        : m_device(device), m_picture(device, test::FlatPicture(kFullHd, QColor(200, 100, 50, 128)))
    {
        // Cleared only here: later draws blend over what the target already holds, which changes
        // the colours but not the number of pixels blended.
        m_target.Ensure(device, kFullHd);
        m_target.BindAndClear();
    }

    void Draw() const
    {
        m_target.Bind();
        m_device.UseProgram(m_device.GetShaderCatalog().GetVideoProgramVariant({}));
        m_device.SetImageDrawParams({.f = 1});
        m_device.BindTexture2D(0, m_picture.Handle());
        m_device.DrawFullscreenQuad(true);
    }

private:
    IU7RenderDevice& m_device;
    GpuTexture m_picture;
    GpuTarget m_target;
};

// Finish() makes the processor wait until the device has done the work that `draw` queued; without
// it the time would cover little more than issuing the commands.
double SecondsOf(IU7RenderDevice& device, const std::function<void()>& draw)
{
    const auto start = std::chrono::steady_clock::now();
    draw();
    device.Finish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// `build` fills the stage with one scene. Each iteration then times one plain pass and one
// composited frame, and reports only the frame as the iteration's time.
void Frame(benchmark::State& state, void (*build)(Stage&))
{
    U7VideoClip::SetGenProxyVideo(false);
    Stage stage(kFullHd);
    build(stage);
    // Compiles the programs and fills the caches.
    stage.Render();
    IU7RenderDevice& device = stage.Output().Device();
    // Declared after the stage, so it is destroyed first and its texture and target go while the
    // device they refer to still exists.
    const PlainPass plainPass(device);

    std::vector<double> frames, passes;
    for ([[maybe_unused]] auto iteration : state) {
        // The count of frames timed so far is the index of the next one: 0 at first, 59 in the
        // last of 60 iterations. The remainder would wrap a longer run back to frame 0.
        const U7Time time = U7Time::FromFrame(std::ssize(frames) % kFrames);
        // The clips are brought to this time before the clock starts, which keeps that work out of
        // the measured frame.
        stage.PreviewClip(time);
        const auto clips = stage.GetClipPreview(time);
        passes.push_back(SecondsOf(device, [&] { plainPass.Draw(); }));
        frames.push_back(SecondsOf(device, [&] { stage.Output().DrawClips(time.toNormalTime(), clips); }));
        state.SetIterationTime(frames.back());
    }
    state.counters["pass_ms"] = bench::Median(passes) * 1000;
    // A ratio of medians, so a few slow frames hardly move it: frames of 6 ms against passes of 2
    // ms give 3.
    state.counters["passes"] = bench::Median(frames) / bench::Median(passes);
}

/// The goal is at most 3 passes.
void UntouchedVideo(Stage& stage)
{
    stage.AddVideo(Video());
}

/// The goal is at most 5 passes.
void VideoOverlayAndTitle(Stage& stage)
{
    stage.AddVideo(Video());
    // At half scale each way the overlay covers at most a quarter of the frame's pixels.
    stage.AddVideo(
        Video(),
        {{"image_scale_x", "0.5"}, {"image_scale_y", "0.5"}, {"image_origin_x", "400"}, {"image_origin_y", "0"}});
    U7FontDatabase::GetInstance()->AddSystemFont();
    stage.Add({ResourceType::Text, {}, "title"}, {{"text", "A still title"}});
}

void GradedVideo(Stage& stage)
{
    stage.AddVideo(Video(), {{"contrast", "0.3"}, {"temperature", "0.2"}});
}

void HalfTransparentVideo(Stage& stage)
{
    stage.AddVideo(Video(), {{"blend_enabled", "1"}, {"blend_transparent", "50"}});
}

void MaskedVideo(Stage& stage)
{
    stage.AddVideo(Video(), {{"mask_type", "3"}, {"mask_feather", "20"}});
}

void FilteredVideo(Stage& stage)
{
    stage.AddVideo(Video());
    stage.Add({ResourceType::Filter, "Amaro", "Amaro"});
}

void VideoOverBlurredFill(Stage& stage)
{
    stage.AddVideo(Video(), {{"bg_fill_enabled", "1"}, {"image_scale_x", "0.5"}, {"image_scale_y", "0.5"}});
}

void Fade(Stage& stage)
{
    U7TrackClip* first = stage.AddVideo(Video());
    stage.Add({ResourceType::Video, Video(), "second"}, {}, first);
    const U7Material fade(ResourceType::Transition, "渐变", "渐变");
    first->GetTrack()->AddTransition(&fade, first)->SetTimeLen(2 * Stage::kClipMs);
}

} // namespace

// The scene's name serves twice, as the label of the benchmark and as the function handed to Frame
// as `build`.
#define FRAME_BENCHMARK(scene)                                                                                         \
    BENCHMARK_CAPTURE(Frame, scene, scene)->UseManualTime()->Iterations(kFrames)->Unit(benchmark::kMillisecond)

FRAME_BENCHMARK(UntouchedVideo);
FRAME_BENCHMARK(VideoOverlayAndTitle);
FRAME_BENCHMARK(GradedVideo);
FRAME_BENCHMARK(HalfTransparentVideo);
FRAME_BENCHMARK(MaskedVideo);
FRAME_BENCHMARK(FilteredVideo);
FRAME_BENCHMARK(VideoOverBlurredFill);
FRAME_BENCHMARK(Fade);
