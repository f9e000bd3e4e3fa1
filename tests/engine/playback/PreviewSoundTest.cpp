#include "Audio/AudioReader.h"
#include "Audio/AudioStream.h"
#include "Audio/U7AudioClip.h"
#include "clips/U7VideoClip.h"
#include "editing/U7Cutter.h"
#include "editing/commands/U7ClipPlaySpeedChangeCommand.h"
#include "editing/commands/U7ReversePlayCommand.h"
#include "editing/commands/U7VideoSpeedCurveCommand.h"
#include "foundation/ffmpeg/FileInput.h"
#include "playback/sound/PreviewAudio.h"
#include "playback/sound/SoundPlan.h"
#include "playback/sound/SoundVoices.h"
#include "playback/sound/U7SoundCompositor.h"
#include "support/Draft.h"
#include "support/EngineTemplates.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Sound.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/resource.h>

using namespace std::chrono_literals;
using test::Frame;

namespace {

/// Every stream's open waits at its start until released, or for `kLongestHold` at most once.
class HeldOpens {
public:
    static constexpr auto kLongestHold = 4s;

    HeldOpens()
    {
        AudioStream::SetOpenObserver([this](const QString&) {
            std::unique_lock lock(m_mutex);
            ++m_waiting;
            m_changed.notify_all();
            // Past that, every open goes on: a fill that holds the scene meanwhile is not to hang the test.
            m_released = m_changed.wait_for(lock, kLongestHold, [this] { return m_released; }) || true;
        });
    }
    ~HeldOpens()
    {
        Release();
        AudioStream::SetOpenObserver({});
    }

    /// Whether an open has begun and is being held.
    bool Begun()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 3s, [this] { return m_waiting > 0; });
    }
    void Release()
    {
        const std::scoped_lock lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_waiting = 0;
    bool m_released = false;
};

/// A draft of `count` stacked tracks that sound all at once, each its own clip of one tone.
std::vector<U7TrackClip*> StackedSounds(test::Draft& draft, int count)
{
    const QString tone = test::MakeSound("tone.m4a", 4, "sine=440");
    std::vector<U7TrackClip*> clips;
    for (int track = 0; track < count; ++track)
        clips.push_back(draft.Add(tone));
    return clips;
}

/// The sound that the voices make of the steps from `first` on, one channel.
test::Samples Heard(SoundVoices& voices, const test::Draft& draft, int first, int count)
{
    test::Samples heard;
    for (const SoundStep& step : PlanSound(*draft.Cutter(), Frame(first), count, 1000)) {
        const U7Audio block = voices.Play(step);
        for (std::size_t at = 0; at < block.Values().size(); at += U7Audio::kChannels)
            heard.push_back(block.Values()[at]);
    }
    return heard;
}

struct EditWhileOpening {
    const char* name;
    std::function<void(test::Draft&, const std::vector<U7TrackClip*>&)> edit;

    friend void PrintTo(const EditWhileOpening& edit, std::ostream* out) { *out << edit.name; }
};

class SoundWhileEditing : public testing::TestWithParam<EditWhileOpening> {};

} // namespace

