#include "playback/U7Muxer.h"

#include "Audio/AudioEncoder.h"
#include "Audio/AudioReader.h"
#include "Audio/AudioStream.h"
#include "Audio/U7AudioClip.h"
#include "clips/U7VideoClip.h"
#include "editing/commands/U7ClipPlaySpeedChangeCommand.h"
#include "editing/commands/U7ReversePlayCommand.h"
#include "editing/commands/U7VideoSpeedCurveCommand.h"
#include "foundation/ffmpeg/FormatOutput.h"
#include "playback/sound/U7SoundCompositor.h"
#include "support/Draft.h"
#include "support/EngineTemplates.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Sound.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <span>
#include <thread>

#include <sys/stat.h>

using namespace std::chrono_literals;
using test::Frame;

namespace {

/// The sound stream of every film: the encoder and its rate, which the reference is written with too.
constexpr int kFilmSoundBitRate = 64000;

struct Exported {
    int progress = 0;
    QString unreadMedia;
};

/// An export of the whole draft.
Exported Export(const QString& film)
{
    U7Muxer muxer(*test::Draft::Cutter(), film, {.resolution = ExportResolution::Res480P});
    int progress = 0;
    do
        progress = muxer.StepMux(false);
    while (progress >= 0 && progress < U7Muxer::kFinished);
    return {progress, muxer.UnreadMedia()};
}

/// The draft's sound as its clips themselves play and mix it, step after step to its end, written with the encoder
/// and rate of a film: a film of that very sound decodes to the very same samples.
QString MixedByTheClipsAsAFilm(const QString& path)
{
    U7Cutter& scene = *test::Draft::Cutter();
    scene.SceneBaseContainer::SetPlayPos(U7Time());
    u7video::av::FormatOutput output = u7video::av::FormatOutput::Create(path);
    const AVCodec* aac = avcodec_find_encoder_by_name("aac");
    if (!output || !aac)
        return {};
    const std::unique_ptr<AudioEncoder> encoder =
        AudioEncoder::Open(output, *aac, U7Audio::kSampleRate, kFilmSoundBitRate);
    if (!encoder || !output.WriteHeader())
        return {};
    U7SoundCompositorCPU mixer;
    for (U7Time step; step < scene.GetTimeLength(); ++step) {
        scene.SceneBaseContainer::Play(step.toNormalTime(), PlayContent::Audio);
        if (!encoder->Write(mixer.MixClips(scene.GetPlayClips()), U7Audio::kSampleRate))
            return {};
    }
    return encoder->Finish() && output.Finish() ? path : QString();
}

U7CommandBase* Speed(U7TrackClip* clip, float speed)
{
    auto* command = new U7ClipPlaySpeedChangeCommand(test::Draft::Cutter(), clip, 1);
    command->SetPlaySpeed(speed);
    return command;
}

U7CommandBase* SlowCurve(U7TrackClip* clip)
{
    const SpeedCurvePoints points{{{0, 0.25}, {0.5, 2}, {1, 0.5}}};
    auto* command = new U7VideoSpeedCurveCommand(test::Draft::Cutter(), dynamic_cast<U7VideoClip*>(clip));
    command->SetCurveData(SpeedCurveType::Customize, points, SpeedCurve::Sample(points));
    return command;
}

QString Tone(const char* source = "sine=440", double seconds = 2)
{
    return test::MakeSound(QString("%1_%2.m4a").arg(QString(source).replace('=', '_').replace(':', '_')).arg(seconds),
                           seconds, source);
}

QString VideoWithSound(int frames = 45)
{
    return test::MakeVideo(QString("sounding%1.mp4").arg(frames), {.frames = frames, .sound = "sine=330"});
}

/// A template of a sound at half volume and, from frame 5 on, a video with its sound; on the timeline from frame 10.
void AddTemplate(test::Draft& draft)
{
    draft.Set(draft.Add(Tone()), {{"volume", "0.5"}});
    draft.Add(VideoWithSound(), Frame(5));
    test::FoldIntoATemplate(draft, "sounding", Frame(10));
}

struct SoundDraft {
    const char* name;
    std::function<void(test::Draft&)> make;

    friend void PrintTo(const SoundDraft& draft, std::ostream* out) { *out << draft.name; }
};

class AFilmsSound : public testing::TestWithParam<SoundDraft> {};

} // namespace

