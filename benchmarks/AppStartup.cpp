// Starts of whole processes, as a user meets them: an empty script against the bare interpreter and against the ffmpeg
// program's empty run, the three by turns, the editor until its start window shows, and the editor started on a draft
// until its monitor shows the draft's first frame, in a new home and again in a home where it has run before.

#include "PlatformPaths.h"
#include "session/U7ProjectManager.h"
#include "support/Draft.h"
#include "support/Media.h"
#include "support/Program.h"
#include "support/Sandbox.h"
#include "support/Stopwatch.h"
#include "support/Turns.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>

namespace {

/// Turns of each program: a load that comes and goes meets all of them.
constexpr int kTurns = 5;

/// The time is what an empty script takes beyond the bare interpreter (medians of the turns); `ffmpeg_ms` is the
/// median of the ffmpeg program's empty runs.
void EmptyScript(benchmark::State& state)
{
    const QString interpreter = "/usr/bin/python3.11";
    const QStringList bare = {interpreter, "-c", "pass"};
    const QStringList script = {interpreter, "-c", "from VeldraAPI import VeldraAPI\napi = VeldraAPI()\n"};
    const QStringList ffmpeg = {"ffmpeg",  "-v",        "error", "-f", "lavfi", "-i",
                                "nullsrc", "-frames:v", "1",     "-f", "null",  "-"};
    bench::RunScriptsAsUsersDo();
    std::vector<double> bares;
    std::vector<double> scripts;
    std::vector<double> ffmpegs;
    for ([[maybe_unused]] auto _ : state) {
        for (int turn = 0; turn < kTurns; ++turn) {
            bares.push_back(bench::SecondsOfRun(bare));
            scripts.push_back(bench::SecondsOfRun(script));
            ffmpegs.push_back(bench::SecondsOfRun(ffmpeg));
        }
        state.SetIterationTime(bench::Median(scripts) - bench::Median(bares));
    }
    state.counters["bare_ms"] = bench::Median(bares) * 1000;
    state.counters["script_ms"] = bench::Median(scripts) * 1000;
    state.counters["ffmpeg_ms"] = bench::Median(ffmpegs) * 1000;
}

QString Xtool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    tool.waitForFinished();
    return QString::fromUtf8(tool.readAllStandardOutput());
}

