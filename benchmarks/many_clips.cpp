/*
 * Checks how many decoders a thousand timeline clips keep open, from opening them through playing
 * each to leaving them idle. The clips are built over fifty copies of one video, and decoders are
 * counted after opening, after each clip's turn and at the end. The clips live inside the
 * iteration, so they are gone before the engine is shut down. The run fails if the pool's usual
 * limit is passed or if idle decoders do not close in time.
 */
#include "clips/U7VideoClip.h"
#include "media/DecoderPool.h"
#include "media/U7VideoContext.h"
#include "session/U7VideoAPI.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

constexpr int kClipCount = 1000;
constexpr int kFileCount = 50;
constexpr int kFramesPerClip = 3;

double OpenFileCount()
{
    // Each open descriptor of the process is an entry in /dev/fd. The System flag brings in those
    // that are not ordinary files, such as sockets and pipes.
    return static_cast<double>(QDir("/dev/fd").entryList(QDir::AllEntries | QDir::System).size());
}

std::vector<std::unique_ptr<U7VideoClip>> OpenClips(const QStringList& files)
{
    std::vector<std::unique_ptr<U7VideoClip>> clips;
    for (int i = 0; i < kClipCount; ++i) {
        // Files are handed out in turn: with fifty of them, each serves twenty clips, and clip 73
        // gets file 23 and starts at frame 23.
        const U7Material material(ResourceType::Video, files[i % files.size()], "clip");
        U7VideoClip& clip = *clips.emplace_back(std::make_unique<U7VideoClip>(&material));
        clip.Initialize({});
        clip.ChangeTrackPos(U7Time::FromFrame(i % 50), true);
    }
    return clips;
}

/// Opens a thousand clips and plays the start of each. Decoders must open on first use, stay few, and close when idle.
void ThousandClips(benchmark::State& state)
{
    U7VideoAPI::Initialize("1.0", "bench");
    U7VideoClip::SetGenProxyVideo(false);
    // The footage is made and read once, then written under fifty names, so that the clips open
    // distinct paths.
    const QByteArray footage = test::ReadFile(test::MakeVideo("footage.mp4", {.sound = "sine=440"}));
    QStringList files;
    for (int i = 0; i < kFileCount; ++i)
        files << test::WriteFile(test::ScratchPath(QString("footage%1.mp4").arg(i)), footage);

    for ([[maybe_unused]] auto iteration : state) {
        QElapsedTimer timer;
        timer.start();
        const auto clips = OpenClips(files);
        state.counters["open_ms"] = static_cast<double>(timer.elapsed());
        state.counters["decoders_at_open"] = U7VideoContext::OpenDecoderCount();

        int mostDecoders = 0;
        for (const auto& clip : clips) {
            // Times are on the timeline, so they count from the clip's own start: one placed at
            // frame 23 plays frames 23, 24 and 25.
            for (int frame = 0; frame < kFramesPerClip; ++frame)
                clip->Play((clip->GetTrackPos() + U7Time::FromFrame(frame)).toNormalTime(), PlayContent::All);
            mostDecoders = std::max(mostDecoders, U7VideoContext::OpenDecoderCount());
        }
        state.counters["most_decoders"] = mostDecoders;
        state.counters["open_files"] = OpenFileCount();

        state.PauseTiming();
        // The clips are still alive here, so the count can reach zero only if decoders close
        // through idleness, not through their owners' destruction. The wait is kept out of the
        // measured time.
        const bool closed =
            test::WaitUntil([] { return U7VideoContext::OpenDecoderCount() == 0; }, std::chrono::minutes(2));
        state.ResumeTiming();
        // Exactly the limit still passes; only one more is a failure.
        if (mostDecoders > static_cast<int>(DecoderPool::kUsualLimit) || !closed)
            state.SkipWithError("too many decoders were open, or idle ones stayed open");
    }
    U7VideoAPI::Uninitialize();
}
BENCHMARK(ThousandClips)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
