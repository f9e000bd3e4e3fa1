/*
 * Checks that decoding ahead on a second thread changes nothing a viewer can see, ends with its
 * decoder and keeps to its bounds. The route tests play a list of times on one lasting decoder and
 * compare each answer with that of a new decoder asked for that time alone. Another test counts
 * the threads of the process before, during and after a decoder's life. The last ones drive
 * AheadDecoder directly with NumberedFrames, a source that counts how often it is asked, to see
 * where the thread stops and when it goes on.
 */
#include "media/AheadDecoder.h"
#include "media/U7VideoContextImpl.h"
#include "media/VideoProbe.h"
#include "support/Media.h"
#include "support/Sandbox.h"

#include <QDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <numeric>
#include <thread>

namespace {

// What one request yields. All three fields are compared, so the right picture with a wrong time
// or end flag still fails. A number of -1 means that there was no image.
struct Shown {
    std::int64_t timeMs;
    int number;
    bool pastEnd;

    bool operator==(const Shown&) const = default;
};

// GoogleTest finds this by its name and the argument's namespace, and prints a failed comparison
// with it.
void PrintTo(const Shown& shown, std::ostream* out)
{
    *out << "frame " << shown.number << " at " << shown.timeMs << (shown.pastEnd ? " past the end" : "");
}

// Play has to come first: the image, the time and the end flag are read from the state it leaves.
Shown PlayTo(U7VideoContextImpl& decoder, std::int64_t ms)
{
    decoder.Play(ms);
    const U7Image image = decoder.Image();
    return {decoder.Current().timeMs, image.IsEmpty() ? -1 : test::NumberOf(image.ToQImage()), decoder.PlayEnd()};
}

/// Two seconds at 30 frames per second, a key frame every 10.
const QString& Footage()
{
    // Encoded at the first call and then shared by the tests of this process.
    static const QString path = test::MakeVideo("ahead.mp4", {.options = {"-g", "10"}});
    return path;
}

// Times from fromMs up to but not including toMs. Steps may be fractions of a frame: half steps
// from 1400 give 1400, 1416, 1433.
std::vector<std::int64_t> Steps(std::int64_t fromMs, std::int64_t toMs, double framesPerStep)
{
    std::vector<std::int64_t> times;
    // Each time is cut to milliseconds from the whole distance, not added to the one before, so
    // the rounding does not pile up: 0, 33, 66, 100.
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

// The name becomes part of the test's name, for which GoogleTest accepts only letters, digits and
// underscores.
struct Route {
    const char* name;
    std::vector<std::int64_t> times;
};

class EveryRoute : public testing::TestWithParam<Route> {};

// The footage ends at 2000 ms, so the routes that go up to 2300 also run past the end and then
// come back.
INSTANTIATE_TEST_SUITE_P(
    AheadDecoding, EveryRoute,
    testing::Values(Route{"SeekBack", Joined({Steps(0, 1000, 1), Steps(200, 700, 1)})},
                    Route{"SpeedChange", Joined({Steps(0, 600, 1), Steps(600, 1400, 2), Steps(1400, 1700, 0.5)})},
                    Route{"FourTimesAsFast", Joined({Steps(0, 2300, 4), Steps(100, 1000, 4)})},
                    Route{"SpeedCurve", {0,   10,  25,   45,   70,   100,  140,  190,  250,  320,  400,  490,  590, 700,
                                         820, 940, 1050, 1150, 1240, 1320, 1390, 1450, 1500, 1540, 1570, 1590, 1600}},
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
        // Knows nothing of earlier requests, so no frame left over from them can spoil the answer
        // it is compared by.
        U7VideoContextImpl fresh(Footage(), param);
        const Shown expected = PlayTo(fresh, ms);
        ASSERT_EQ(PlayTo(player, ms), expected) << "at " << ms << " ms";
        // Once is enough, as a jump may interrupt decoding ahead. Without this check a player that
        // never did it would pass unnoticed.
        decodedAhead = decodedAhead || player.IsDecodingAhead();
    }
    EXPECT_TRUE(decodedAhead);
}

// Linux keeps one directory per thread there.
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
        // Without a thread at work here, equal counts before and after would prove nothing.
        ASSERT_TRUE(decoder.IsDecodingAhead());
        EXPECT_GT(ThreadCount(), before);
    }
    EXPECT_EQ(ThreadCount(), before);
}

