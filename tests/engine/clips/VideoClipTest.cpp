/*
 * Sends generated films, whose pictures carry their number, through trims, speeds, curves,
 * replaced media and reloads, and checks which picture or sound level then comes out at a given
 * frame. A test adds a clip, edits it through its own calls or a parameter map, plays it and reads
 * back the picture number or the loudest sample. Where the draft matters, the test goes on with
 * the clip that Reopened returns. Time runs at 30 frames per second, so 600 frames last 20000 ms;
 * marks are in milliseconds, keys in frames from the clip's start.
 */
#include "ClipTest.h"

#include "clips/U7VideoClip.h"
#include "convert/U7ReverseMediaGenerator.h"
#include "session/U7ProjectManager.h"
#include "support/ThreadChecker.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using testing::ElementsAre;

namespace {

class VideoClip : public ClipTest {
protected:
    U7VideoClip& AddVideo(int frames, const QString& sound = {})
    {
        // Uncompressed sound keeps sample values and their timing intact, which the tests that
        // read levels depend on.
        m_path = test::MakeVideo("footage.mov", {.frames = frames, .sound = sound, .options = {"-c:a", "pcm_s16le"}});
        // The clip lies at frame 100, so mixing up timeline time and clip offset gives a wrong
        // picture instead of passing by luck.
        return Add<U7VideoClip>(ResourceType::Video, m_path, Frame(100));
    }

    /// The number of the picture that plays `offset` frames into the clip.
    static int Shown(U7VideoClip& clip, int offset)
    {
        clip.Play((clip.GetTrackPos() + Frame(offset)).toNormalTime(), PlayContent::Video);
        return test::NumberOf(clip.GetPlayFrame().ToQImage());
    }

    /// The loudest sample of each frame of the clip.
    static std::vector<int> Levels(U7VideoClip& clip)
    {
        std::vector<int> levels;
        // Goes back to the clip's start, since a test may call this again after an earlier run has
        // ended at the clip's end.
        clip.SetPlayPos(clip.GetTrackPos());
        for (U7Time time = clip.GetTrackPos(); time < clip.GetEndPos(); ++time) {
            clip.Play(time.toNormalTime(), PlayContent::Audio);
            const U7Audio block = clip.GetPlayAudio();
            // The maximum of an empty range is undefined, so a block without samples counts as
            // silence.
            levels.push_back(block.SampleCount() > 0 ? std::ranges::max(block.Values()) : 0);
        }
        return levels;
    }

    static void UseCurve(U7VideoClip& clip, SpeedCurveType type)
    {
        clip.SetCurveData(type, SpeedCurve::DefaultPoints(type));
        clip.SetPlaySpeedCurve(SpeedCurve::Sample(SpeedCurve::DefaultPoints(type)));
    }

    // The length is set last, so `frames` is what remains: Trim(clip, 2, 60) on 90 frames leaves
    // pictures 2 to 61. Both numbers count from the clip as it is now, so a second trim adds to
    // the first.
    static void Trim(U7VideoClip& clip, int fromFrame, int frames)
    {
        clip.ChangeTrackPos(clip.GetTrackPos() + Frame(fromFrame), true);
        clip.SetDuration(Frame(frames), true);
    }

