// Opening a draft of Chinese subtitles. Until the first one can be drawn, 200 should take at most three times as long
// as 20, because a glyph is rasterised only when it is needed. The load alone shows what each further subtitle costs.

#include "session/U7ProjectManager.h"
#include "support/Draft.h"
#include "text/U7TextClip.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kCharactersPerSubtitle = 12;
constexpr int kDistinctCharacters = 2500;

QString SubtitleText(int index)
{
    QString text;
    for (int i = 0; i < kCharactersPerSubtitle; ++i)
        text += QChar(0x4E00 + 7 * ((index * kCharactersPerSubtitle + i) % kDistinctCharacters));
    return text;
}

/// Saves and closes the open draft with that many subtitles in it, and returns its folder.
QString WriteSubtitles(test::Draft& draft, int count)
{
    for (int i = 0; i < count; ++i) {
        U7TrackClip* clip = draft.AddText(SubtitleText(i), test::Frame(90 * i), i == 0 ? test::Draft::kNewTrack : 0);
        clip->SetParameters({{"fontSize", "24"}, {"enable_outline", "1"}});
        static_cast<U7TextClip*>(clip)->SetGroupIndex(0);
    }
    U7ProjectManager& projects = U7ProjectManager::Instance();
    const QString folder = projects.GetProjectPath();
    projects.SaveProject();
    projects.CloseProject();
    return folder;
}

/// Closing the draft closes its fonts, so every round starts without cached glyphs.
template <bool kUntilFirstGlyphs>
void OpenSubtitles(benchmark::State& state)
{
    test::Draft draft;
    const int count = static_cast<int>(state.range(0));
    const QString folder = WriteSubtitles(draft, count);
    for (auto _ : state) {
        U7ProjectManager::Instance().OpenProject(folder, {});
        const std::vector<U7TrackClip*> clips = draft->GetClips();
        if (std::ssize(clips) != count) {
            state.SkipWithError("subtitles were lost");
            break;
        }
        if (kUntilFirstGlyphs)
            GlyphCache::Instance().Prepare(static_cast<U7TextClip*>(clips.front())->GetCharacterGlyph());
        state.PauseTiming();
        U7ProjectManager::Instance().CloseProject();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(OpenSubtitles<true>)
    ->Name("OpenSubtitles/UntilTheFirstCanBeDrawn")
    ->Arg(20)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The middle size shows whether each subtitle costs the same however many there are.
BENCHMARK(OpenSubtitles<false>)
    ->Name("OpenSubtitles/LoadAlone")
    ->Arg(20)
    ->Arg(110)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
