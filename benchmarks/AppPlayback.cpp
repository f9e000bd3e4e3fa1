/*
 * Plays a titled video through once in the editor's window, from a key press until the cutter
 * signals the end, and derives the share of skipped frames from the times it reported.
 */
#include "support/AppEditor.h"
#include "support/Media.h"

#include <QEventLoop>
#include <benchmark/benchmark.h>

#include <set>

namespace {

/// Ten seconds of 1080p under a title, in the editor's window. At most 2 % of the frames should be skipped.
void VideoWithTitleInTheMonitor(benchmark::State& state)
{
    constexpr int kFrames = 300;
    test::AppEditor editor;
    editor.Add(test::MakeVideo("film.mp4", {.size = {1920, 1080}, .frames = kFrames, .sound = "sine=440"}));
    editor->SetClipDuration(editor.AddText("A title"), {}, test::Frame(kFrames), false, true);
    editor->ClearSelection();

    QEventLoop playing;
    // A set, so that a time reported twice counts as one frame.
    std::set<U7Time> shown;
    QObject::connect(editor.Cutter(), &U7Cutter::updateTime, &playing, [&](const U7Time& time) { shown.insert(time); });
    QObject::connect(editor.Cutter(), &U7Cutter::endPlay, &playing, &QEventLoop::quit);
    for (auto _ : state) {
        editor.Press(Qt::Key_Space);
        playing.exec();
    }
    // Times at or past the end would otherwise make up for skipped frames.
    shown.erase(shown.lower_bound(test::Frame(kFrames)), shown.end());
    // With 294 distinct times left of 300 this gives 2.0.
    state.counters["skipped_percent"] = 100.0 * static_cast<double>(kFrames - std::ssize(shown)) / kFrames;
}
BENCHMARK(VideoWithTitleInTheMonitor)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