// The fill holds a voice's file open at its start; the edit must not wait for it, and the fill ends well after it.
TEST_P(SoundWhileEditing, AnEditReturnsAtOnceWhileTheSoundOpensItsFiles)
{
    test::Draft draft;
    const std::vector<U7TrackClip*> clips = StackedSounds(draft, 24);
    HeldOpens opens;
    std::optional<PreviewAudio> sound;
    std::thread player([&] { sound.emplace(*draft.Cutter(), U7Time()); });
    ASSERT_TRUE(opens.Begun());

    const auto began = std::chrono::steady_clock::now();
    GetParam().edit(draft, clips);
    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_LT(took, 1s) << "the edit waited for the sound to open its files";

    opens.Release();
    player.join();
    sound->PrepareForFrame(0ms);
    sound.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Edits, SoundWhileEditing,
    testing::Values(EditWhileOpening{"ChangeTheVolume",
                                     [](test::Draft& draft, const std::vector<U7TrackClip*>& clips) {
                                         draft.Set(clips.front(), {{"volume", "0.5"}});
                                     }},
                    EditWhileOpening{"DeleteEveryClip",
                                     [](test::Draft& draft, const std::vector<U7TrackClip*>& clips) {
                                         draft->RemoveClip(clips, {});
                                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoundVoices, AnEditToASoundingClipIsHeardFromTheNextReadingOn)
{
    test::Draft draft;
    const std::vector<U7TrackClip*> clips = StackedSounds(draft, 2);
    SoundVoices voices;
    const double both = test::LevelOf(Heard(voices, draft, 0, 6));
    ASSERT_GT(both, 0.01);

    draft.Set(clips.front(), {{"volume", "0"}});
    EXPECT_NEAR(test::LevelOf(Heard(voices, draft, 6, 6)), both / 2, both * 0.1);
    EXPECT_EQ(voices.VoiceCount(), 1u) << "a silent clip keeps no file open";
    draft.Set(clips.front(), {{"volume", "1"}});
    draft->RemoveClip({clips.back()}, {});
    EXPECT_NEAR(test::LevelOf(Heard(voices, draft, 12, 6)), both / 2, both * 0.1);
    draft->RemoveClip({clips.front()}, {});
    EXPECT_EQ(test::LevelOf(Heard(voices, draft, 18, 1)), 0);
    EXPECT_EQ(voices.VoiceCount(), 0u);
}

TEST(SoundVoices, AMutedTrackOpensNothingAndTheReadingStopsAtItsBudget)
{
    test::Draft draft;
    const std::vector<U7TrackClip*> clips = StackedSounds(draft, 3);
    clips.front()->GetTrack()->SetEnableAudio(false);

    const std::vector<SoundStep> steps = PlanSound(*draft.Cutter(), Frame(0), 10, 4);
    ASSERT_EQ(steps.size(), 2u) << "two clips a step, four clips at most";
    EXPECT_EQ(steps.front().size(), 2u);
    // However small the budget, a step is read.
    EXPECT_EQ(PlanSound(*draft.Cutter(), Frame(0), 10, 0).size(), 1u);

    const std::int64_t opened = AudioStream::OpenedCount();
    SoundVoices voices;
    voices.Play(steps.front());
    EXPECT_EQ(AudioStream::OpenedCount() - opened, 2);
}

// A session usually starts with room for 1,024 open files; a voice keeps its file open, and a draft may stack more.
TEST(SoundVoices, MoreSoundsThanTheFirstLimitOfOpenFilesAreEachHeard)
{
    test::Draft draft;
    const QString quiet = test::MakeSound("quiet.m4a", 3, "sine=440", {"-af", "volume=0.01"});
    draft.Add(quiet);
    SoundVoices one;
    const double alone = test::LevelOf(Heard(one, draft, 0, 3));
    ASSERT_GT(alone, 0);

    constexpr int kSounds = 120;
    for (int track = 1; track < kSounds; ++track)
        draft.Add(quiet);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const auto open = static_cast<rlim_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
    ASSERT_GT(limit.rlim_max, open + 2 * kSounds) << "the system allows too few files for the test";
    // Room for half of the sounds only, as a session's first limit would leave for a thousand or two.
    const rlim_t hard = limit.rlim_max;
    limit.rlim_cur = open + kSounds / 2;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);

    SoundVoices voices;
    EXPECT_NEAR(test::LevelOf(Heard(voices, draft, 0, 3)), alone * kSounds, alone * kSounds * 0.1);
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_EQ(limit.rlim_cur, hard);
}

namespace {

/// The sound of the steps from `first` on as the clips themselves play and mix it, as an export does: the rules that
/// the voices are to keep.
test::Samples MixedByTheClips(const test::Draft& draft, int first, int count)
{
    U7Cutter& scene = *draft.Cutter();
    scene.SceneBaseContainer::SetPlayPos(Frame(first));
    U7SoundCompositorCPU mixer;
    test::Samples heard;
    for (int step = first; step < first + count; ++step) {
        scene.SceneBaseContainer::Play(Frame(step).toNormalTime(), PlayContent::Audio);
        const U7Audio block = mixer.MixClips(scene.GetPlayClips());
        for (std::size_t at = 0; at < block.Values().size(); at += U7Audio::kChannels)
            heard.push_back(block.Values()[at]);
    }
    return heard;
}

U7CommandBase* Speed(U7TrackClip* clip, float speed)
{
    auto* command = new U7ClipPlaySpeedChangeCommand(test::Draft::Cutter(), clip, 1);
    command->SetPlaySpeed(speed);
    return command;
}

U7CommandBase* SlowCurve(U7TrackClip* clip)
{
    const SpeedCurvePoints points{{{0, 0.25}, {1, 0.25}}};
    auto* command = new U7VideoSpeedCurveCommand(test::Draft::Cutter(), dynamic_cast<U7VideoClip*>(clip));
    command->SetCurveData(SpeedCurveType::Customize, points, SpeedCurve::Sample(points));
    return command;
}

struct SoundCase {
    const char* name;
    std::function<void(test::Draft&)> make;
    int first = 0;

    friend void PrintTo(const SoundCase& sound, std::ostream* out) { *out << sound.name; }
};

QString Tone(const char* source = "sine=440")
{
    return test::MakeSound(QString("%1.m4a").arg(QString(source).replace('=', '_')), 3, source);
}

QString VideoWithSound()
{
    return test::MakeVideo("sounding.mp4", {.frames = 90, .sound = "sine=330"});
}

/// A template of a sound at half volume and a video with its sound, on the timeline from frame 10 on.
void AddTemplate(test::Draft& draft)
{
    draft.Set(draft.Add(Tone()), {{"volume", "0.5"}});
    draft.Add(VideoWithSound(), Frame(5));
    test::FoldIntoATemplate(draft, "sounding", Frame(10));
}

class SoundLikeTheClips : public testing::TestWithParam<SoundCase> {};

} // namespace

// The voices play from a copy of what the clips say; what is heard must be what the clips themselves would play.
TEST_P(SoundLikeTheClips, TheVoicesSoundAsTheClipsThemselvesWould)
{
    test::Draft draft;
    GetParam().make(draft);
    constexpr int kSteps = 40;
    const test::Samples expected = MixedByTheClips(draft, GetParam().first, kSteps);
    ASSERT_GT(test::LevelOf(expected), 0.001) << "the case is to sound";
    SoundVoices voices;
    const test::Samples heard = Heard(voices, draft, GetParam().first, kSteps);
    ASSERT_EQ(heard.size(), expected.size());
    std::size_t differing = 0;
    int largest = 0;
    for (std::size_t at = 0; at < heard.size(); ++at) {
        const int apart = std::abs(heard[at] - expected[at]);
        differing += apart > 1;
        largest = std::max(largest, apart);
    }
    EXPECT_EQ(differing, 0u) << "largest difference " << largest << " of " << heard.size() << " samples";
}

INSTANTIATE_TEST_SUITE_P(
    Clips, SoundLikeTheClips,
    testing::Values(
        SoundCase{"Plain", [](test::Draft& draft) { draft.Add(Tone()); }},
        SoundCase{"HalfVolume",
                  [](test::Draft& draft) {
                      draft.Set(draft.Add(Tone()), {{"volume", "0.5"}});
                  }},
        SoundCase{"FadesOfASound",
                  [](test::Draft& draft) {
                      draft.Set(draft.Add(Tone()), {{"fade_in", "1"}, {"fade_out", "1"}});
                  }},
        SoundCase{"FadeOutOfASound",
                  [](test::Draft& draft) {
                      draft.Set(draft.Add(Tone()), {{"fade_out", "1"}});
                  },
                  50},
        SoundCase{"VolumeKeyedThroughSilence",
                  [](test::Draft& draft) {
                      U7TrackClip* clip = draft.Add(Tone());
                      auto& volume = dynamic_cast<U7FloatAnimProperty&>(*clip->GetAnimProperty(U7AudioClip::kVolumeId));
                      const std::scoped_lock lock(draft->Mutex());
                      for (const auto& [frame, value] : {std::pair(0, 1.0f), {10, 0.0f}, {14, 0.0f}, {24, 0.8f}})
                          volume.AddKey(frame, Frame(frame).toNormalTime(), value);
                  }},
        SoundCase{"FasterSound", [](test::Draft& draft) { draft.Run(Speed(draft.Add(Tone()), 2)); }},
        SoundCase{"TwoSoundsOneMuted",
                  [](test::Draft& draft) {
                      draft.Add(Tone());
                      draft.Add(Tone("sine=660"))->GetTrack()->SetEnableAudio(false);
                  }},
        SoundCase{"AVideosSound", [](test::Draft& draft) { draft.Add(VideoWithSound()); }},
        SoundCase{"FadesOfAVideo",
                  [](test::Draft& draft) {
                      draft.Set(draft.Add(VideoWithSound()), {{"volume", "0.7"}, {"fade_in", "1"}, {"fade_out", "1"}});
                  }},
        SoundCase{"FasterVideo", [](test::Draft& draft) { draft.Run(Speed(draft.Add(VideoWithSound()), 1.5)); }},
        SoundCase{"VideoOnACurve", [](test::Draft& draft) { draft.Run(SlowCurve(draft.Add(VideoWithSound()))); }},
        SoundCase{"AReversedVideo",
                  [](test::Draft& draft) {
                      // A rising sweep, so that the reversed sound differs from the sound.
                      const QString reversed =
                          test::MakeVideo("reversed.mp4", {.frames = 90,
                                                           .sound = "aevalsrc=0.5*sin(2*PI*(200+300*t)*t)",
                                                           .options = {"-vf", "reverse", "-af", "areverse"}});
                      auto* clip = dynamic_cast<U7VideoClip*>(draft.Add(VideoWithSound()));
                      ASSERT_TRUE(draft.Run(new U7ReversePlayCommand(test::Draft::Cutter(), clip, true, reversed)));
                  }},
        SoundCase{"ATemplatesSounds", AddTemplate},
        SoundCase{"AVideoOverASound",
                  [](test::Draft& draft) {
                      draft.Add(Tone());
                      draft.Set(draft.Add(VideoWithSound()), {{"volume", "0.5"}});
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// However many clips sound at once, over one file or a file each, the files held open stay within a bound that leaves
// room under a session's first limit of open files, and every clip is heard as the clips themselves sound.
TEST(SoundVoices, ManySoundingClipsHoldABoundedNumberOfFilesOpenAndAreEachHeard)
{
    constexpr int kSounds = static_cast<int>(u7video::av::FileInput::kMostOpenFiles) + 40;
    constexpr int kSteps = 4;
    // Quiet enough that the whole mix stays clear of the ceiling.
    const QString tone = test::MakeSound("faint.m4a", 2, "sine=440", {"-af", "volume=0.004"});
    const auto openFiles = [] { return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}); };
    double alone = 0;
    {
        test::Draft draft;
        draft.Add(tone);
        alone = test::LevelOf(MixedByTheClips(draft, 0, kSteps));
        ASSERT_GT(alone, 0);
    }
    for (const bool fileEach : {false, true}) {
        SCOPED_TRACE(fileEach ? "a file each" : "one file");
        test::Draft draft;
        for (int track = 0; track < kSounds; ++track) {
            const QString copy = test::ScratchPath(QString("faint%1.m4a").arg(track));
            ASSERT_TRUE(!fileEach || QFile::copy(tone, copy));
            draft.Add(fileEach ? copy : tone);
        }
        const auto before = openFiles();
        SoundVoices voices;
        test::Samples heard;
        std::ptrdiff_t mostOpen = 0;
        for (int step = 0; step < kSteps; ++step) {
            const test::Samples block = Heard(voices, draft, step, 1);
            heard.insert(heard.end(), block.begin(), block.end());
            mostOpen = std::max(mostOpen, openFiles() - before);
        }
        EXPECT_EQ(voices.VoiceCount(), std::size_t{kSounds});
        EXPECT_LE(mostOpen, std::ptrdiff_t{u7video::av::FileInput::kMostOpenFiles} + 16);

        const test::Samples expected = MixedByTheClips(draft, 0, kSteps);
        ASSERT_NEAR(test::LevelOf(expected), alone * kSounds, alone * kSounds * 0.1) << "every clip is to sound";
        ASSERT_EQ(heard.size(), expected.size());
        std::size_t differing = 0;
        for (std::size_t at = 0; at < heard.size(); ++at)
            differing += std::abs(heard[at] - expected[at]) > 1;
        EXPECT_EQ(differing, 0u) << "of " << heard.size() << " samples";
    }
}

// A draft's close lets go of every reader that its sound opened, on the export's road and on playback's.
TEST(SoundVoices, ADraftsClosingLetsGoOfEveryReaderOfItsSound)
{
    const std::size_t before = AudioReader::HoldingCount();
    {
        test::Draft draft;
        StackedSounds(draft, 40);
        ASSERT_GT(test::LevelOf(MixedByTheClips(draft, 0, 6)), 0);
        SoundVoices voices;
        ASSERT_GT(test::LevelOf(Heard(voices, draft, 0, 6)), 0);
        EXPECT_GE(AudioReader::HoldingCount(), before + 40);
    }
    EXPECT_EQ(AudioReader::HoldingCount(), before);
}
