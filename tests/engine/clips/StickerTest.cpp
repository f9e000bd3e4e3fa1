/*
 * Draws stickers at chosen offsets and reads back the number painted in the picture, which tells
 * which file, and which frame of an animation, was used. Many tests write, replace or remove a
 * file between two draws, so the order of writing, showing and letting go is itself what they
 * check. The rest covers thumbnails, the readers of animated images, and the measuring of a file
 * that was replaced under the same path.
 */
#include "ClipTest.h"

#include "clips/U7DecalClip.h"
#include "clips/U7DecalImageExtractor.h"
#include "media/AnimatedImage.h"
#include "media/U7Moive.h"
#include "support/Wait.h"

#include <QFile>
#include <QImageWriter>

namespace {

QSize Size(const MediaMeasure& media)
{
    return {media.width, media.height};
}

class Sticker : public ClipTest {
protected:
    // The offset counts from the clip's own start, so it holds wherever the clip lies. Play comes
    // first because it chooses the frame that GetPlayFrame then gives, and the clip stays at that
    // frame for the checks that follow a call.
    static int Shown(U7DecalClip& clip, int offset)
    {
        clip.Play((clip.GetTrackPos() + Frame(offset)).toNormalTime(), PlayContent::Video);
        return test::NumberOf(clip.GetPlayFrame().ToQImage());
    }
};

TEST_F(Sticker, APhotoOfFortyEightMegapixelsOpens)
{
    const QString path = test::ScratchPath("photo.jpg");
    // 8000 x 6000 is 48 million pixels. The full width shows that the picture is not scaled down
    // when it is opened.
    test::Ffmpeg({"-f", "lavfi", "-i", "color=red:s=8000x6000", "-frames:v", "1", path});
    EXPECT_EQ(Add<U7DecalClip>(ResourceType::Decal, path).GetPlayFrame().Width(), 8000);
}

TEST_F(Sticker, AnAnimationLoopsWithItsOwnDelaysAndChangesItsPictureOnlyWithTheFrame)
{
    auto& clip = Add<U7DecalClip>(ResourceType::Decal, MakeGif("wave.gif"), Frame(50));
    EXPECT_EQ(clip.GetRawDuration(), 5000);
    // At 30 frames a second the picture changes at 100 ms and 400 ms, and the loop starts again at
    // 500 ms. Offset 3 is 100 ms and shows 1, offset 11 is 366 ms and still shows 1, offset 12 is
    // 400 ms and shows 4. Offset 48 is 1600 ms, which is 100 ms into the fourth loop, so 1 again.
    // The last pair goes back to the start.
    const std::pair<int, int> shownAt[] = {{2, 0}, {3, 1}, {11, 1}, {12, 4}, {15, 0}, {48, 1}, {0, 0}};
    for (const auto& [offset, number] : shownAt)
        EXPECT_EQ(Shown(clip, offset), number) << "at frame " << offset;

    // Offsets 3 and 4 lie within the same picture of the animation, so the generation must stand
    // still between them; offset 12 is the next picture and must change it.
    Shown(clip, 3);
    const int generation = clip.GetFrameGeneration();
    Shown(clip, 4);
    EXPECT_EQ(clip.GetFrameGeneration(), generation);
    Shown(clip, 12);
    EXPECT_NE(clip.GetFrameGeneration(), generation);
    EXPECT_TRUE(clip.GetKeyFrame(clip.GetEndPos() + Frame(1)).IsEmpty());
}

TEST_F(Sticker, ASmallPictureKeepsItsSizeAndALargeOneIsFittedUpright)
{
    const auto placedSize = [&](const QString& path) {
        const ImageParam param = Add(ResourceType::Decal, path).GetImageParam(0);
        return QSize(param.width, param.height);
    };
    EXPECT_EQ(placedSize(test::MakePicture("small.png", {160, 90})), QSize(160, 90));

    // The writer stores the quarter turn as a note in the JPEG and leaves the pixels lying at 2000
    // x 1000. Read upright the picture is 1000 x 2000, and fitted to a height of 1080 it is 1000 *
    // 1080 / 2000 = 540 wide. A reader that ignored the note would give a wide picture.
    QImageWriter camera(test::ScratchPath("portrait.jpg"));
    camera.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(camera.write(test::NumberedPicture({2000, 1000}, 0)));
    EXPECT_EQ(placedSize(camera.fileName()), QSize(540, 1080));
}

TEST_F(Sticker, StickersOfOneStillShareItsPictureUntilOneChangesOrTheFileDoes)
{
    const QString path = test::MakePicture("shared.png", {320, 180}, 1);
    auto& first = Add<U7DecalClip>(ResourceType::Decal, path);
    auto& second = Add<U7DecalClip>(ResourceType::Decal, path);
    // Compares addresses, not pixels: both stickers must use one picture in memory, not two equal
    // copies.
    EXPECT_EQ(first.GetPlayFrame().Data(), second.GetPlayFrame().Data());

    first.SetCutoutImage(test::MakePicture("cut.png", {320, 180}, 2), {}, {});
    Edit(first, {{"cut_out", "1"}});
    EXPECT_EQ(Shown(first, 0), 2);
    EXPECT_EQ(Shown(second, 0), 1) << "the other sticker keeps the picture";

    // The file written again, with another size so that its stamp differs even within the same millisecond.
    test::MakePicture("shared.png", {320, 200}, 3);
    // A new sticker must not be given the shared picture of the old contents merely because the
    // path is the same, while the second sticker goes on showing what it already holds.
    auto& third = Add<U7DecalClip>(ResourceType::Decal, path);
    EXPECT_EQ(Shown(third, 0), 3);
    EXPECT_EQ(Shown(second, 0), 1);
}

TEST_F(Sticker, AStillIsReadWhenFirstNeededAndAgainAfterItWasLetGoOf)
{
    const QString path = test::MakePicture("still.png", {320, 180}, 1);
    auto& held = Add<U7DecalClip>(ResourceType::Decal, path);
    auto& unseen = Add<U7DecalClip>(ResourceType::Decal, path);
    EXPECT_EQ(Shown(held, 0), 1);

    // Written again, with another size so that its stamp differs even within the same millisecond.
    test::MakePicture("still.png", {320, 200}, 2);
    EXPECT_EQ(Shown(unseen, 0), 2) << "a sticker not shown yet holds no picture";
    EXPECT_EQ(Shown(held, 0), 1) << "one shown keeps its picture";
    const int generation = held.GetFrameGeneration();
    held.LetGoOfStill();
    EXPECT_EQ(Shown(held, 0), 2);
    EXPECT_NE(held.GetFrameGeneration(), generation);
    EXPECT_EQ(held.GetPlayFrame().Data(), unseen.GetPlayFrame().Data()) << "read again, it is shared again";

    QFile::remove(path);
    // Removing the file alone would change nothing, as a sticker that was shown keeps its picture.
    // Letting go forces a new read, which fails and must leave an empty picture that is not
    // reported as opaque.
    held.LetGoOfStill();
    EXPECT_TRUE(held.GetPlayFrame().IsEmpty());
    EXPECT_FALSE(held.ShowsOpaquePicture());
}

TEST_F(Sticker, ShowsTheCutOutThatItsSwitchesAskFor)
{
    auto& still = Add<U7DecalClip>(ResourceType::Decal, test::MakePicture("own.png", {160, 90}, 1));
    // The numbers tell the files apart: 1 is the sticker's own, 2 the cut-out, 3 the mask and 4
    // the final one. Setting the files shows none of them until cut_out is switched on, and a path
    // given as a parameter does not replace the cut-out set here.
    still.SetCutoutImage(test::MakePicture("cut.png", {160, 90}, 2), test::MakePicture("mask.png", {160, 90}, 3),
                         test::MakePicture("final.png", {160, 90}, 4));
    EXPECT_EQ(Shown(still, 0), 1);
    Edit(still, {{"cut_out", "1"}, {"cut_out_image", "/ignored.png"}});
    EXPECT_EQ(Shown(still, 0), 2);
    Edit(still, {{"cut_out_reverse", "1"}});
    EXPECT_EQ(Shown(still, 0), 4);
    still.SetParameters({{"cut_out", "0"}});
    EXPECT_EQ(Shown(still, 0), 1);

    auto& moving = Add<U7DecalClip>(ResourceType::Decal, MakeGif("own.gif"));
    Edit(moving, {{"cut_out", "1"}});
    // There is no final image here, so the reversed cut-out shows the mask. Offset 5 is 166 ms,
    // the picture numbered 1 above each file's base: 11, then 31 once the cut-out is replaced with
    // the switch still on. Offset 13 is 433 ms, so the mask gives 20 + 4 = 24, also after
    // reopening.
    moving.SetCutoutImage(MakeGif("cut.gif", 10), MakeGif("mask.gif", 20), {});
    EXPECT_EQ(Shown(moving, 5), 11);
    moving.SetCutoutImage(MakeGif("again.gif", 30), MakeGif("mask.gif", 20), {});
    EXPECT_EQ(Shown(moving, 5), 31);
    Edit(moving, {{"cut_out_reverse", "1"}});
    EXPECT_EQ(Shown(Reopened(moving), 13), 24);
}

TEST_F(Sticker, SwitchesToAnEnhancedImageAndBackWithoutMoving)
{
    const QString own = test::MakePicture("own.png", {160, 90}, 1);
    auto& clip = Add<U7DecalClip>(ResourceType::Decal, own, Frame(20));
    clip.SetDuration(Frame(33), true);
    const ParamMap plain = FullMap(clip);
    // Both calls must fail without touching the clip: there is no enhanced image to clear yet, and
    // the other file is no picture.
    EXPECT_FALSE(clip.ClearEnhancedImage(kCanvas));
    EXPECT_FALSE(clip.ApplyEnhancedImage(test::WriteFile(test::ScratchPath("broken.png"), "x"), 1, kCanvas));
    EXPECT_EQ(Shown(clip, 0), 1);

    ASSERT_TRUE(clip.ApplyEnhancedImage(test::MakePicture("sharp.png", {640, 360}, 2), 2, kCanvas));
    // The size that a lost file is relinked by is that of the file the clip shows.
    EXPECT_EQ(Size(clip.MeasuredMedia()), QSize(640, 360));
    auto& reopened = Reopened(clip);
    EXPECT_EQ(Shown(reopened, 0), 2);
    EXPECT_EQ(Size(reopened.MeasuredMedia()), QSize(640, 360));
    EXPECT_EQ(reopened.GetEnhanceLevel(), 2);
    EXPECT_EQ(reopened.GetEnhanceSourcePath(), own);

    // Cleared on the reopened clip, so the way back to the sticker's own file has to come from the
    // saved draft.
    ASSERT_TRUE(reopened.ClearEnhancedImage(kCanvas));
    EXPECT_EQ(Shown(reopened, 0), 1);
    EXPECT_EQ(Size(reopened.MeasuredMedia()), QSize(160, 90));
    EXPECT_EQ(reopened.GetDuration(), Frame(33));
    EXPECT_THAT(FullMap(reopened), testing::ContainerEq(plain));
}

TEST_F(Sticker, ThumbnailsCoverOneLoopAndTheirExtractorMayBeDroppedAtOnce)
{
    const U7Material animation(ResourceType::Decal, MakeGif("wave.gif"), "wave");
    // Each extractor is a temporary that is destroyed at the end of its statement, straight after
    // thumbnails were asked of it.
    for (int i = 0; i < 20; ++i)
        U7DecalImageExtractor(animation).Extractor(40);

    const auto thumbnailsOf = [&](const QString& path, std::size_t count) {
        U7TrackClip& clip = Add(ResourceType::Decal, path);
        EXPECT_TRUE(test::WaitUntil([&] {
            clip.GetPreviewImageDone();
            return clip.GetPreviewImage(45).size() >= count;
        }));
        return clip.GetPreviewImage(45);
    };
    const auto loop = thumbnailsOf(animation.GetFilePath(), 15);
    // One loop of 500 ms is 15 frames, and thumbnail 12 stands at 400 ms, where the picture
    // numbered 4 begins.
    ASSERT_EQ(loop.size(), 15u);
    EXPECT_EQ(test::NumberOf(loop[12]), 4);
    EXPECT_EQ(thumbnailsOf(test::MakePicture("tall.png", {320, 400}), 1).at(0).size(), QSize(72, 45));
}

TEST(AnimatedImage, OneTooLargeToKeepStillGivesAnyFrame)
{
    const QString path = test::MakeVideo(
        "large.gif", {.size = {1280, 720}, .frames = 24, .rate = "10", .options = {"-c:v", "gif", "-pix_fmt", "rgb8"}});
    const auto image = AnimatedImage::Open(path);
    ASSERT_TRUE(image);
    // The order takes in a step forward, a jump ahead, a jump back, a repeat and a return to the
    // start. Going back is the hard case, since a GIF's frame may build on the ones before it.
    for (const int index : {5, 6, 23, 2, 2, 0})
        EXPECT_EQ(test::NumberOf(image->Frame(index)), index);
}

TEST(Moive, LoopsAndIsEmptyAfterAFailedLoad)
{
    U7Moive movie;
    ASSERT_TRUE(movie.Load(MakeGif("plate.gif")));
    EXPECT_TRUE(movie.IsAnimated());
    // Both sides of each change are tried: 99 and 100 ms, and 499 and 500 ms, where the loop
    // begins again. A time before the start shows the first picture.
    const std::pair<int, int> shownAt[] = {{-50, 0}, {99, 0}, {100, 1}, {399, 1}, {499, 4}, {500, 0}};
    for (const auto& [ms, number] : shownAt)
        EXPECT_EQ(test::NumberOf(movie.Play(ms)), number) << ms << " ms";

    // The movie loaded above must not live on after the failed load.
    EXPECT_FALSE(movie.Load(test::ScratchPath("missing.gif")));
    EXPECT_TRUE(movie.Play(0).isNull());
}

} // namespace

