/*
 * Drives the recorder against private sound devices and the extractor against generated media,
 * then judges the files they write by decoding or probing them. For the recorder, an ffmpeg child
 * plays a steady source that the recorder picks up, so pitch and level of the decoded take show
 * what was done to it. The failure cases check instead what is on disk afterwards: an earlier take
 * stays, a partial extract does not.
 */
#include "Audio/U7AudioRecordHelper.h"
#include "Audio/U7ExtractAudio.h"

#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Servers.h"
#include "support/Sound.h"
#include "support/Wait.h"

#include <QFileInfo>
#include <QJsonArray>
#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

namespace {

// A file without streams gives an empty object, since Qt's array access out of range yields an
// undefined value, so the comparisons fail rather than crash.
QJsonObject FirstStream(const QString& path)
{
    return test::Probe(path)["streams"].toArray().at(0).toObject();
}

/// Records until the meter has shown sound for a while, and returns the last half second.
test::Samples Record(const QString& name, int volume, bool denoise)
{
    U7AudioRecordHelper recorder;
    recorder.setInputVolume(volume);
    recorder.setDenoiseEnabled(denoise);
    QString error;
    // A device name that matches nothing must not keep the recording from starting.
    EXPECT_TRUE(recorder.start(test::ScratchPath(name), "no such device", &error)) << qPrintable(error);
    // The player needs time to start; counting the two seconds only from the first sound keeps
    // leading silence out of the stretch returned.
    EXPECT_TRUE(test::WaitUntil([&] { return recorder.peakLevel() > 0; }));
    test::RunEventsFor(2s);
    EXPECT_EQ(recorder.levelBands(40).size(), 40);
    EXPECT_TRUE(recorder.stop());

    const auto samples = test::DecodeSound(test::ScratchPath(name));
    // 26050 - 4000 = 22050 samples, half a second at 44100 Hz, ending short of the take's last
    // 4000. The 30000 bound keeps both iterators inside the data; a shorter take gives a single
    // sample instead.
    return samples.size() > 30000 ? test::Samples(samples.end() - 26050, samples.end() - 4000) : test::Samples(1);
}

QStringList PlayCommand(const QString& source)
{
    return {"ffmpeg", "-f", "lavfi", "-i", source, "-f", "pulse", "-buffer_duration", "1000", "test"};
}

} // namespace

TEST(RealTimeRecorder, RecordsTheMicrophoneWithGain)
{
    const test::PrivateSound sound;
    const test::ChildProgram voice(PlayCommand("sine=440"));
    const auto plain = Record("plain.m4a", 100, false);
    const auto loud = Record("loud.MP3", 250, false);

    EXPECT_NEAR(test::PitchOf(plain), 440, 10);
    // Volume 250 is expected to double the level of 100, not raise it 2.5 times, which would fall
    // outside 1.8 to 2.2.
    EXPECT_NEAR(test::LevelOf(loud) / test::LevelOf(plain), 2, 0.2);
    EXPECT_EQ(FirstStream(test::ScratchPath("plain.m4a"))["codec_name"], "aac");
    EXPECT_EQ(FirstStream(test::ScratchPath("loud.MP3"))["codec_name"], "mp3");
}

TEST(RealTimeRecorder, ATakeHoldsAllThatWasRecordedThoughItsThreadIsBusyAtTimes)
{
    const test::PrivateSound sound;
    const test::ChildProgram voice(PlayCommand("sine=440"));
    U7AudioRecordHelper recorder;
    const QString path = test::ScratchPath("busy.m4a");
    ASSERT_TRUE(recorder.start(path, {}, nullptr));
    const auto begun = std::chrono::steady_clock::now();
    // As a window that draws the playing draft is, now and then for longer than the device holds the sound.
    for (int stall = 0; stall < 4; ++stall) {
        test::RunEventsFor(300ms);
        // Sleeping handles no events, unlike the wait before it, so the recorder gets no help from
        // this thread for 300 ms.
        std::this_thread::sleep_for(300ms);
    }
    const auto recorded = std::chrono::steady_clock::now() - begun;
    ASSERT_TRUE(recorder.stop());
    const double heldMs = static_cast<double>(test::DecodeSound(path).size()) / 44.1;
    const auto recordedMs =
        static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(recorded).count());
    // The take may be 75 ms shorter to 125 ms longer than the time measured, so losing even one
    // whole stall of 300 ms fails.
    EXPECT_NEAR(heldMs, recordedMs + 25, 100);
}