/// Frames of one size, numbered in the order they are decoded.
class NumberedFrames {
public:
    // Rounds up to whole rows: 1024 bytes make one row, 1025 make two.
    explicit NumberedFrames(std::size_t bytes) : m_rows(static_cast<int>((bytes + kRowBytes - 1) / kRowBytes)) {}

    // Called on the decoding thread. Grey pixels take one byte each and the alignment of 1 adds no
    // padding, so the frame's size is width times rows. Its number goes where the time belongs,
    // which lets the test recognise it.
    AheadDecoder::Result operator()()
    {
        u7video::av::FramePtr frame = u7video::av::MakeFrame();
        frame->format = AV_PIX_FMT_GRAY8;
        frame->width = kRowBytes;
        frame->height = m_rows;
        EXPECT_EQ(av_frame_get_buffer(frame.get(), 1), 0);
        return {{std::move(frame), m_decoded++}, false};
    }

    /// The count a while after it has reached `count`, which shows whether the thread stopped there.
    int CountAfterReaching(int count) const
    {
        using namespace std::chrono_literals;
        // Gives up after ten seconds, so a thread that stalls shows as a count too low; one that
        // runs on during the extra 100 ms shows as a count too high.
        for (const auto deadline = std::chrono::steady_clock::now() + 10s;
             m_decoded < count && std::chrono::steady_clock::now() < deadline;)
            std::this_thread::sleep_for(5ms);
        std::this_thread::sleep_for(100ms);
        return m_decoded;
    }

private:
    static constexpr int kRowBytes = 1024;
    const int m_rows;
    // Atomic because the decoding thread counts while the test reads.
    std::atomic<int> m_decoded = 0;
};

struct Bound {
    std::size_t frameBytes;
    int framesAhead;
};

class EveryBound : public testing::TestWithParam<Bound> {};

// Small frames stop at the limit on their number. Of frames just over half the byte limit a second
// one is still begun, as the first leaves room. A frame larger than the whole limit is still
// decoded, one at a time.
INSTANTIATE_TEST_SUITE_P(AheadDecoding, EveryBound,
                         testing::Values(Bound{1024, static_cast<int>(AheadDecoder::kMostFrames)},
                                         Bound{AheadDecoder::kMostBytes / 2 + 1, 2},
                                         Bound{AheadDecoder::kMostBytes + 1, 1}));

TEST_P(EveryBound, DecodesAheadOnlyUntilTheBoundAndOnlyAsMuchAgainAsIsTaken)
{
    NumberedFrames frames(GetParam().frameBytes);
    // Passed by reference, so that the test reads the same counter the thread raises. The frames
    // are declared first and so outlive the decoder that calls them.
    AheadDecoder ahead(std::ref(frames));
    ahead.Start();
    const int bound = GetParam().framesAhead;
    ASSERT_EQ(frames.CountAfterReaching(bound), bound);
    for (int taken = 0; taken < 3; ++taken)
        EXPECT_EQ(ahead.Next().frame.timeMs, taken);
    // Three frames taken make room for three: with a bound of 2 the count goes from 2 to 5.
    EXPECT_EQ(frames.CountAfterReaching(bound + 3), bound + 3);
    // The owner looks at the decoder while the thread waits for room, and later goes with the thread still waiting.
    ahead.Pause();
    // While paused, a frame already decoded is still handed out, but its place is not filled again
    // until Start.
    EXPECT_EQ(ahead.Next().frame.timeMs, 3);
    EXPECT_EQ(frames.CountAfterReaching(bound + 3), bound + 3);
    ahead.Start();
    EXPECT_EQ(frames.CountAfterReaching(bound + 4), bound + 4);
}

} // namespace
