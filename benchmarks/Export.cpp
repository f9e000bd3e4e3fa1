// Export against the ffmpeg program with the same encoder settings, on 10 s of 1080p.

#include "playback/U7Muxer.h"
#include "support/Draft.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Stopwatch.h"

#include <QRegularExpression>
#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

const QStringList kEncoder =
    QString("-c:v libx264 -b:v 10M -g 12 -bf 0 -pix_fmt yuv420p -c:a aac -b:a 64k -ar 44100 -ac 2").split(' ');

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

void ExportDraft(const test::Draft& draft)
{
    draft->InitializeOutput(nullptr);
    U7Muxer muxer(*draft.Cutter(), test::ScratchPath("film.mp4"), {});
    for (int progress = 0; progress < U7Muxer::kFinished;) {
        if ((progress = muxer.StepMux(false)) < 0)
            qFatal("the export failed");
    }
}

void Compare(benchmark::State& state, const test::Draft& draft, const QStringList& reference, double target)
{
    const double ffmpeg =
        bench::SecondsOf([&] { test::Ffmpeg(reference + kEncoder << test::ScratchPath("reference.mp4")); });
    for ([[maybe_unused]] auto _ : state)
        state.counters["ratio"] = bench::SecondsOf([&] { ExportDraft(draft); }) / ffmpeg;
    state.counters["ffmpeg_s"] = ffmpeg;
    state.counters["target"] = target;
}

void ExportOneClip(benchmark::State& state)
{
    test::Draft draft;
    draft.Add(Footage());
    Compare(state, draft, {"-i", Footage()}, 1.8);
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
    Compare(state, draft,
            {"-i", Footage(), "-i", Footage(), "-filter_complex",
             "[1:v]scale=960:540[inset];[0:v][inset]overlay=480:270,"
             "drawtext=font=Noto Sans CJK SC:text=Veldra 标题:fontsize=90:fontcolor=white:x=700:y=500;[0:a][1:a]amix"},
            1.5);
}

double PeakMegabytesOfExport(int clips)
{
    malloc_trim(0);
    test::WriteFile("/proc/self/clear_refs", "5");
    test::Draft draft;
    draft.Add(Footage());
    for (int clip = 1; clip < clips; ++clip)
        draft.Add(Footage(), draft->GetTimeLength(), 0);
    ExportDraft(draft);
    const QString status = test::ReadFile("/proc/self/status");
    return QRegularExpression(R"(VmHWM:\s*(\d+))").match(status).captured(1).toDouble() / 1024;
}

void ExportMemoryOfATenfoldDraft(benchmark::State& state)
{
    for ([[maybe_unused]] auto _ : state) {
        const double peak = state.counters["peak_MB"] = PeakMegabytesOfExport(1);
        state.counters["ratio"] = PeakMegabytesOfExport(10) / peak;
    }
    state.counters["target"] = 1.2;
}

BENCHMARK(ExportOneClip)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(ExportTwoLayersAndATitle)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(ExportMemoryOfATenfoldDraft)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
