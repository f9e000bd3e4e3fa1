#include "Audio/U7AudioContext.h"

#include "Audio/AudioStream.h"
#include "foundation/U7Time.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Sound.h"

#include <QDir>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

std::int64_t MsOf(int frame)
{
    return U7Time::FromFrame(frame).toNormalTime();
}

/// The left channel of `count` steps from a frame of the media on.
test::Samples PlaySteps(U7AudioContext& context, int mediaFrame, int count, double speed = 1)
{
    test::Samples samples;
    for (int step = 0; step < count; ++step) {
        context.Play(MsOf(mediaFrame) + std::int64_t(double(MsOf(step)) * speed), MsOf(step));
        const U7Audio block = context.GetPlayAudio();
        for (int i = 0; i < block.SampleCount(); ++i)
            samples.push_back(block.Values()[2 * i]);
    }
    return samples;
}

struct Source {
    const char* name;
    int rate;
    int channels;
    /// In samples: what the codec smears, or what the container's timestamps round away.
    int tolerance;
};

class EverySource : public testing::TestWithParam<Source> {};

INSTANTIATE_TEST_SUITE_P(Audio, EverySource,
                         testing::Values(Source{"mono.wav", 44100, 1, 0}, Source{"surround.wav", 48000, 6, 1},
                                         Source{"stereo.flac", 48000, 2, 1}, Source{"stereo.mp3", 44100, 2, 2},
                                         Source{"surround.m4a", 48000, 6, 2}, Source{"mono.m4a", 44100, 1, 2},
                                         Source{"stereo.ogg", 44100, 2, 2}));

} // namespace

TEST_P(EverySource, AClickStaysOnItsSampleAfterAnySeek)
{
    const auto [name, rate, channels, tolerance] = GetParam();
    U7AudioContext context;
    ASSERT_TRUE(context.Initialize(
        test::MakeSound(name, 9, test::ClickAt({0.01, 7.01}, rate), {"-ac", QString::number(channels)})));

    for (const auto& [frame, click] : {std::pair{0, 441}, {210, 441}, {200, 15141}, {0, 441}, {209, 1911}}) {
        context.SetPlayPos(MsOf(frame), 0);
        const auto samples = PlaySteps(context, frame, 15);
        ASSERT_EQ(samples.size(), 15u * 1470) << "from frame " << frame;
        EXPECT_NEAR(test::LoudestAt(samples), click, tolerance) << "from frame " << frame;
    }
}

TEST(AudioContext, TheHalvesOfACutJoinExactlyAndTheTailIsKept)
{
    const QString path = test::MakeSound("tone.wav", 1.01);
    U7AudioContext first, second;
    ASSERT_TRUE(first.Initialize(path) && second.Initialize(path));

    test::Samples joined = PlaySteps(first, 0, 11);
    std::ranges::copy(PlaySteps(second, 11, 30), std::back_inserter(joined));

    U7AudioContext whole;
    ASSERT_TRUE(whole.Initialize(path));
    EXPECT_EQ(joined, PlaySteps(whole, 0, 41));
    EXPECT_EQ(joined.size(), 44541u);
    EXPECT_TRUE(second.PlayEnd());
}

TEST(AudioContext, SpeedKeepsThePitchAndDoesNotDrift)
{
    const QString tone = test::MakeSound("tone.flac", 6);
    const QString late = test::MakeSound("late.flac", 62, "aevalsrc='sin(2*PI*220*t)*if(gt(t,60),0.9,0.1)':s=44100");
    for (const float speed : {0.5f, 1.3f, 2.0f, 5.0f}) {
        SCOPED_TRACE(speed);
        U7AudioContext context;
        context.SetPlaySpeed(speed);
        ASSERT_TRUE(context.Initialize(tone));
        const auto samples = PlaySteps(context, 0, 30, speed);
        ASSERT_EQ(samples.size(), 44100u);
        EXPECT_NEAR(test::PitchOf(samples), 440, 5);

        ASSERT_TRUE(context.Initialize(late));
        const auto minute = PlaySteps(context, 0, int(61 * 30 / speed), speed);
        const auto loud = std::ranges::find_if(minute, [](int sample) { return sample > 10000; }) - minute.begin();
        EXPECT_NEAR(double(loud), 60 * 44100 / speed, 1470);
    }
}

TEST(AudioContext, FadesAndVolumeScaleTheSound)
{
    U7AudioContext context;
    ASSERT_TRUE(context.Initialize(test::MakeSound("level.wav", 6, "aevalsrc=0.5|0.5:s=44100")));
    context.SetFadeMediaRange(1000, 5000, 1);
    context.SetFadeIn(1);
    context.SetFadeOut(8); // limited to half of the range
    context.SetVolume(3);
    context.SetVolumeScale(0.5f);

    const auto samples = PlaySteps(context, 30, 120);
    for (const auto& [seconds, gain] : {std::pair{0.0, 0.0}, {0.25, 0.25}, {1.5, 1.0}, {3.0, 0.5}, {3.9, 0.05}})
        EXPECT_NEAR(samples[std::size_t(seconds * 44100)], 16384 * 1.5 * gain, 30) << seconds;
}

