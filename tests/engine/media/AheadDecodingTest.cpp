#include "media/U7VideoContextImpl.h"
#include "media/VideoProbe.h"
#include "support/Media.h"
#include "support/Sandbox.h"

#include <QDir>
#include <gtest/gtest.h>

#include <numeric>
#include <thread>

namespace {

struct Shown {
    std::int64_t timeMs;
    int number;
    bool pastEnd;

    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& shown, std::ostream* out)
{
    *out << "frame " << shown.number << " at " << shown.timeMs << (shown.pastEnd ? " past the end" : "");
}

Shown PlayTo(U7VideoContextImpl& decoder, std::int64_t ms)
{
    decoder.Play(ms);
    const U7Image image = decoder.Image();
    return {decoder.Current().timeMs, image.IsEmpty() ? -1 : test::NumberOf(image.ToQImage()), decoder.PlayEnd()};
}

/// Two seconds at 30 frames per second, a key frame every 10.
const QString& Footage()
{
    static const QString path = test::MakeVideo("ahead.mp4", {.options = {"-g", "10"}});
    return path;
}

std::vector<std::int64_t> Steps(std::int64_t fromMs, std::int64_t toMs, double framesPerStep)
{
    std::vector<std::int64_t> times;
    for (double frame = 0; fromMs + static_cast<std::int64_t>(frame * 1000 / 30) < toMs; frame += framesPerStep)
        times.push_back(fromMs + static_cast<std::int64_t>(frame * 1000 / 30));
    return times;
}

std::vector<std::int64_t> Joined(std::initializer_list<std::vector<std::int64_t>> parts)
{
    return std::accumulate(parts.begin(), parts.end(), std::vector<std::int64_t>{}, [](auto all, const auto& part) {
        all.insert(all.end(), part.begin(), part.end());
        return all;
    });
}

struct Route {
    const char* name;
    std::vector<std::int64_t> times;
};

class EveryRoute : public testing::TestWithParam<Route> {};

INSTANTIATE_TEST_SUITE_P(
    AheadDecoding, EveryRoute,
    testing::Values(Route{"SeekBack", Joined({Steps(0, 1000, 1), Steps(200, 700, 1)})},
                    Route{"SpeedChange", Joined({Steps(0, 600, 1), Steps(600, 1400, 2), Steps(1400, 1700, 0.5)})},
                    Route{"JumpAhead", Joined({Steps(0, 300, 1), Steps(1300, 1600, 1)})},
                    Route{"PastTheEnd", Joined({Steps(1600, 2300, 1), Steps(0, 200, 1)})},
                    Route{"ScrubBackThenPlay", Joined({{900, 866, 833, 800, 766}, Steps(766, 1200, 1)})},
                    Route{"FreezeFrame", {0, 33, 66, 100, 100, 100, 100, 133, 166, 166, 200}}),
    [](const testing::TestParamInfo<Route>& info) { return info.param.name; });

TEST_P(EveryRoute, GivesTheFramesThatDecodingEachRequestAfreshGives)
{
    const VideoParam param = *VideoProbe::Describe(Footage());
    U7VideoContextImpl player(Footage(), param);
    bool decodedAhead = false;
    for (const std::int64_t ms : GetParam().times) {
        U7VideoContextImpl fresh(Footage(), param);
        const Shown expected = PlayTo(fresh, ms);
        ASSERT_EQ(PlayTo(player, ms), expected) << "at " << ms << " ms";
        decodedAhead = decodedAhead || player.IsDecodingAhead();
    }
    EXPECT_TRUE(decodedAhead);
}

int ThreadCount()
{
    return static_cast<int>(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

TEST(AheadDecoding, AClosedDecoderHasStoppedItsThreadAndLeftNoneBehind)
{
    const QString path = test::MakeVideo("long.mp4", {.size = {1280, 720}, .frames = 300});
    const VideoParam param = *VideoProbe::Describe(path);
    // The thread checker starts a thread of its own when the process starts its second one.
    std::thread([] {}).join();
    const int before = ThreadCount();
    {
        U7VideoContextImpl decoder(path, param);
        for (const std::int64_t ms : {0, 33, 66})
            decoder.Play(ms);
        ASSERT_TRUE(decoder.IsDecodingAhead());
        EXPECT_GT(ThreadCount(), before);
    }
    EXPECT_EQ(ThreadCount(), before);
}

} // namespace
