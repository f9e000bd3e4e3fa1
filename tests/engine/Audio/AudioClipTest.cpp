/*
 * Checks audio clips on generated sounds: where samples land after moves and trims, how settings
 * are saved and restored, and how marks and waveform data follow the source. A test opens a clip
 * through OpenClip, changes it by setters or a parameter map, and reads the result back as
 * samples, parameters or times. Times are in milliseconds, while playback advances by frames of
 * 1470 samples, 30 to the second.
 */
#include "Audio/U7AudioClip.h"

#include "clipmodel/StreamIO.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Sound.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

namespace {

// The material ends with this function, while the clip lives on and is still asked for its
// material by the tests.
std::unique_ptr<U7AudioClip> OpenClip(const QString& path)
{
    const U7Material material(ResourceType::Audio, path, "sound");
    auto clip = std::make_unique<U7AudioClip>(&material);
    clip->Initialize({});
    return clip;
}

ParamMap ParametersOf(const U7TrackClip& clip, bool omitDefaults = false)
{
    ParamMap parameters;
    clip.GetParameters(parameters, omitDefaults);
    return parameters;
}

} // namespace

TEST(AudioClip, AClickStaysOnItsFrameAfterAMoveAndATrim)
{
    const auto clip = OpenClip(test::MakeSound("click.wav", 4, test::ClickAt({2.01})));
    clip->SetTrackPos(U7Time(10000));
    // Trims the start by 31 frames, from frame 300 to 331. The end stays at 14000 ms, frame 420,
    // which leaves 89 frames.
    ASSERT_TRUE(clip->ChangeTrackPos(U7Time::FromFrame(331), true));

    test::Samples samples;
    for (U7Time time = clip->GetTrackPos(); time < clip->GetEndPos(); ++time) {
        clip->PlayAudio(time.toNormalTime());
        const U7Audio block = clip->GetPlayAudio();
        // Samples are interleaved in pairs, so every second value gives one channel.
        for (int i = 0; i < block.SampleCount(); ++i)
            samples.push_back(block.Values()[2 * i]);
    }
    EXPECT_EQ(samples.size(), 89u * 1470);
    // The click at 2.01 s is 60.3 frames into the sound. Less the 31 trimmed frames that is 29.3,
    // and 0.3 of 1470 samples is 441.
    EXPECT_EQ(test::LoudestAt(samples), 29 * 1470 + 441);
}

TEST(AudioClip, EverySettingSurvivesTheMapTheStreamAndARelink)
{
    const QString path = test::MakeSound("tone.wav", 6);
    const auto clip = OpenClip(path);
    // The values are spelled exactly as the clip writes them, since they are compared as text.
    const ParamMap settings{{"play_speed", "2.000000"},
                            {"volume", "0.500000"},
                            {"fade_in", "1.500000"},
                            {"fade_out", "0.250000"},
                            {"src_from_video", "1"},
                            {"clip_marks", "0,1500"},
                            {"clip_beat_markers_v2", "2000|R1|源|1;2500|R2|源|3"}};
    clip->SetParameters(settings);
    clip->GetAnimProperty(U7AudioClip::kVolumeId)->AddKey(15, 1000);
    const ParamMap all = ParametersOf(*clip);
    // The clip may save more than was set, so only inclusion is asked; includes() needs both maps
    // in key order.
    EXPECT_TRUE(std::ranges::includes(all, settings));
    EXPECT_EQ(clip->GetDuration(), U7Time(3000));

    const auto copy = std::make_unique<U7AudioClip>(&clip->GetMaterial());
    ASSERT_TRUE(clip->Duplicate(copy.get(), {}));
    EXPECT_EQ(ParametersOf(*copy), all);

    // Going through a missing file and back must lose neither the settings nor the duration: 6 s
    // at double speed, 3000 ms.
    copy->RelinkMaterial({ResourceType::Audio, test::ScratchPath("missing.wav"), "sound"}, {});
    EXPECT_TRUE(copy->IsMaterialLost());
    copy->RelinkMaterial(clip->GetMaterial(), {});
    EXPECT_FALSE(copy->IsMaterialLost());
    EXPECT_EQ(ParametersOf(*copy), all);
    EXPECT_EQ(copy->GetDuration(), U7Time(3000));
}

