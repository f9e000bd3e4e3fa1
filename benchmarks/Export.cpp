// Export against the ffmpeg program with the same encoder settings, on 10 s of 1080p, the two by turns; a script's
// export against the program as whole processes, with the settings of a new draft's export; and the cost of stacked
// layers of one video, of one still picture and of still pictures of different files; and an export under many tracks
// of sound, with the longest wait for the draft's lock meanwhile.

#include "PlatformPaths.h"
#include "playback/U7Muxer.h"
#include "plugins/U7Transition.h"
#include "support/Draft.h"
#include "support/Media.h"
#include "support/Program.h"
#include "support/Sandbox.h"
#include "support/Stopwatch.h"
#include "support/Turns.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace {

const QStringList kEncoder =
    QString("-c:v libx264 -b:v 10M -g 12 -bf 0 -pix_fmt yuv420p -c:a aac -b:a 64k -ar 44100 -ac 2").split(' ');

/// What a new draft's export gives the encoder: 1080p at the recommended bit rate, H.264 in groups of 12 pictures
/// without B-frames at the encoder's own preset, BT.709 in the limited range, AAC of 64 kbit/s in stereo at 44.1 kHz,
/// in an MP4 at 30 frames a second.
const QStringList kDefaultExport = QString("-c:v libx264 -b:v 10M -g 12 -bf 0 -pix_fmt yuv420p -color_primaries bt709 "
                                           "-color_trc bt709 -colorspace bt709 -color_range tv -r 30 -c:a aac -b:a 64k "
                                           "-ar 44100 -ac 2 -f mp4")
                                       .split(' ');

/// 1080p footage of that many seconds, with a tone.
QString FootageOf(int seconds)
{
    return test::MakeWithFfmpeg(
        QString("footage-%1s.mp4").arg(seconds),
        QString("-f lavfi -i testsrc2=1920x1080:30 -f lavfi -i sine=440 -t %1 -preset veryfast").arg(seconds));
}

