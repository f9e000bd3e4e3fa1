#include "clipmodel/U7TrackClip.h"
#include "support/AppSession.h"
#include "support/Media.h"
#include "support/Wait.h"
#include "timeline/TimelineScene.h"
#include "timeline/TimelineWidget.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace std::chrono_literals;

namespace {

constexpr int kClipFrames = 60;
/// Ten of the clips about fill the view.
constexpr int kZoomLevel = 29;

/// The timeline panel on screen, with that many video clips in a row.
struct Stage {
    explicit Stage(std::int64_t clips)
    {
        const QString video = test::MakeVideo("video.mp4", {.frames = kClipFrames, .sound = "sine=440"});
        for (int index = 0; index < clips; ++index)
            last = draft.Add(video, test::Frame(index * kClipFrames), index == 0 ? test::Draft::kNewTrack : 0);
        draft->Preview({});
        panel.resize(1200, 400);
        panel.show();
        test::RunEventsFor(200ms);
        panel.GetScene()->SetStepMs(kZoomLevel);
        test::RunEventsFor(1s);
    }

    /// One turn for the scene to tell the view, and one for the view to paint.
    static void Repaint()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }

    test::AppDraft draft;
    TimelineWidget panel;
    U7TrackClip* last = nullptr;
};

/// With 1,000 clips this may take twice what it takes with 10.
void PlayheadMove(benchmark::State& state)
{
    const Stage stage(state.range(0));
    int frame = 0;
    for (auto _ : state) {
        stage.draft->Preview(test::Frame(frame += frame < 500 ? 3 : -frame));
        Stage::Repaint();
    }
}
BENCHMARK(PlayheadMove)->Arg(10)->Arg(1000)->Iterations(2000)->Unit(benchmark::kMicrosecond);

/// With 1,000 clips this may take 12 times what it takes with 100.
void MoveClip(benchmark::State& state)
{
    const Stage stage(state.range(0));
    for (auto _ : state) {
        stage.draft->MoveClip(stage.last, stage.last->GetTrackPos() + test::Frame(1), 0);
        Stage::Repaint();
    }
}
BENCHMARK(MoveClip)->Arg(100)->Arg(1000)->Iterations(200)->Unit(benchmark::kMicrosecond);

} // namespace