TEST(AudioClip, DamagedSettingsAreSkipped)
{
    const auto clip = OpenClip(test::MakeSound("tone.wav", 3));
    // Zero, a negative number, no number and a word are all ignored, so the 3 s sound keeps its
    // length.
    for (const char* speed : {"0", "-2", "nan", "fast"}) {
        clip->SetParameters({{"play_speed", speed}});
        EXPECT_EQ(clip->GetDuration(), U7Time(3000)) << speed;
    }
    // Of the marks, the word, the empty entry and the repeated 500 are dropped. Of the beats, only
    // the last has four fields with a text in the third and a number in the fourth.
    clip->SetParameters(
        {{"clip_marks", "500,abc,,500"}, {"clip_beat_markers_v2", "100|a||2;100|a|b;100|a|b|x;7|a|b|2"}});
    EXPECT_EQ(clip->CaptureMarkState(), (U7MarkableClip::MarkState{{500}, {{7, "a", "b", 2}}}));

    QByteArray record;
    RecordStream out(&record);
    clip->serialize(out);
    // Cuts 40 bytes down to one byte off the end; each shortened record must leave the stream in
    // an error state. The record has to be at least 40 bytes long.
    for (qsizetype size = record.size() - 40; size < record.size(); ++size) {
        RecordStream in(record.first(size));
        clip->deserialize(in);
        EXPECT_NE(in.status(), QDataStream::Ok) << size;
    }
}

TEST(AudioClip, OlderDraftsBeatsBecomeBeatMarkers)
{
    const auto clip = OpenClip(test::MakeSound("tone.wav", 3));
    // Each key of a beat becomes a marker of its own, and the entry without a time is dropped. The
    // mark at 2000 goes too, because a beat stands there.
    clip->SetParameters({{"clip_marks", "500,2000"}, {"clip_auto_beat_marks_v1", "1000:k1|k2;2000:k1;:k3"}});
    const ParamMap saved = ParametersOf(*clip, true);
    EXPECT_EQ(saved.at("clip_marks"), "500");
    EXPECT_EQ(saved.at("clip_beat_markers_v2"), "1000|legacy-1|k1|0;1000|legacy-1|k2|0;2000|legacy-2|k1|0");
}

TEST(AudioClip, AMarkStaysOnItsSoundAtAnySpeed)
{
    const auto clip = OpenClip(test::MakeSound("tone.wav", 10));
    clip->SetTrackPos(U7Time(8000));
    // Cuts 2000 ms off the start. At double speed the remaining 8000 ms of sound fill 10000 to
    // 14000 on the timeline, so 9000 lies outside.
    clip->ChangeTrackPos(U7Time(10000), true);
    clip->SetPlaySpeed(2);

    std::int64_t position = 0;
    EXPECT_FALSE(clip->AddMark(U7Time(9000), position));
    ASSERT_TRUE(clip->AddMark(U7Time(11000), position));
    // 1000 ms into the clip at double speed is 2000 ms of sound, plus the 2000 cut off. At half
    // speed those 2000 ms last 4000, which puts the mark at 14000.
    EXPECT_EQ(position, 4000);
    clip->SetPlaySpeed(0.5f);
    EXPECT_EQ(clip->LocalMarkToTimelineTime(position), U7Time(14000));
}

TEST(Waveform, BandsSeparateBassFromTrebleAndCutsShareOneScan)
{
    // The first second is a 50 Hz tone and the second one 8000 Hz, so of the 20 values index 5
    // falls in the bass and 15 in the treble.
    const QString path = test::MakeSound("both.wav", 2, "aevalsrc='0.9*sin(2*PI*if(lt(t,1),50,8000)*t)':s=44100");
    const auto clip = OpenClip(path);
    // This call starts the scan; its data is ready only later.
    clip->GetAudioData(100);
    ASSERT_TRUE(test::WaitUntil([&] { return clip->IsAudioDataReady(); }));

    const auto low = clip->GetAudioAnalysisData(100, U7AudioFrequencyBand::Low);
    const auto high = clip->GetAudioAnalysisData(100, U7AudioFrequencyBand::High);
    ASSERT_EQ(low.size(), 20u);
    EXPECT_GT(low[5], 10 * high[5]);
    EXPECT_GT(high[15], 10 * low[15]);
    // The new clip is not waited for, so its first call can match only if it uses the scan already
    // made for this path.
    EXPECT_EQ(OpenClip(path)->GetAudioData(100), clip->GetAudioData(100));
}