// A picture replaced by another of the same size in bytes and the same time of change is measured anew.
TEST_F(Sticker, APictureReplacedByOneOfTheSameSizeAndTimeIsMeasuredAnew)
{
    // PPM stores three plain bytes for each pixel, so 20 x 10 and 10 x 20 both take 600 bytes
    // after headers of equal length. A compressed format would not promise files of one size.
    const auto write = [](const QString& name, QSize size) {
        QImage picture(size, QImage::Format_RGB888);
        picture.fill(Qt::red);
        const QString path = test::ScratchPath(name);
        EXPECT_TRUE(picture.save(path, "PPM"));
        return path;
    };
    const QString path = write("wide.ppm", {20, 10});
    ASSERT_EQ(Size(MediaMeasure::Of(path, ResourceType::Decal)), QSize(20, 10));
    const QString other = write("tall.ppm", {10, 20});
    ASSERT_EQ(QFileInfo(other).size(), QFileInfo(path).size());
    QFile copy(other);
    ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
    // The time is copied before the rename, which keeps it. Path, size and time are then all as
    // they were at the first measuring, so a measure remembered by those three alone would still
    // say 20 x 10.
    ASSERT_TRUE(copy.setFileTime(QFileInfo(path).lastModified(), QFileDevice::FileModificationTime));
    copy.close();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(other, path));
    EXPECT_EQ(Size(MediaMeasure::Of(path, ResourceType::Decal)), QSize(10, 20));
}