const QString& Footage()
{
    static const QString path = FootageOf(10);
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

/// Turns of the ffmpeg program and of our export: a load that comes and goes meets both.
constexpr int kTurns = 3;

/// Processor seconds, user and system, of this process's threads or of its children that have ended.
double ProcessorSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

/// The processor seconds that `work` took of those `who` counts.
double ProcessorSecondsOf(int who, const std::function<void()>& work)
{
    const double before = ProcessorSeconds(who);
    work();
    return ProcessorSeconds(who) - before;
}

/// The time is the median of our turns, `ffmpeg_s` that of the program's; `cpu_s` and `ffmpeg_cpu_s` are the medians
/// of the processor seconds that each took, every thread counted.
void Compare(benchmark::State& state, const test::Draft& draft, const QStringList& reference, double target)
{
    std::vector<double> ffmpeg;
    std::vector<double> ours;
    std::vector<double> ffmpegCpu;
    std::vector<double> ourCpu;
    for ([[maybe_unused]] auto _ : state) {
        for (int turn = 0; turn < kTurns; ++turn) {
            ffmpegCpu.push_back(ProcessorSecondsOf(RUSAGE_CHILDREN, [&] {
                ffmpeg.push_back(bench::SecondsOf(
                    [&] { test::Ffmpeg(reference + kEncoder << test::ScratchPath("reference.mp4")); }));
            }));
            ourCpu.push_back(ProcessorSecondsOf(
                RUSAGE_SELF, [&] { ours.push_back(bench::SecondsOf([&] { ExportDraft(draft); })); }));
        }
        state.SetIterationTime(bench::Median(ours));
    }
    state.counters["ffmpeg_s"] = bench::Median(ffmpeg);
    state.counters["ratio"] = bench::Median(ours) / bench::Median(ffmpeg);
    state.counters["target"] = target;
    state.counters["cpu_s"] = bench::Median(ourCpu);
    state.counters["ffmpeg_cpu_s"] = bench::Median(ffmpegCpu);
}

void ExportOneClip(benchmark::State& state)
{
    test::Draft draft;
    draft.Add(Footage());
    Compare(state, draft, {"-i", Footage()}, 1.1);
}

/// A script that exports a new draft of the footage, against the ffmpeg program given the same encoder settings, each
/// a whole process from its start to its end, by turns. The time is the median of the script's turns, `ffmpeg_s` that
/// of the program's.
void CompareWholeProcesses(benchmark::State& state, const QString& footage, double target)
{
    constexpr int kProcessTurns = 5;
    const QString film = test::ScratchPath("script-film.mp4");
    const QStringList script = {test::PythonProgram(), "-c",
                                "import sys\nfrom VeldraAPI import VeldraAPI\napi = VeldraAPI()\n"
                                "assert api.AddClip(sys.argv[1])\nassert api.ExportAll(sys.argv[2])\n",
                                footage, film};
    const QStringList program = QStringList{"ffmpeg", "-v", "error", "-y", "-i", footage} + kDefaultExport
                                << test::ScratchPath("program-film.mp4");
    bench::RunScriptsAsUsersDo();
    std::vector<double> ffmpeg;
    std::vector<double> ours;
    for ([[maybe_unused]] auto _ : state) {
        for (int turn = 0; turn < kProcessTurns; ++turn) {
            ffmpeg.push_back(bench::SecondsOfRun(program));
            ours.push_back(bench::SecondsOfRun(script));
        }
        state.SetIterationTime(bench::Median(ours));
    }
    state.counters["ffmpeg_s"] = bench::Median(ffmpeg);
    state.counters["ratio"] = bench::Median(ours) / bench::Median(ffmpeg);
    state.counters["target"] = target;
}

void ExportOneClipAsWholeProcesses(benchmark::State& state)
{
    CompareWholeProcesses(state, Footage(), 1.05);
}

void ExportSixtySecondsAsWholeProcesses(benchmark::State& state)
{
    CompareWholeProcesses(state, FootageOf(60), 1.05);
}

const QString kTitle = "drawtext=font=Noto Sans CJK SC:text=Veldra 标题:fontsize=90:fontcolor=white:x=700:y=500";

/// The footage, over it the footage at half size in the middle, and a title over both.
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
    Compare(state, draft,
            {"-i", Footage(), "-i", Footage(), "-filter_complex",
             "[1:v]scale=960:540[inset];[0:v][inset]overlay=480:270," + kTitle + ";[0:a][1:a]amix"},
            1.1);
}

void ExportTwoLayersAtHalfOpacityAndATitle(benchmark::State& state)
{
    test::Draft draft;
    draft.Set(AddTwoLayersAndATitle(draft), {{"blend_enabled", "1"}, {"blend_transparent", "50"}});
    Compare(state, draft,
            {"-i", Footage(), "-i", Footage(), "-filter_complex",
             "[1:v]scale=960:540,format=yuva420p,colorchannelmixer=aa=0.5[inset];[0:v][inset]overlay=480:270," +
                 kTitle + ";[0:a][1:a]amix"},
            1.1);
}

/// A blend mode, which is not affine in the colour: the inset is blended with the footage in RGB within its rectangle,
/// on the conversion threads, and only the title is drawn.
void ExportTwoLayersInTheScreenModeAndATitle(benchmark::State& state)
{
    constexpr int kScreen = 2;
    test::Draft draft;
    draft.Set(AddTwoLayersAndATitle(draft), {{"blend_enabled", "1"}, {"blend_mode", std::to_string(kScreen)}});
    Compare(state, draft,
            {"-i", Footage(), "-i", Footage(), "-filter_complex",
             "[1:v]scale=960:540[inset];[0:v]split[whole][part];[part]crop=960:540:480:270[beneath];"
             "[beneath][inset]blend=all_mode=screen[mixed];[whole][mixed]overlay=480:270," +
                 kTitle + ";[0:a][1:a]amix"},
            1.1);
}

