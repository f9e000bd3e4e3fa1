#include "Audio/AudioReader.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Stopwatch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kSeconds = 6;

/// A long video with sound, whose index makes each open of it cost.
const QString& LongVideo()
{
    static const QString path =
        test::MakeWithFfmpeg("long.mp4", "-f lavfi -i testsrc=s=64x64:r=30:d=900 -f lavfi -i sine=440:d=900 "
                                         "-c:v libx264 -preset ultrafast -g 30 -c:a aac -ac 2");
    return path;
}

const QString& ShortSound()
{
    static const QString path = test::MakeSound("short.m4a", kSeconds + 2, "sine=440");
    return path;
}

/// As many readers as the argument, each read a step in turn as a mix reads its sounds, some beyond the readers that
/// may hold decoding state at once. Target: a second of sound mixed of 300 in well under a second, as one of 128 is,
/// and no step after the first far longer than the others.
void Mix(benchmark::State& state, const QString& path)
{
    const auto count = static_cast<int>(state.range(0));
    double seconds = 0;
    std::int64_t takenUp = 0;
    double longest = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<AudioReader>> readers;
        for (int index = 0; index < count; ++index) {
            readers.push_back(std::make_unique<AudioReader>(path));
            readers.back()->Seek(index * 331);
        }
        const std::int64_t before = AudioReader::TakenUpCount();
        for (int step = 0; step < kSeconds * U7Audio::kSampleRate / U7Audio::kSamplesPerStep; ++step) {
            const double took = bench::SecondsOf([&] {
                for (const auto& reader : readers)
                    benchmark::DoNotOptimize(reader->Read(U7Audio::kSamplesPerStep));
            });
            seconds += took;
            // The first step takes up every reader beyond the bound at once.
            if (step > 0)
                longest = std::max(longest, took);
        }
        takenUp += AudioReader::TakenUpCount() - before;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["s_per_s_of_sound"] = seconds / iterations / kSeconds;
    state.counters["take_ups"] = static_cast<double>(takenUp) / iterations;
    // A step of the mix is a thirtieth of a second of sound; one that takes much longer is heard as a gap.
    state.counters["longest_step_ms"] = longest * 1000;
}

void MixOfALongVideo(benchmark::State& state)
{
    Mix(state, LongVideo());
}
BENCHMARK(MixOfALongVideo)->Arg(128)->Arg(150)->Arg(300)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void MixOfAShortSound(benchmark::State& state)
{
    Mix(state, ShortSound());
}
BENCHMARK(MixOfAShortSound)->Arg(128)->Arg(150)->Arg(300)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