    QString m_path;
};

TEST_F(VideoClip, ShowsEveryFrameOnceAfterATrimAndEverySecondAtDoubleSpeed)
{
    auto& clip = AddVideo(90);
    Trim(clip, 2, 60);
    for (int offset = 0; offset < 60; ++offset)
        ASSERT_EQ(Shown(clip, offset), 2 + offset);
    EXPECT_TRUE(clip.GetKeyFrame(clip.GetTrackPos() - Frame(1)).IsEmpty());

    // Pictures 2 to 61 become 3 to 60, which is 58 frames or 29 at double speed. Offset 27 then
    // shows 3 + 2 * 27 = 57, and the order 27, 0, 15 asks for jumps both ways.
    Trim(clip, 1, 58);
    Edit(clip, {{"play_speed", "2"}});
    EXPECT_EQ(clip.GetDuration(), Frame(29));
    for (const int offset : {27, 0, 15})
        EXPECT_EQ(Shown(clip, offset), 3 + 2 * offset);
}

TEST_F(VideoClip, PlayingOnThroughASpeedChangeASeekAndTheEndShowsEachFrameOnItsTime)
{
    auto& clip = AddVideo(120);
    // ASSERT_EQ needs a function that returns void, and a failure leaves only this lambda, not the
    // test.
    const auto expectShown = [&](int from, int to, int speed) {
        for (int offset = from; offset < to; ++offset)
            ASSERT_EQ(Shown(clip, offset), speed * offset) << "at " << offset << " after " << from;
    };
    expectShown(0, 30, 1);
    Edit(clip, {{"play_speed", "2"}});
    ASSERT_EQ(clip.GetDuration(), Frame(60));
    // Offset 15 at double speed is picture 30, the one right after the last shown at normal speed.
    // The next two runs start with a jump back and a jump ahead.
    expectShown(15, 40, 2);
    expectShown(5, 12, 2);
    expectShown(50, 60, 2);
    EXPECT_EQ(Shown(clip, 60), 119) << "the end of the clip shows the last frame";
}

TEST_F(VideoClip, TheFirstFrameOutlastsLaterFramesAndFollowsATrim)
{
    auto& clip = AddVideo(30);
    // Held while the clip plays on: an image that merely pointed into a reused frame buffer would
    // read 20 below.
    const U7Image first = clip.GetFirstFrame();
    ASSERT_EQ(Shown(clip, 20), 20);
    EXPECT_EQ(test::NumberOf(first.ToQImage()), 0);
    Trim(clip, 6, 10);
    EXPECT_EQ(test::NumberOf(clip.GetFirstFrame().ToQImage()), 6);
}

TEST_F(VideoClip, SpeedsAndCurvesThatCannotBePlayedLeaveNormalSpeed)
{
    auto& clip = AddVideo(60);
    // The broken curve texts differ from "0,0.9,1,0.9" in one spot: a missing fourth number, 0.005
    // or 1e12 in third place, or a trailing bar. The last row keeps that text and has an unknown
    // type instead.
    const ParamMap unplayable[] = {
        {{"play_speed", "0"}},
        {{"play_speed", "-2"}},
        {{"play_speed", "nan"}},
        {{"speed_curve_type", "1"}, {"speed_curve_cps", "0,0.9,1"}},
        {{"speed_curve_type", "1"}, {"speed_curve_cps", "0,0.9,0.005,0.9"}},
        {{"speed_curve_type", "1"}, {"speed_curve_cps", "0,0.9,1e12,0.9"}},
        {{"speed_curve_type", "1"}, {"speed_curve_cps", "0,0.9,1,0.9|"}},
        {{"speed_curve_type", "99"}, {"speed_curve_cps", "0,0.9,1,0.9"}},
    };
    // The edits pile up on one clip, so a refused edit that left a trace would fail the later rows
    // too.
    for (const ParamMap& edit : unplayable) {
        SCOPED_TRACE(testing::PrintToString(edit));
        Edit(clip, edit);
        EXPECT_FALSE(clip.HasTimeScale());
        EXPECT_EQ(clip.GetDuration(), Frame(60));
    }
}

TEST_F(VideoClip, ACurvePlaysFastThenSlowAndMarksStayUnderThePlayHead)
{
    auto& clip = AddVideo(240);
    UseCurve(clip, SpeedCurveType::FlashIn);
    const int frames = clip.GetDuration().getFrameNo();
    // Ten frames in, some 46 pictures have gone by, over four times normal speed; across the last
    // 30 frames it is one picture per frame again.
    EXPECT_NEAR(Shown(clip, 10), 46, 1);
    EXPECT_NEAR(Shown(clip, frames - 1) - Shown(clip, frames - 31), 30, 1);
    EXPECT_NEAR(Shown(clip, frames - 1), 239, 2);

    // The position AddMark returns must lead back through the curve to exactly the frame it was
    // set on, in the fast part as well as the slow one.
    for (const int offset : {0, 10, frames - 20}) {
        std::int64_t position = -1;
        ASSERT_TRUE(clip.AddMark(clip.GetTrackPos() + Frame(offset), position));
        EXPECT_EQ(clip.LocalMarkToTimelineTime(position), clip.GetTrackPos() + Frame(offset));
    }
    std::int64_t position = -1;
    EXPECT_FALSE(clip.AddMark(clip.GetEndPos() + Frame(1), position));
}

TEST_F(VideoClip, ANewSpeedReplacesTheCurveForGoodAndTheOldMapBringsItBack)
{
    auto& clip = AddVideo(120);
    UseCurve(clip, SpeedCurveType::BulletTime);
    const U7Time curved = clip.GetDuration();
    // Taken while the curve is on and before the speed changes, so it can bring both back.
    const ParamMap before = FullMap(clip);

    Edit(clip, {{"play_speed", "0.5"}});
    auto& reopened = Reopened(clip);
    EXPECT_EQ(reopened.GetDuration(), Frame(240));

    reopened.SetParameters(before);
    EXPECT_EQ(reopened.GetDuration(), curved);
    // Without the curve the clip has 120 frames, not 240: the old map had also undone the speed of
    // 0.5.
    Edit(reopened, {{"speed_curve_type", "0"}});
    EXPECT_EQ(reopened.GetDuration(), Frame(120));
}

TEST_F(VideoClip, ADraftWhoseEvenCurveEndedAFrameShortOpensAsItWasSaved)
{
    auto& clip = AddVideo(600);
    UseCurve(clip, SpeedCurveType::Customize);
    ASSERT_EQ(clip.GetDuration(), Frame(600));
    // The scene file as it was written while the curve's summed times fell a millisecond short: a frame shorter.
    const QDir folder(U7ProjectManager::Instance().GetProjectPath());
    // The callback runs after the draft is written and before it is opened, so the clip loads the
    // changed text.
    const auto& reopened = Reopened(clip, [&] {
        for (const QString& name : folder.entryList({"*.json"}, QDir::Files)) {
            QString scene = QString::fromUtf8(test::ReadFile(folder.filePath(name)));
            // 20000 is the length of 600 frames in milliseconds. The word boundary keeps a longer
            // number such as 200000 from matching, and the groups preserve the file's spacing.
            scene.replace(QRegularExpression(R"("scaledDuration"(\s*):(\s*)20000\b)"),
                          R"("scaledDuration"\1:\2)" + QString::number(Frame(599).toNormalTime()));
            test::WriteFile(folder.filePath(name), scene.toUtf8());
        }
    });
    // The saved length wins over the 600 frames that the curve itself gives, and the end position
    // must agree with it.
    EXPECT_EQ(reopened.GetDuration(), Frame(599));
    EXPECT_EQ(reopened.GetEndPos(), reopened.GetTrackPos() + Frame(599));
}

TEST_F(VideoClip, TrimmingACurvedClipDropsOnlyTheKeysThatAreTrimmedOff)
{
    auto& clip = AddVideo(240);
    // Starting at picture 150 sets clip offsets well apart from media positions, so filtering keys
    // by the wrong one would show.
    Trim(clip, 150, 90);
    UseCurve(clip, SpeedCurveType::Customize);
    for (const int offset : {5, 30, 45, 80})
        AddKey(clip, U7TrackClip::kRotationId, offset);
    const U7AnimPropertyInterface& rotation = *clip.GetAnimProperty(U7TrackClip::kRotationId);

    clip.SetDuration(Frame(60), true);
    EXPECT_THAT(rotation.GetKeyTimes(), ElementsAre(5, 30, 45));
    // Moving the start by 15 drops the key at 5 and shifts 30 and 45 to 15 and 30, which keeps
    // them on their pictures.
    clip.ChangeTrackPos(clip.GetTrackPos() + Frame(15), true);
    EXPECT_THAT(rotation.GetKeyTimes(), ElementsAre(15, 30));
}

TEST_F(VideoClip, AClickStaysOnItsPictureThroughATrimAndACurve)
{
    // The click sounds from 4.005 to 4.03 s, inside picture 120, which lasts from 4.0 to 4.033 s.
    // The backslashes keep the commas from ending the filter in FFmpeg's syntax.
    auto& clip = AddVideo(180, "aevalsrc=0.8*sin(2*PI*1000*t)*between(t\\,4.005\\,4.03)");
    const auto loudestFrame = [&] {
        const std::vector<int> levels = Levels(clip);
        return static_cast<int>(std::ranges::max_element(levels) - levels.begin());
    };
    Trim(clip, 7, 170);
    EXPECT_EQ(Shown(clip, loudestFrame()), 120);
    UseCurve(clip, SpeedCurveType::FlashIn);
    EXPECT_NEAR(Shown(clip, loudestFrame()), 120, 2);
}

TEST_F(VideoClip, VolumeKeysAndFadesShapeTheSoundAlsoAfterItWasSplitOffAndRestored)
{
    auto& clip = AddVideo(90, "aevalsrc=0.5");
    // The sound has a constant level, so what is measured is the gain alone. The fade lasts 30
    // frames, and the pairs 45,1 and 60,0.5 lower the volume between those frames: frame 40 is at
    // full level, 14 about halfway through the fade, 70 at half.
    Edit(clip, {{"fade_in", "1"}, {"57", "1,2,45,1,60,0.5"}});
    ASSERT_TRUE(clip.SetAudioSplitted());
    EXPECT_FALSE(clip.HasAudio());
    EXPECT_THAT(Levels(clip), testing::Each(0));

    ASSERT_TRUE(clip.RestoreAudio());
    const std::vector<int> levels = Levels(clip);
    const double full = levels[40];
    // Guards the ratios below, which would mean nothing over near silence.
    ASSERT_GT(full, 8000);
    EXPECT_NEAR(levels[14] / full, 0.5, 0.05);
    EXPECT_NEAR(levels[70] / full, 0.5, 0.01);
}

TEST_F(VideoClip, PlaysItsReversedCopyFromTheDraftAndReturnsToWhereItWas)
{
    VELDRA_SKIP_UNDER_THREAD_CHECKER_FOR_QPROCESS();
    auto& clip = AddVideo(90);
    Trim(clip, 30, 45);
    Edit(clip, {{"clip_marks", "1200"}});
    AddKey(clip, U7TrackClip::kRotationId, 12);
    const QString copy = test::ScratchPath("back.mp4");
    // Frames 30 to 74 are the 1500 ms that start at 1000 ms, so the copy holds just the trimmed
    // part.
    ASSERT_TRUE(U7ReverseMediaGenerator::Generate(m_path, 1000, 1500, false, copy).success);

    ASSERT_TRUE(clip.ApplyReversedMedia(copy));
    EXPECT_EQ(FullMap(clip).at("reverse_media_path"), "Medias/reverse/back.mp4");
    // Deleting the file that was applied proves that the draft plays its own copy.
    auto& reopened = Reopened(clip, [&] { QFile::remove(copy); });
    EXPECT_EQ(Shown(reopened, 0), 74);
    EXPECT_EQ(Shown(reopened, 44), 30);
    // A mark stays with its picture: 1200 lies 1300 ms before the range's end at 2500, hence 1300
    // into the reversed copy.
    EXPECT_THAT(reopened.CaptureMarkState().marks, ElementsAre(1300));
    // The key keeps its offset of 12 frames instead of being mirrored, and double speed halves
    // that to 6.
    reopened.SetPlaySpeed(2);
    EXPECT_THAT(reopened.GetAnimProperty(U7TrackClip::kRotationId)->GetKeyTimes(), ElementsAre(6));
    reopened.SetPlaySpeed(1);

    ASSERT_TRUE(reopened.RestoreOriginalMedia());
    EXPECT_EQ(Shown(reopened, 0), 30);
    EXPECT_EQ(reopened.GetDuration(), Frame(45));
    // The whole 90 frames can be reached again, not just the 1500 ms that the copy held.
    EXPECT_EQ(reopened.GetMaxDuration(), 3000);
    EXPECT_THAT(reopened.CaptureMarkState().marks, ElementsAre(1200));
}

TEST_F(VideoClip, PlaysItsEnhancedCopyInTheSamePlaceUntilItIsCleared)
{
    auto& clip = AddVideo(60);
    Trim(clip, 10, 30);
    AddKey(clip, U7TrackClip::kPositionId, 4);
    const ParamMap plain = FullMap(clip);
    const auto width = [](U7VideoClip& video) { return video.GetFirstFrame().Width(); };

    ASSERT_TRUE(clip.ApplyEnhancedMedia(test::MakeVideo("sharp.mp4", {.size = {640, 360}}), 1));
    auto& reopened = Reopened(clip);
    EXPECT_EQ(width(reopened), 640);
    EXPECT_EQ(Shown(reopened, 5), 15);
    EXPECT_EQ(reopened.GetEnhanceSourcePath(), m_path);

    ASSERT_TRUE(reopened.ClearEnhancedMedia());
    EXPECT_EQ(width(reopened), 320);
    // Comparing full maps also shows that the trim and the position key outlived both switches.
    EXPECT_THAT(FullMap(reopened), testing::ContainerEq(plain));
}

TEST_F(VideoClip, AFileThatDoesNotOpenLeavesTheClipPlayingAsItWas)
{
    auto& clip = AddVideo(30, "sine=440");
    Edit(clip, {{"clip_marks", "200"}});
    const ParamMap before = FullMap(clip);
    const QString broken = test::WriteFile(test::ScratchPath("broken.mp4"), "not a video");

    EXPECT_FALSE(clip.ApplyReversedMedia(broken));
    EXPECT_FALSE(clip.ApplyEnhancedMedia(broken, 1));
    EXPECT_FALSE(clip.setFilePath(broken));
    EXPECT_THAT(FullMap(clip), testing::ContainerEq(before));
    EXPECT_EQ(clip.GetFilepath(), m_path);
    EXPECT_EQ(Shown(clip, 12), 12);
}

TEST_F(VideoClip, AnEarlierRecordReadInPlaceSwitchesOffWhatWasSwitchedOnSince)
{
    auto& clip = AddVideo(60, "sine=440");
    const ParamMap before = FullMap(clip);
    QByteArray record;
    RecordStream out(&record);
    clip.serialize(out);

    UseCurve(clip, SpeedCurveType::Montage);
    ASSERT_TRUE(clip.SetAudioSplitted());
    ASSERT_TRUE(clip.ApplyEnhancedMedia(test::MakeVideo("sharp.mp4", {.size = {640, 360}}), 1));
    RecordStream in(record);
    // Reads into the live clip, so the curve, the split sound and the enhanced copy must be reset
    // by a record made before they existed.
    clip.deserialize(in);

    EXPECT_THAT(FullMap(clip), testing::ContainerEq(before));
    EXPECT_EQ(Shown(clip, 40), 40);
    EXPECT_EQ(clip.GetPlayFrame().Width(), 320);
    EXPECT_THAT(Levels(clip), testing::Each(testing::Gt(1000)));
}

TEST_F(VideoClip, IsOpaqueExceptWhileAnAnimationFadesIt)
{
    auto& clip = AddVideo(60);
    Edit(clip, {{"blend_transparent", "80"}, {"enter_anim", "zoom_in"}});
    // A higher value is more opaque; the animation lowers it at the start and has let go by 30.
    EXPECT_EQ(clip.GetTransparent(30), 80);
    EXPECT_LT(clip.GetTransparent(1), 60);
}

} // namespace