TEST(RealTimeRecorder, NoiseReductionLowersHiss)
{
    const test::PrivateSound sound;
    const test::ChildProgram hiss(PlayCommand("anoisesrc=a=0.003:r=44100"));
    const double plain = test::LevelOf(Record("plain.m4a", 100, false));
    const double reduced = test::LevelOf(Record("reduced.m4a", 100, true));
    // A silent take would pass the next check too.
    EXPECT_GT(reduced, 0);
    EXPECT_LT(reduced, plain * 0.6);
}

TEST(Recorder, WithoutAMicrophoneSaysSoAndKeepsAnEarlierRecording)
{
    const test::NoSoundDevices none;
    const QString path = test::WriteFile(test::ScratchPath("take.m4a"), "earlier");
    U7AudioRecordHelper recorder;
    QString error;
    // The failure has to come before the target is opened for writing, or the earlier content
    // would be gone.
    EXPECT_FALSE(recorder.start(path, {}, &error));
    EXPECT_EQ(error, "Audio input device not found.");
    EXPECT_EQ(test::ReadFile(path), "earlier");
}

TEST(ExtractAudio, WritesTheRangeAsStereoAtTheSourceRate)
{
    const QString source = test::MakeVideo("talk.mp4", {.frames = 120, .sound = test::ClickAt({2.5}, 48000)});
    const QString target = test::ScratchPath("talk.m4a");
    ASSERT_TRUE(U7ExtractAudio::ExtractAudio(source, target, 2000, 1000));

    EXPECT_EQ(FirstStream(target)["sample_rate"], "48000");
    EXPECT_EQ(FirstStream(target)["channels"], 2);
    const auto samples = test::DecodeSound(target);
    EXPECT_NEAR(samples.size(), 44100, 1024);
    // The click at 2.5 s lies 0.5 s into a range starting at 2 s: sample 22050 at the 44100 Hz of
    // the decoded sound, whatever the file's own rate.
    EXPECT_NEAR(test::LoudestAt(samples), 22050, 3);

    EXPECT_TRUE(U7ExtractAudio::ExtractAudio(source, test::ScratchPath("beyond.aac"), 9000, 1000));
    EXPECT_FALSE(U7ExtractAudio::ExtractAudio(test::MakeVideo("mute.mp4"), target, 0, 1000));
    const test::FullDisk disk(200);
    EXPECT_FALSE(U7ExtractAudio::ExtractAudio(source, target, 0, 4000));
    // What could not be written whole is not left behind.
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(ExtractAudio, AStopEndsTheCopyAndLeavesNoFile)
{
    // Minutes of sound, whose copy takes seconds.
    const QString source = test::MakeSound("long.wav", 300, "sine=440:sample_rate=48000");
    const QString target = test::ScratchPath("stopped.aac");
    std::stop_source stop;
    // Once the copy has begun writing.
    std::jthread stopper([&stop, target](const std::stop_token& ending) {
        // The thread's own token is set when the jthread is destroyed, so the join cannot hang if
        // the file never appears.
        while (!ending.stop_requested() && !QFileInfo::exists(target))
            std::this_thread::sleep_for(5ms);
        stop.request_stop();
    });
    EXPECT_FALSE(U7ExtractAudio::ExtractAudio(source, target, 0, 300000, stop.get_token()));
    // Tells a stopped copy from one that failed by itself before the file was seen.
    EXPECT_TRUE(stop.stop_requested());
    EXPECT_FALSE(QFileInfo::exists(target));
}