/// Whether a window of the process other than its splash is on show.
bool StartWindowShows(qint64 pid)
{
    const QStringList windows =
        Xtool("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)}).split('\n', Qt::SkipEmptyParts);
    return std::ranges::any_of(windows, [](const QString& window) {
        const QString type = Xtool("xprop", {"-id", window, "_NET_WM_WINDOW_TYPE"});
        return type.contains("_NET_WM_WINDOW_TYPE") && !type.contains("_NET_WM_WINDOW_TYPE_SPLASH");
    });
}

/// The colour of the draft's clip, a hue that nothing else of the editor wears.
constexpr QRgb kClipColour = qRgb(200, 40, 160);

/// Whether the screen shows a picture of the clip's hue, as tall as a small monitor's at least: the pictures of the
/// clip in the timeline's track, which are no taller than the track, do not count. Its brightness is left open: a
/// first start dims the editor under its guide. The editor is the only program on the screen, and one look at the
/// whole screen is quicker than asking for its windows.
bool ShowsTheClip(qint64 /*pid*/)
{
    constexpr int kRowsAtLeast = 150;
    constexpr int kPixelsInARowAtLeast = 200;
    constexpr int kDarkest = 40;
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    int rows = 0;
    for (int y = 0; y < shot.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        int matching = 0;
        for (int x = 0; x < shot.width(); ++x) {
            const int red = qRed(row[x]);
            const int green = qGreen(row[x]);
            const int blue = qBlue(row[x]);
            matching += red >= kDarkest && red >= 2 * green && blue >= 2 * green && 2 * blue >= red && blue <= red;
        }
        rows += matching >= kPixelsInARowAtLeast;
    }
    return rows >= kRowsAtLeast;
}

/// A saved draft of one 1080p clip of kClipColour; its folder.
QString MakeDraft()
{
    const QString clip = test::ScratchPath("draft-clip.mp4");
    test::Ffmpeg({"-f", "lavfi", "-i",
                  QString("color=c=0x%1:s=1920x1080:r=30").arg(kClipColour & 0xFFFFFF, 6, 16, QChar('0')), "-t", "5",
                  "-pix_fmt", "yuv420p", "-color_range", "tv", "-colorspace", "bt709", clip});
    test::Draft draft;
    draft.Add(clip);
    U7ProjectManager& projects = U7ProjectManager::Instance();
    if (!projects.SaveProject())
        qFatal("the draft was not saved");
    return projects.GetProjectPath();
}

/// The seconds from the editor's start, with `arguments`, until `shown` is true of its process, in a home of its own;
/// nothing when that does not happen within a minute.
std::optional<double> EditorStart(const QString& name, int turn, const QStringList& arguments,
                                  const std::function<bool(qint64 pid)>& shown)
{
    // It runs from a copy, so that what it writes beside itself stays in the sandbox.
    const QString copy = test::ScratchPath(QString("%1-installed-%2/Veldra").arg(name).arg(turn));
    QFile::copy(platform::ProgramFolder() + "/Veldra", copy);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LD_LIBRARY_PATH", platform::ProgramFolder());
    environment.insert("HOME", test::ScratchPath(QString("%1-home-%2").arg(name).arg(turn)));
    QProcess editor;
    editor.setProcessEnvironment(environment);
    editor.setStandardOutputFile(QProcess::nullDevice());
    editor.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    editor.start(copy, arguments);
    std::optional<double> seconds;
    while (!seconds && timer.elapsed() < 60'000 && editor.state() != QProcess::NotRunning) {
        if (shown(editor.processId()))
            seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        else
            QThread::msleep(2);
    }
    editor.kill();
    editor.waitForFinished();
    return seconds;
}

/// The median of the turns' times to the start window.
void EditorWindow(benchmark::State& state)
{
    std::vector<double> times;
    for ([[maybe_unused]] auto _ : state) {
        for (int turn = 0; turn < kTurns; ++turn) {
            const std::optional<double> seconds = EditorStart("window", turn, {}, StartWindowShows);
            if (!seconds)
                return state.SkipWithError("the start window did not show");
            times.push_back(*seconds);
        }
        state.SetIterationTime(bench::Median(times));
    }
}

/// The command line that opens a copy of the draft of its own, as `name`'s turn; empty when it was not copied.
QStringList OpenCopyOf(const QString& draft, const QString& name, int turn)
{
    // The scene file is named after its folder.
    const QString folder =
        test::ScratchPath(QString("%1-drafts-%2/%3").arg(name).arg(turn).arg(QFileInfo(draft).fileName()));
    if (!test::Run({"cp", "-r", "--", draft, folder}).succeeded)
        return {};
    return {"-p", QFileInfo(folder).path(), "-s", QFileInfo(folder).fileName()};
}

/// The editor started on a draft, as the command line opens one: the median of the turns' times until its monitor
/// shows the draft's first frame. Each turn opens a copy of the draft of its own, in a new home.
void EditorFirstFrame(benchmark::State& state)
{
    const QString draft = MakeDraft();
    std::vector<double> times;
    for ([[maybe_unused]] auto _ : state) {
        for (int turn = 0; turn < kTurns; ++turn) {
            const QStringList arguments = OpenCopyOf(draft, "draft", turn);
            if (arguments.isEmpty())
                return state.SkipWithError("the draft was not copied");
            const std::optional<double> seconds = EditorStart("draft", turn, arguments, ShowsTheClip);
            if (!seconds)
                return state.SkipWithError("the draft's first frame did not show");
            times.push_back(*seconds);
        }
        state.SetIterationTime(bench::Median(times));
    }
}

/// The same, on a user's next day: each turn's home is one where the editor has already opened that draft once and
/// shown its first frame, so that what it keeps between runs (the programs it linked, the list of installed fonts)
/// is there. The median of the second starts' times.
void EditorFirstFrameLater(benchmark::State& state)
{
    const QString draft = MakeDraft();
    std::vector<double> times;
    for ([[maybe_unused]] auto _ : state) {
        for (int turn = 0; turn < kTurns; ++turn) {
            const QStringList arguments = OpenCopyOf(draft, "later", turn);
            if (arguments.isEmpty())
                return state.SkipWithError("the draft was not copied");
            if (!EditorStart("later", turn, arguments, ShowsTheClip))
                return state.SkipWithError("the draft's first frame did not show on the first day");
            const std::optional<double> seconds = EditorStart("later", turn, arguments, ShowsTheClip);
            if (!seconds)
                return state.SkipWithError("the draft's first frame did not show on the next day");
            times.push_back(*seconds);
        }
        state.SetIterationTime(bench::Median(times));
    }
}

} // namespace

BENCHMARK(EmptyScript)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(EditorWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(EditorFirstFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(EditorFirstFrameLater)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