TEST(AudioContext, DamagedAndVanishedFilesAreSilent)
{
    U7AudioContext context;
    for (const QString& path : {QString(), test::ScratchPath("missing.wav"), test::MakeVideo("mute.mp4"),
                                test::WriteFile(test::ScratchPath("empty.mp3"), ""),
                                test::WriteFile(test::ScratchPath("text.m4a"), "no sound here")}) {
        EXPECT_FALSE(context.Initialize(path)) << qPrintable(path);
        EXPECT_TRUE(PlaySteps(context, 0, 2).empty());
    }
    const QString path = test::MakeSound("gone.wav", 2);
    ASSERT_TRUE(context.Initialize(path));
    QFile::remove(path);
    EXPECT_TRUE(PlaySteps(context, 20, 2).empty());
    EXPECT_TRUE(context.PlayEnd());
}

TEST(AudioContext, ManyClipsKeepFewFilesOpenAndGoOnWhereTheyWere)
{
    const QString path = test::MakeSound("click.wav", 1, test::ClickAt({0.05}));
    const auto openFiles = [] { return QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System).size(); };
    const auto before = openFiles();
    std::vector<U7AudioContext> contexts(200);
    for (U7AudioContext& context : contexts) {
        ASSERT_TRUE(context.Initialize(path));
        context.Play(0, 0);
    }
    EXPECT_LE(openFiles() - before, 32);
    contexts.front().Play(33, 33);
    EXPECT_NE(contexts.front().GetPlayAudio().Values()[2 * 735], 0);
}

// A mix of more sounds than stay open plays each of them on from step to step: each opens once (and once more if the
// first step closed it again), not once a step, and each keeps its own sound. That holds however long a step takes, as
// it does on a busy machine: one step here comes more than a second after the one before.
TEST(AudioContext, AMixOfManySoundsOpensEachOnceAndKeepsItsSound)
{
    constexpr int kClips = 80;
    constexpr int kSteps = 12;
    const QString path = test::MakeSound("click.wav", 1, test::ClickAt({0.2}));
    std::vector<U7AudioContext> contexts(kClips);
    for (U7AudioContext& context : contexts)
        ASSERT_TRUE(context.Initialize(path));
    std::vector<test::Samples> sounds(kClips);
    const std::int64_t openedBefore = AudioStream::OpenedCount();
    for (int step = 0; step < kSteps; ++step) {
        if (step == kSteps / 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        for (int clip = 0; clip < kClips; ++clip) {
            contexts[clip].Play(MsOf(step), MsOf(step));
            const U7Audio block = contexts[clip].GetPlayAudio();
            for (int i = 0; i < block.SampleCount(); ++i)
                sounds[clip].push_back(block.Values()[2 * i]);
        }
    }
    EXPECT_LE(AudioStream::OpenedCount() - openedBefore, 2 * kClips);
    for (int clip = 0; clip < kClips; ++clip) {
        ASSERT_EQ(sounds[clip].size(), std::size_t{kSteps} * U7Audio::kSamplesPerStep) << "clip " << clip;
        EXPECT_NEAR(test::LoudestAt(sounds[clip]), 8820, 2) << "clip " << clip;
    }
}

// Once a mix stops, its sounds are no longer kept open as playing: while another sound plays on, they fall back among
// the others and all but a few close.
TEST(AudioContext, TheSoundsOfAMixThatStoppedCloseWhileAnotherPlaysOn)
{
    constexpr int kClips = 80;
    const QString path = test::MakeSound("click.wav", 1, test::ClickAt({0.2}));
    const auto openFiles = [] { return QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System).size(); };
    const auto before = openFiles();
    std::vector<U7AudioContext> contexts(kClips + 1);
    for (U7AudioContext& context : contexts)
        ASSERT_TRUE(context.Initialize(path));
    for (int step = 0; step < 3; ++step) {
        for (int clip = 0; clip < kClips; ++clip)
            contexts[clip].Play(MsOf(step), MsOf(step));
    }
    EXPECT_GT(openFiles() - before, 32);

    for (int step = 0; step < 4 * kClips; ++step)
        contexts.back().Play(MsOf(step), MsOf(step));
    EXPECT_LE(openFiles() - before, 33);
}

// A voice of a mix that keeps its stream opens its file once, however many sounds play beside it, and closes it when
// it closes.
TEST(AudioContext, AContextThatKeepsItsStreamOpensItOnceAndClosesItWithItself)
{
    constexpr int kClips = 80;
    const QString path = test::MakeSound("click.wav", 1, test::ClickAt({0.2}));
    const auto openFiles = [] { return QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System).size(); };
    const auto before = openFiles();
    const std::int64_t openedBefore = AudioStream::OpenedCount();
    {
        std::vector<U7AudioContext> contexts(kClips);
        for (U7AudioContext& context : contexts) {
            ASSERT_TRUE(context.Initialize(path));
            context.KeepStreamOpen();
        }
        for (int step = 0; step < 3; ++step) {
            for (U7AudioContext& context : contexts)
                context.Play(MsOf(step), MsOf(step));
        }
        EXPECT_EQ(AudioStream::OpenedCount() - openedBefore, kClips);
        EXPECT_GE(openFiles() - before, kClips);
    }
    // The file's first look may stay aside for the next to open it.
    EXPECT_LE(openFiles() - before, 1);
}
