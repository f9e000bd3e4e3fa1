// Opening and saving a draft should cost in proportion to its clips.

#include "session/U7ProjectManager.h"
#include "support/Draft.h"
#include "support/Media.h"

#include <benchmark/benchmark.h>

namespace {

/// Mostly pieces of one video joined by fades, with a caption over every fourth.
void Fill(test::Draft& draft, std::int64_t clips)
{
    static const QString video = test::MakeVideo("drafts.mp4", {.sound = "sine=440"});
    U7TrackClip* last = draft.Add(video);
    int captionTrack = test::Draft::kNewTrack;
    for (std::int64_t clip = 1; clip < clips; ++clip) {
        if (clip % 5 == 0) {
            U7TrackClip* caption =
                draft.AddText(QString("字幕 caption %1").arg(clip), last->GetTrackPos(), captionTrack);
            captionTrack = caption->GetTrack()->GetIndex();
        } else {
            draft.AddFade(std::exchange(last, draft.Add(video, last->GetEndPos(), 0)));
        }
    }
}

void SaveDraft(benchmark::State& state)
{
    test::Draft draft;
    Fill(draft, state.range(0));
    for ([[maybe_unused]] auto iteration : state) {
        if (!U7ProjectManager::Instance().SaveProject())
            state.SkipWithError("the draft was not saved");
    }
}

void OpenDraft(benchmark::State& state)
{
    test::Draft draft;
    Fill(draft, state.range(0));
    U7ProjectManager& manager = U7ProjectManager::Instance();
    manager.SaveProject();
    for ([[maybe_unused]] auto iteration : state) {
        manager.OpenProject(manager.GetProjectPath(), {});
        if (std::ssize(draft->GetClips()) != state.range(0))
            state.SkipWithError("clips are missing");
    }
}

} // namespace

BENCHMARK(SaveDraft)->Arg(100)->Arg(1000)->Iterations(20)->Unit(benchmark::kMillisecond);
// An open of 100 clips takes a few milliseconds, which a busy machine can double for a moment: the median of a few
// rounds stands for the run.
BENCHMARK(OpenDraft)->Arg(100)->Arg(1000)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(
    benchmark::kMillisecond);