// The film sounds as the draft's clips themselves play and mix it, sample for sample.
TEST_P(AFilmsSound, IsWhatTheClipsThemselvesPlay)
{
    test::Draft draft;
    draft->InitializeOutput(nullptr);
    GetParam().make(draft);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const QString film = test::ScratchPath("film.mp4");
    ASSERT_EQ(Export(film).progress, U7Muxer::kFinished);
    const QString reference = MixedByTheClipsAsAFilm(test::ScratchPath("reference.mp4"));
    ASSERT_FALSE(reference.isEmpty());

    const test::Samples expected = test::DecodeSound(reference);
    ASSERT_GT(test::LevelOf(expected), 0.001) << "the draft is to sound";
    const test::Samples heard = test::DecodeSound(film);
    ASSERT_EQ(heard.size(), expected.size());
    std::size_t differing = 0;
    std::size_t first = heard.size();
    for (std::size_t at = 0; at < heard.size(); ++at) {
        if (heard[at] != expected[at] && differing++ == 0)
            first = at;
    }
    EXPECT_EQ(differing, 0u) << "of " << heard.size() << " samples, from sample " << first;
}

INSTANTIATE_TEST_SUITE_P(
    Drafts, AFilmsSound,
    testing::Values(
        SoundDraft{"ASound", [](test::Draft& draft) { draft.Add(Tone()); }},
        SoundDraft{"FadesAndVolume",
                   [](test::Draft& draft) {
                       draft.Set(draft.Add(Tone()), {{"volume", "0.6"}, {"fade_in", "0.5"}, {"fade_out", "0.7"}});
                   }},
        SoundDraft{"VolumeKeyedThroughSilence",
                   [](test::Draft& draft) {
                       U7TrackClip* clip = draft.Add(Tone());
                       auto& volume =
                           dynamic_cast<U7FloatAnimProperty&>(*clip->GetAnimProperty(U7AudioClip::kVolumeId));
                       const std::scoped_lock lock(draft->Mutex());
                       for (const auto& [frame, value] : {std::pair(0, 1.0f), {10, 0.0f}, {14, 0.0f}, {24, 0.8f}})
                           volume.AddKey(frame, Frame(frame).toNormalTime(), value);
                   }},
        SoundDraft{"FasterAndSlowerSounds",
                   [](test::Draft& draft) {
                       draft.Run(Speed(draft.Add(Tone()), 2));
                       draft.Run(Speed(draft.Add(Tone("sine=550")), 0.5));
                   }},
        SoundDraft{"AVideosOwnSoundAtItsSpeed",
                   [](test::Draft& draft) {
                       draft.Add(VideoWithSound());
                       draft.Run(Speed(draft.Add(VideoWithSound(), Frame(10)), 1.5));
                   }},
        SoundDraft{"AVideoOnASpeedCurve",
                   [](test::Draft& draft) { draft.Run(SlowCurve(draft.Add(VideoWithSound()))); }},
        SoundDraft{"AReversedVideo",
                   [](test::Draft& draft) {
                       // A rising sweep, so that the reversed sound differs from the sound.
                       const QString reversed =
                           test::MakeVideo("reversed.mp4", {.frames = 45,
                                                            .sound = "aevalsrc=0.5*sin(2*PI*(200+300*t)*t)",
                                                            .options = {"-vf", "reverse", "-af", "areverse"}});
                       auto* clip = dynamic_cast<U7VideoClip*>(draft.Add(VideoWithSound()));
                       ASSERT_TRUE(draft.Run(new U7ReversePlayCommand(test::Draft::Cutter(), clip, true, reversed)));
                   }},
        SoundDraft{"ATemplatesInnerClips", AddTemplate},
        SoundDraft{"ATemplateTwiceOverlapping",
                   [](test::Draft& draft) {
                       AddTemplate(draft);
                       const QString path = test::ScratchPath("sounding.tpl");
                       ASSERT_NE(draft.Add(U7Material(ResourceType::Template, path, "sounding"), Frame(25)), nullptr);
                   }},
        SoundDraft{"CutsOfOneFileOnOneTrack",
                   [](test::Draft& draft) {
                       const QString tone = Tone("sine=440", 1);
                       U7TrackClip* first = draft.Add(tone);
                       ASSERT_NE(draft.Add(tone, Frame(30), first->GetTrack()->GetIndex()), nullptr);
                   }},
        SoundDraft{"ATransitionBetweenTwoSoundingVideos",
                   [](test::Draft& draft) {
                       U7TrackClip* first = draft.Add(VideoWithSound());
                       const QString other = test::MakeVideo("other.mp4", {.frames = 30, .sound = "sine=550"});
                       ASSERT_NE(draft.Add(other, first->GetEndPos(), first->GetTrack()->GetIndex()), nullptr);
                       ASSERT_NE(draft.AddTransition(first, "渐变"), nullptr);
                   }},
        SoundDraft{"AMutedTrackAmongOthers",
                   [](test::Draft& draft) {
                       draft.Add(VideoWithSound());
                       draft.Add(Tone("sine=660"))->GetTrack()->SetEnableAudio(false);
                       draft.Add(Tone("sine=220"), Frame(7));
                   }},
        SoundDraft{"FilesThatEndWithinAStep",
                   [](test::Draft& draft) {
                       draft.Add(Tone("sine=440", 0.71));
                       draft.Add(Tone("sine=880", 0.523), Frame(3));
                       draft.Add(Tone("sine=220", 1.013), Frame(20));
                   }},
        SoundDraft{"SoundAfterThePicturesEnd",
                   [](test::Draft& draft) {
                       draft.Add(VideoWithSound(20));
                       draft.Add(Tone("sine=550", 1.5), Frame(15));
                   }},
        SoundDraft{"LoudSoundsThatSaturateTheMix",
                   [](test::Draft& draft) {
                       int index = 0;
                       for (const char* tone :
                            {"aevalsrc=0.9*sin(2*PI*440*t)", "aevalsrc=0.9*sin(2*PI*445*t)", "anoisesrc=a=0.9:seed=7"})
                           draft.Add(test::MakeSound(QString("loud%1.wav").arg(index++), 1, tone));
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// An edit made between two steps of an export is heard from the film's next step on: the film plays the draft as it
// stands at each step.
TEST(AnExportsSound, FollowsAnEditMadeBetweenItsSteps)
{
    test::Draft draft;
    draft->InitializeOutput(nullptr);
    U7TrackClip* clip = draft.Add(Tone("sine=440", 2));
    const QString film = test::ScratchPath("film.mp4");
    {
        U7Muxer muxer(*draft.Cutter(), film, {.resolution = ExportResolution::Res480P});
        // Opened, then three steps of pictures and their sound: the first second.
        for (int step = 0; step < 5; ++step)
            ASSERT_GT(muxer.StepMux(false), 0);
        draft.Set(clip, {{"volume", "0"}});
        int progress = 0;
        do
            progress = muxer.StepMux(false);
        while (progress >= 0 && progress < U7Muxer::kFinished);
        ASSERT_EQ(progress, U7Muxer::kFinished);
    }
    const test::Samples sound = test::DecodeSound(film);
    ASSERT_GE(std::ssize(sound), 44100 * 19 / 10);
    EXPECT_GT(test::LevelOf(std::span(sound).subspan(0, 44100 * 9 / 10)), 0.05) << "before the edit";
    EXPECT_LT(test::LevelOf(std::span(sound).subspan(44100 * 11 / 10, 44100 * 8 / 10)), 0.001) << "after the edit";
}

// The sounds of an export open and play without the scene's lock: an edit made meanwhile, as the window makes it, waits
// for none of their files, however slow they are to open.
TEST(AnExportsSound, OpensAndMixesItsFilesWithoutHoldingUpAnEdit)
{
    constexpr int kSounds = 40;
    constexpr auto kOpen = 100ms;
    test::Draft draft;
    draft->InitializeOutput(nullptr);
    const QString tone = Tone("sine=440", 1);
    std::vector<U7TrackClip*> clips;
    for (int track = 0; track < kSounds; ++track)
        clips.push_back(draft.Add(tone));
    AudioStream::SetOpenObserver([kOpen](const QString&) { std::this_thread::sleep_for(kOpen); });
    std::atomic<bool> done = false;
    Exported exported;
    std::thread exporter([&] {
        exported = Export(test::ScratchPath("film.mp4"));
        done = true;
    });
    std::chrono::steady_clock::duration longest{};
    int edits = 0;
    for (; !done; ++edits) {
        const auto began = std::chrono::steady_clock::now();
        draft.Set(clips[edits % kSounds], {{"volume", edits % 2 == 0 ? "0.5" : "1"}});
        longest = std::max(longest, std::chrono::steady_clock::now() - began);
        std::this_thread::sleep_for(10ms);
    }
    exporter.join();
    AudioStream::SetOpenObserver({});
    EXPECT_EQ(exported.progress, U7Muxer::kFinished);
    EXPECT_GT(edits, 10);
    const auto longestMs = std::chrono::duration_cast<std::chrono::milliseconds>(longest).count();
    EXPECT_LT(longest, 1s) << "an edit waited " << longestMs << " ms";
    RecordProperty("longest_edit_ms", static_cast<int>(longestMs));
}

// A cancel asked for while the sound of a stretch of pictures is mixed ends the mix at the step under way: the sounds
// that begin after it are not opened, so a cancel of a film of thousands of tracks is taken at once.
TEST(AnExportsSound, StopsMixingAtTheStepUnderWayWhenACancelIsAskedFor)
{
    test::Draft draft;
    draft->InitializeOutput(nullptr);
    const QString first = Tone("sine=300", 1);
    draft.Add(first, Frame(2));
    QStringList later;
    for (const int frame : {4, 6, 8}) {
        later << Tone(qPrintable(QString("sine=%1").arg(300 + frame * 10)), 1);
        draft.Add(later.back(), Frame(frame));
    }
    U7Muxer muxer(*draft.Cutter(), test::ScratchPath("film.mp4"), {.resolution = ExportResolution::Res480P});
    // Opened, then ready for the pictures: the next step writes the first ten frames and mixes their sound.
    for (int step = 0; step < 2; ++step)
        ASSERT_GT(muxer.StepMux(false), 0);
    std::mutex mutex;
    QStringList opened;
    AudioStream::SetOpenObserver([&](const QString& path) {
        const std::scoped_lock lock(mutex);
        opened << path;
        if (path == first)
            muxer.RequestStop();
    });
    muxer.StepMux(false);
    AudioStream::SetOpenObserver({});
    EXPECT_EQ(muxer.StepMux(true), U7Muxer::kFinished);
    ASSERT_TRUE(opened.contains(first)) << "the first sound was not mixed";
    for (const QString& path : later)
        EXPECT_FALSE(opened.contains(path)) << qPrintable(path) << " was opened after the cancel was asked for";
}

namespace {

struct Breakage {
    const char* name;
    std::function<void(const QString& path)> make;
    /// Whether the film is made all the same, without that sound.
    bool madeWithout;

    friend void PrintTo(const Breakage& breakage, std::ostream* out) { *out << breakage.name; }
};

class ASoundsFile : public testing::TestWithParam<Breakage> {};

} // namespace

// A file that sounded in the draft and is there but no longer opens when the film comes to it is not left out in
// silence: the film fails and names it. One taken away is missing media, as a video taken away is: the film is made.
TEST_P(ASoundsFile, ThatIsThereAndNoLongerOpensFailsTheExportAndIsNamed)
{
    test::Draft draft;
    draft->InitializeOutput(nullptr);
    draft.Add(Tone("sine=330", 1));
    const QString music = test::ScratchPath("music.m4a");
    ASSERT_TRUE(QFile::copy(Tone("sine=550", 1), music));
    ASSERT_TRUE(draft.Add(music, Frame(6)));
    GetParam().make(music);
    const Exported exported = Export(test::ScratchPath("film.mp4"));
    if (GetParam().madeWithout) {
        EXPECT_EQ(exported.progress, U7Muxer::kFinished);
        EXPECT_TRUE(exported.unreadMedia.isEmpty());
        return;
    }
    EXPECT_EQ(exported.progress, U7Muxer::kFailed);
    EXPECT_EQ(exported.unreadMedia.toStdString(), music.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Breakages, ASoundsFile,
                         testing::Values(Breakage{"ReplacedByAnotherKind",
                                                  [](const QString& path) {
                                                      QFile file(path);
                                                      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                                                      file.write(QByteArray(4096, 'x'));
                                                  },
                                                  false},
                                         Breakage{"ReplacedByAPipe",
                                                  [](const QString& path) {
                                                      ASSERT_TRUE(QFile::remove(path));
                                                      ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
                                                  },
                                                  false},
                                         Breakage{"CutInHalf",
                                                  [](const QString& path) {
                                                      ASSERT_TRUE(QFile::resize(path, QFileInfo(path).size() / 2));
                                                  },
                                                  false},
                                         Breakage{"TakenAway", [](const QString& path) { QFile::remove(path); }, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// However many sounds a film mixes, the readers that hold decoding state at once stay within their bound, besides the
// few being read at that moment: the memory of an export of thousands of sounding tracks is bounded as a mix of a few
// hundred is.
TEST(AnExportsSound, OfMoreSoundsThanReadersMayDecodeAtOnceKeepsToTheirBound)
{
    constexpr int kSounds = static_cast<int>(AudioReader::kMostDecoding) + 72;
    constexpr std::size_t kBeingRead = 8;
    test::Draft draft;
    draft->InitializeOutput(nullptr);
    const QString tone = test::MakeSound("faint.m4a", 0.3, "sine=440", {"-af", "volume=0.004"});
    for (int track = 0; track < kSounds; ++track)
        ASSERT_TRUE(draft.Add(tone));
    const std::size_t before = AudioReader::HoldingCount();
    std::atomic<bool> done = false;
    std::size_t most = 0;
    std::thread watcher([&] {
        for (; !done; std::this_thread::sleep_for(1ms))
            most = std::max(most, AudioReader::HoldingCount() - before);
    });
    const Exported exported = Export(test::ScratchPath("film.mp4"));
    done = true;
    watcher.join();
    EXPECT_EQ(exported.progress, U7Muxer::kFinished);
    EXPECT_GE(most, AudioReader::kMostDecoding / 2) << "the readers were not seen decoding";
    EXPECT_LE(most, AudioReader::kMostDecoding + kBeingRead);
    EXPECT_EQ(AudioReader::HoldingCount(), before) << "the film's end lets go of its readers";
}