/// Two halves of the footage and a fade of 1 s between them, which the program mixes over the overlap of the two.
void ExportAFadeBetweenTwoClips(benchmark::State& state)
{
    constexpr int kHalfFrames = 150;
    constexpr std::int64_t kFadeMs = 1000;
    test::Draft draft;
    U7TrackClip* first = draft.Add(Footage());
    draft->SetClipDuration(first, {}, test::Frame(kHalfFrames), false, true);
    U7TrackClip* second = draft.Add(Footage(), test::Frame(kHalfFrames), 0);
    draft->SetClipDuration(second, test::Frame(kHalfFrames), test::Frame(2 * kHalfFrames), false, true);
    U7Transition* fade = draft.AddFade(first);
    if (!fade)
        qFatal("the fade was refused");
    fade->SetTimeLen(kFadeMs);
    const QString overlap = QString::number((kHalfFrames / 30.0) + (kFadeMs / 2000.0), 'f', 4);
    Compare(state, draft,
            {"-t", overlap, "-i", Footage(), "-t", overlap, "-i", Footage(), "-filter_complex",
             QString("[0:v][1:v]xfade=transition=fade:duration=1:offset=%1;[0:a][1:a]acrossfade=d=1")
                 .arg(kHalfFrames / 30.0 - kFadeMs / 2000.0, 0, 'f', 4)},
            1.1);
}

void ExportSixCutClipsAndTwoTitles(benchmark::State& state)
{
    constexpr int kClips = 6;
    constexpr int kClipFrames = 50;
    test::Draft draft;
    QStringList reference;
    QString joined;
    for (int clip = 0; clip < kClips; ++clip) {
        const U7Time start = draft->GetTimeLength();
        U7TrackClip* piece = draft.Add(Footage(), start, clip == 0 ? test::Draft::kNewTrack : 0);
        draft->SetClipDuration(piece, start, start + test::Frame(kClipFrames), false, true);
        reference << "-t" << QString::number(kClipFrames / 30.0, 'f', 4) << "-i" << Footage();
        joined += QString("[%1:v][%1:a]").arg(clip);
    }
    struct Title {
        const char* text;
        int from;
        int to;
    };
    constexpr Title kTitles[] = {{"Veldra 标题", 60, 105}, {"第二个 title", 200, 245}};
    QString titles;
    for (const auto& [text, from, to] : kTitles) {
        U7TrackClip* title = draft.AddText(text, test::Frame(from));
        draft->SetClipDuration(title, test::Frame(from), test::Frame(to), false, true);
        titles += QString(",drawtext=font=Noto Sans CJK SC:text=%1:fontsize=90:fontcolor=white:x=700:y=500:"
                          "enable='between(t,%2,%3)'")
                      .arg(text)
                      .arg(from / 30.0, 0, 'f', 4)
                      .arg(to / 30.0, 0, 'f', 4);
    }
    reference << "-filter_complex"
              << joined + QString("concat=n=%1:v=1:a=1[v][a];[v]null").arg(kClips) + titles + "[out]"
              << "-map"
              << "[out]"
              << "-map"
              << "[a]";
    Compare(state, draft, reference, 1.3);
}

const QString& LayerFootage()
{
    static const QString path =
        test::MakeWithFfmpeg("layer.mp4", "-f lavfi -i testsrc2=1920x1080:30 -t 1.5 -preset veryfast");
    return path;
}

const QString& LayerPicture()
{
    static const QString path = test::MakeWithFfmpeg("layer.png", "-f lavfi -i testsrc2=1920x1080 -frames:v 1");
    return path;
}

/// As many different 1080p still pictures as the layer series needs at most, one a file.
const QStringList& LayerPictures()
{
    static const QStringList paths = [] {
        const QString folder = QFileInfo(test::ScratchPath("layers/001.png")).path();
        test::Ffmpeg(QString("-f lavfi -i testsrc2=1920x1080:30 -frames:v 100").split(' ') << folder + "/%03d.png");
        QStringList files;
        for (int file = 1; file <= 100; ++file)
            files << QString("%1/%2.png").arg(folder).arg(file, 3, 10, QChar('0'));
        return files;
    }();
    return paths;
}

