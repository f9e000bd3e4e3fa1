// One cut and one undo in a draft of 100 and of 1,000 clips; the larger may cost at most 12 times the smaller.

#include "support/Draft.h"
#include "support/Media.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int kClipFrames = 60;

/// Cuts the middle clip and takes that back, over and over, timing one of the two.
void CutAndUndo(benchmark::State& state, bool timeUndo)
{
    static const QString video = test::MakeVideo("clip.mp4", {.frames = kClipFrames});
    const auto clipCount = static_cast<int>(state.range(0));
    test::Draft draft;
    for (int index = 0; index < clipCount; ++index)
        draft.Add(video, test::Frame(index * kClipFrames), index == 0 ? test::Draft::kNewTrack : 0);
    U7TrackClip* middle = draft->GetClip(0, clipCount / 2);

    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        draft->CutClip(middle->GetTrackPos() + test::Frame(kClipFrames / 2), {middle}, U7Cutter::kCutSplit);
        const auto cut = std::chrono::steady_clock::now();
        draft.Undo();
        const auto undone = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(timeUndo ? undone - cut : cut - start).count());
    }
}

} // namespace

BENCHMARK_CAPTURE(CutAndUndo, cut, false)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(500)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CutAndUndo, undo, true)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(500)
    ->Unit(benchmark::kMicrosecond);
