// Starts of whole processes, as a user meets them: an empty script against the bare interpreter and against the ffmpeg
// program's empty run, the three by turns, and the editor until its start window shows.

#include "PlatformPaths.h"
#include "support/Program.h"
#include "support/Sandbox.h"
#include "support/Stopwatch.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>

namespace {

/// Turns of each program: a load that comes and goes meets all of them.
constexpr int kTurns = 5;

double Median(std::vector<double> values)
{
    std::ranges::sort(values);
    return values[values.size() / 2];
}

/// The seconds of a whole run of the command, to its end; qFatal when it fails.
double SecondsOfRun(const QStringList& command)
{
    test::Finished run;
    const double seconds = bench::SecondsOf([&] { run = test::Run(command); });
    if (!run.succeeded)
        qFatal("%s failed: %s", qPrintable(command.join(' ')), run.errors.right(2000).constData());
    return seconds;
}

/// The time is what an empty script takes beyond the bare interpreter (medians of the turns); `ffmpeg_ms` is the
/// median of the ffmpeg program's empty runs.
void EmptyScript(benchmark::State& state)
{
    const QString interpreter = "/usr/bin/python3.11";
    const QStringList bare = {interpreter, "-c", "pass"};
    const QStringList script = {interpreter, "-c", "from VeldraAPI import VeldraAPI\napi = VeldraAPI()\n"};
    const QStringList ffmpeg = {"ffmpeg",  "-v",        "error", "-f", "lavfi", "-i",
                                "nullsrc", "-frames:v", "1",     "-f", "null",  "-"};
    qputenv("PYTHONPATH", QFile::encodeName(platform::ProgramFolder()));
    // As a script is run: the backend is the module's own choice.
    qunsetenv("U7_RENDER_BACKEND");
    std::vector<double> bares;
    std::vector<double> scripts;
    std::vector<double> ffmpegs;
    for ([[maybe_unused]] auto _ : state) {
        for (int turn = 0; turn < kTurns; ++turn) {
            bares.push_back(SecondsOfRun(bare));
            scripts.push_back(SecondsOfRun(script));
            ffmpegs.push_back(SecondsOfRun(ffmpeg));
        }
        state.SetIterationTime(Median(scripts) - Median(bares));
    }
    state.counters["bare_ms"] = Median(bares) * 1000;
    state.counters["script_ms"] = Median(scripts) * 1000;
    state.counters["ffmpeg_ms"] = Median(ffmpegs) * 1000;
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

/// The seconds from the editor's start until its start window shows, in a home of its own; nothing when it does not
/// show within a minute.
std::optional<double> EditorStart(int turn)
{
    // It runs from a copy, so that what it writes beside itself stays in the sandbox.
    const QString copy = test::ScratchPath(QString("installed-%1/Veldra").arg(turn));
    QFile::copy(platform::ProgramFolder() + "/Veldra", copy);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LD_LIBRARY_PATH", platform::ProgramFolder());
    environment.insert("HOME", test::ScratchPath(QString("home-%1").arg(turn)));
    QProcess editor;
    editor.setProcessEnvironment(environment);
    editor.setStandardOutputFile(QProcess::nullDevice());
    editor.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    editor.start(copy);
    std::optional<double> seconds;
    while (!seconds && timer.elapsed() < 60'000 && editor.state() != QProcess::NotRunning) {
        if (StartWindowShows(editor.processId()))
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
            const std::optional<double> seconds = EditorStart(turn);
            if (!seconds)
                return state.SkipWithError("the start window did not show");
            times.push_back(*seconds);
        }
        state.SetIterationTime(Median(times));
    }
}

} // namespace

BENCHMARK(EmptyScript)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(EditorWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