double PeakMegabytes()
{
    const QString status = test::ReadFile("/proc/self/status");
    return QRegularExpression(R"(VmHWM:\s*(\d+))").match(status).captured(1).toDouble() / 1024;
}

/// A 1.5 s draft of as many stacked tracks as the argument says, each filled by the file that `source` gives for
/// that layer: its export time and peak memory.
void ExportLayers(benchmark::State& state, const std::function<QString(int)>& source)
{
    for ([[maybe_unused]] auto _ : state) {
        malloc_trim(0);
        test::WriteFile("/proc/self/clear_refs", "5");
        test::Draft draft;
        for (int layer = 0; layer < state.range(0); ++layer)
            draft->SetClipDuration(draft.Add(source(layer)), {}, test::Frame(45), false, true);
        state.SetIterationTime(bench::SecondsOf([&] { ExportDraft(draft); }));
        state.counters["peak_MB"] = PeakMegabytes();
    }
}

void ExportVideoLayers(benchmark::State& state)
{
    ExportLayers(state, [](int) { return LayerFootage(); });
}

void ExportStillLayers(benchmark::State& state)
{
    ExportLayers(state, [](int) { return LayerPicture(); });
}

void ExportLayersOfDifferentStills(benchmark::State& state)
{
    ExportLayers(state, [](int layer) { return LayerPictures().at(layer); });
}

/// A 2 s draft of a video under as many tracks of one sound as the argument says: its export time, and the longest
/// that another thread waited for the draft's lock meanwhile, as an edit or the autosave would.
void ExportSoundTracks(benchmark::State& state)
{
    using namespace std::chrono;
    for ([[maybe_unused]] auto _ : state) {
        test::Draft draft;
        draft.Add(FootageOf(2));
        const QString sound = test::MakeSound("tone.wav", 2);
        for (int track = 0; track < state.range(0); ++track)
            draft.Add(sound);
        std::atomic<bool> exported = false;
        steady_clock::duration longest{};
        std::thread editor([&] {
            while (!exported) {
                const auto asked = steady_clock::now();
                {
                    const std::scoped_lock lock(draft->Mutex());
                }
                longest = std::max(longest, steady_clock::now() - asked);
                std::this_thread::sleep_for(1ms);
            }
        });
        state.SetIterationTime(bench::SecondsOf([&] { ExportDraft(draft); }));
        exported = true;
        editor.join();
        state.counters["longest_wait_ms"] = duration<double, std::milli>(longest).count();
    }
}

double PeakMegabytesOfExportOf(int clips)
{
    malloc_trim(0);
    test::WriteFile("/proc/self/clear_refs", "5");
    test::Draft draft;
    draft.Add(Footage());
    for (int clip = 1; clip < clips; ++clip)
        draft.Add(Footage(), draft->GetTimeLength(), 0);
    ExportDraft(draft);
    return PeakMegabytes();
}

void ExportMemoryOfATenfoldDraft(benchmark::State& state)
{
    for ([[maybe_unused]] auto _ : state) {
        const double peak = state.counters["peak_MB"] = PeakMegabytesOfExportOf(1);
        state.counters["ratio"] = PeakMegabytesOfExportOf(10) / peak;
    }
    state.counters["target"] = 1.2;
}

BENCHMARK(ExportOneClip)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(ExportOneClipAsWholeProcesses)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(ExportSixtySecondsAsWholeProcesses)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(ExportTwoLayersAndATitle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(ExportTwoLayersAtHalfOpacityAndATitle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(ExportTwoLayersInTheScreenModeAndATitle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(ExportAFadeBetweenTwoClips)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(ExportSixCutClipsAndTwoTitles)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(ExportVideoLayers)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Arg(100)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(ExportStillLayers)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Arg(100)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(ExportLayersOfDifferentStills)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Arg(100)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(ExportSoundTracks)->Arg(300)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(ExportMemoryOfATenfoldDraft)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
